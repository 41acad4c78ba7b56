// The client of the PAC's account-management REST API: one client per exported call, one JSON POST
// over HTTPS, its own log, and the reply's "exitcode" (or 2, 3, 4 for its own failures) as result.
// It keeps the reply whatever the HTTP status; failures reach the caller only as that result and
// as log lines, never through an error callback.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/logger.h"

namespace flnx::management {

// Results of the client's own failures; they share their range with the service's exit codes, and
// only the log tells the two apart.
inline constexpr std::int32_t kCommError = 2;     // no exchange (or no request object)
inline constexpr std::int32_t kEmptyReply = 3;    // the answer's text is empty
inline constexpr std::int32_t kInvalidReply = 4;  // not JSON, or no integer "exitcode" / string "msg"

class ManagementClient {
 public:
  // An empty log path keeps the log in memory; a path ending ".debug" (any case) turns debug on.
  ManagementClient(std::string_view logPath, bool debug);
  ~ManagementClient();
  ManagementClient(const ManagementClient&) = delete;
  ManagementClient& operator=(const ManagementClient&) = delete;

  // One exchange with https://ServiceHost() + url's path; `url` is the whole address.
  std::int32_t Request(std::string_view method, std::string_view url, std::string_view apikey, std::string_view body);

  // The seven operations. Texts are UTF-8; `mode` and `extra` only reach the log line.
  std::int32_t EmisorAdd(std::string_view apikey, std::string_view usuario, std::string_view rfcemisor,
                         std::string_view pwdconsulta, std::string_view razonsocial, std::string_view email,
                         std::string_view contacto, std::int32_t asignacion, std::int32_t suspendido,
                         std::int32_t notificacion, std::string_view mode);
  std::int32_t EmisorUpd(std::string_view apikey, std::string_view usuario, std::string_view rfcemisor,
                         std::string_view pwdconsulta, std::string_view razonsocial, std::string_view email,
                         std::string_view contacto, std::int32_t suspendido, std::int32_t notificacion,
                         std::string_view mode);
  std::int32_t EmisorAsigna(std::string_view apikey, std::string_view usuario, std::string_view rfcemisor,
                            std::int32_t asignacion, std::string_view mode);
  std::int32_t EmisorAutoasignacion(std::string_view apikey, std::string_view usuario, std::string_view rfcemisor,
                                    std::int32_t asignacion, std::int32_t threshold, std::int32_t limit,
                                    std::int32_t active, std::string_view mode);
  std::int32_t UsuarioAdd(std::string_view apikey, std::string_view usuario, std::string_view usuario2,
                          std::string_view pwd, std::string_view razonsocial, std::string_view email,
                          std::string_view contacto, std::string_view rfc, std::int32_t asignacion,
                          std::string_view extra, std::string_view mode);
  std::int32_t UsuarioUpd(std::string_view apikey, std::string_view usuario, std::string_view usuario2,
                          std::string_view pwd, std::string_view razonsocial, std::string_view email,
                          std::string_view contacto, std::string_view rfc, std::string_view extra,
                          std::string_view mode);
  std::int32_t UsuarioAsigna(std::string_view apikey, std::string_view usuario, std::string_view usuario2,
                             std::int32_t asignacion, std::string_view mode);

  std::string ReplyText;
  rapidjson::Document Reply;
  Logger Log;
  std::string Platform = "x64";
  std::int32_t ExitCode = 1;
  std::string Message;

 private:
  // One POST to the operation's address; its result also becomes ExitCode.
  std::int32_t Post(std::string_view apikey, std::string_view usuario, std::string_view tail, const std::string& body);
  std::int32_t ReadReply();
};

// The address of an operation: the service host over HTTPS, "/flnxrest/api/mgmt/", the account
// user as one segment, and the operation's tail (its own segments already encoded).
std::string ManagementAddress(std::string_view usuario, std::string_view tail);

}  // namespace flnx::management
