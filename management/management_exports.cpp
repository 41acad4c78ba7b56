/*
 * Each Api function is a thin entry point. It builds a ManagementClient on the stack, runs exactly
 * one of the client's operations and returns its result, and the client's destructor then writes
 * the closing log line. No client outlives its call, so no reply, log or exit code carries over
 * from one export call to the next. Debug follows IsDebugMode(mode), and separately a log path
 * ending in ".debug" turns it on inside the client.
 */
#include "management/management_exports.h"

#include "management/management_client.h"
#include "services/static_operations.h"

namespace flnx::management {
// Passes asignacion on, because only a new emisor states its assignment; suspendido and
// notificacion are sent as booleans that are true only for 1.
std::int32_t ApiEmisorAdd(std::string_view apikey, std::string_view usuario, std::string_view rfcemisor,
                          std::string_view pwdconsulta, std::string_view razonsocial, std::string_view email,
                          std::string_view contacto, std::int32_t asignacion, std::int32_t suspendido,
                          std::int32_t notificacion, std::string_view logPath, std::string_view mode) {
  ManagementClient client(logPath, misc::IsDebugMode(mode));
  return client.EmisorAdd(apikey, usuario, rfcemisor, pwdconsulta, razonsocial, email, contacto, asignacion, suspendido,
                          notificacion, mode);
}

// Takes no asignacion: the update body leaves it out and is posted to the emisor's own address
// under /emisores.
std::int32_t ApiEmisorUpd(std::string_view apikey, std::string_view usuario, std::string_view rfcemisor,
                          std::string_view pwdconsulta, std::string_view razonsocial, std::string_view email,
                          std::string_view contacto, std::int32_t suspendido, std::int32_t notificacion,
                          std::string_view logPath, std::string_view mode) {
  ManagementClient client(logPath, misc::IsDebugMode(mode));
  return client.EmisorUpd(apikey, usuario, rfcemisor, pwdconsulta, razonsocial, email, contacto, suspendido,
                          notificacion, mode);
}

// Only usuario, rfcemisor and asignacion reach the body, which is posted to the emisor's
// /asignacion address.
std::int32_t ApiEmisorAsigna(std::string_view apikey, std::string_view usuario, std::string_view rfcemisor,
                             std::int32_t asignacion, std::string_view logPath, std::string_view mode) {
  ManagementClient client(logPath, misc::IsDebugMode(mode));
  return client.EmisorAsigna(apikey, usuario, rfcemisor, asignacion, mode);
}

// active is sent as a boolean, so only 1 turns auto-assignment on; threshold and limit go as plain
// integers.
std::int32_t ApiEmisorAutoasignacion(std::string_view apikey, std::string_view usuario, std::string_view rfcemisor,
                                     std::int32_t asignacion, std::int32_t threshold, std::int32_t limit,
                                     std::int32_t active, std::string_view logPath, std::string_view mode) {
  ManagementClient client(logPath, misc::IsDebugMode(mode));
  return client.EmisorAutoasignacion(apikey, usuario, rfcemisor, asignacion, threshold, limit, active, mode);
}

// Here logPath comes before extra, while the client takes extra just before mode; extra only ever
// reaches the log.
std::int32_t ApiUsuarioAdd(std::string_view apikey, std::string_view usuario, std::string_view usuario2,
                           std::string_view pwd, std::string_view razonsocial, std::string_view email,
                           std::string_view contacto, std::string_view rfc, std::int32_t asignacion,
                           std::string_view logPath, std::string_view extra, std::string_view mode) {
  ManagementClient client(logPath, misc::IsDebugMode(mode));
  return client.UsuarioAdd(apikey, usuario, usuario2, pwd, razonsocial, email, contacto, rfc, asignacion, extra, mode);
}

// usuario2 names the account being updated, both in the body and as the address segment.
std::int32_t ApiUsuarioUpd(std::string_view apikey, std::string_view usuario, std::string_view usuario2,
                           std::string_view pwd, std::string_view razonsocial, std::string_view email,
                           std::string_view contacto, std::string_view rfc, std::string_view logPath,
                           std::string_view extra, std::string_view mode) {
  ManagementClient client(logPath, misc::IsDebugMode(mode));
  return client.UsuarioUpd(apikey, usuario, usuario2, pwd, razonsocial, email, contacto, rfc, extra, mode);
}

// The body carries usuario2 as "usuario" together with the assignment; the caller's usuario only
// selects the account path.
std::int32_t ApiUsuarioAsigna(std::string_view apikey, std::string_view usuario, std::string_view usuario2,
                              std::int32_t asignacion, std::string_view logPath, std::string_view mode) {
  ManagementClient client(logPath, misc::IsDebugMode(mode));
  return client.UsuarioAsigna(apikey, usuario, usuario2, asignacion, mode);
}

}  // namespace flnx::management
