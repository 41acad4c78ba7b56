// What the account-management exports run: a client logging to logPath (debug when mode is exactly
// "debug"), one operation, the client's end. Texts are UTF-8 (a null argument arrives empty); the
// result is the service's "exitcode", or 2, 3 or 4 for the client's own failures.
#pragma once

#include <cstdint>
#include <string_view>

namespace flnx::management {

// Creates an emisor at the usuario's /emisores address; pwdconsulta is masked in the log line and
// in any debug body.
std::int32_t ApiEmisorAdd(std::string_view apikey, std::string_view usuario, std::string_view rfcemisor,
                          std::string_view pwdconsulta, std::string_view razonsocial, std::string_view email,
                          std::string_view contacto, std::int32_t asignacion, std::int32_t suspendido,
                          std::int32_t notificacion, std::string_view logPath, std::string_view mode);
// Updates the emisor named by rfcemisor; it takes no asignacion, so the current assignment is left
// unstated.
std::int32_t ApiEmisorUpd(std::string_view apikey, std::string_view usuario, std::string_view rfcemisor,
                          std::string_view pwdconsulta, std::string_view razonsocial, std::string_view email,
                          std::string_view contacto, std::int32_t suspendido, std::int32_t notificacion,
                          std::string_view logPath, std::string_view mode);
// Sets the emisor's asignacion and nothing else.
std::int32_t ApiEmisorAsigna(std::string_view apikey, std::string_view usuario, std::string_view rfcemisor,
                             std::int32_t asignacion, std::string_view logPath, std::string_view mode);
// Only active == 1 turns auto-assignment on; any other value, including -1, sends false.
std::int32_t ApiEmisorAutoasignacion(std::string_view apikey, std::string_view usuario, std::string_view rfcemisor,
                                     std::int32_t asignacion, std::int32_t threshold, std::int32_t limit,
                                     std::int32_t active, std::string_view logPath, std::string_view mode);
// Creates the account usuario2 under usuario; in this signature and the next, logPath comes before
// extra.
std::int32_t ApiUsuarioAdd(std::string_view apikey, std::string_view usuario, std::string_view usuario2,
                           std::string_view pwd, std::string_view razonsocial, std::string_view email,
                           std::string_view contacto, std::string_view rfc, std::int32_t asignacion,
                           std::string_view logPath, std::string_view extra, std::string_view mode);
// Updates usuario2 without sending asignacion; pwd is masked in the log.
std::int32_t ApiUsuarioUpd(std::string_view apikey, std::string_view usuario, std::string_view usuario2,
                           std::string_view pwd, std::string_view razonsocial, std::string_view email,
                           std::string_view contacto, std::string_view rfc, std::string_view logPath,
                           std::string_view extra, std::string_view mode);
// Sets usuario2's asignacion and nothing else.
std::int32_t ApiUsuarioAsigna(std::string_view apikey, std::string_view usuario, std::string_view usuario2,
                              std::int32_t asignacion, std::string_view logPath, std::string_view mode);

}  // namespace flnx::management
