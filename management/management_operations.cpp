// The seven operations of the account-management API: each writes its log line (API key and
// password masked), builds its compact body and posts once.
#include <optional>

#include "foundation/text_ops.h"
#include "management/json_body.h"
#include "management/management_client.h"
#include "management/rest_text.h"

namespace flnx::management {
namespace {

// Log fields write integers in plain decimal, so -1 appears as "-1".
std::string Number(std::int32_t value) { return FormatNumber(value, "%i"); }

// The body of EmisorAdd and EmisorUpd: only a new emisor states its assignment.
std::string EmisorBody(std::string_view usuario, std::string_view rfcemisor, std::string_view pwdconsulta,
                       std::string_view razonsocial, std::string_view email, std::string_view contacto,
                       std::optional<std::int32_t> asignacion, std::int32_t suspendido, std::int32_t notificacion) {
  // Members follow the call order: usuario, rfcemisor, pwdconsulta, razonsocial, email and
  // contacto, then asignacion when given, then suspendido, notificacion and src.
  JsonBody body;
  body.Text("usuario", usuario)
      .Text("rfcemisor", rfcemisor)
      .Text("pwdconsulta", pwdconsulta)
      .Text("razonsocial", razonsocial)
      .Text("email", email)
      .Text("contacto", contacto);
  // An empty optional leaves the member out entirely rather than sending 0.
  if (asignacion) body.Integer("asignacion", *asignacion);
  // Both flags are true only for 1, so a suspendido of 2 sends false.
  return body.Flag("suspendido", suspendido).Flag("notificacion", notificacion).Finish();
}

// The body of UsuarioAdd and UsuarioUpd: only a new user states its assignment.
std::string UsuarioBody(std::string_view usuario2, std::string_view pwd, std::string_view razonsocial,
                        std::string_view email, std::string_view contacto, std::string_view rfc,
                        std::optional<std::int32_t> asignacion) {
  JsonBody body;
  // The body's "usuario" is usuario2, the account being written; the caller's own usuario appears
  // only in the address.
  body.Text("usuario", usuario2)
      .Text("pwd", pwd)
      .Text("razonsocial", razonsocial)
      .Text("email", email)
      .Text("contacto", contacto)
      .Text("rfc", rfc);
  if (asignacion) body.Integer("asignacion", *asignacion);
  // There are no flags here: after the texts and the optional asignacion comes only src.
  return body.Finish();
}

}  // namespace

// Every operation ends here. The address is built from usuario and the operation's tail, and the
// client's result, whether the service's exit code or 2, 3 or 4, is stored in ExitCode as well as
// returned.
std::int32_t ManagementClient::Post(std::string_view apikey, std::string_view usuario, std::string_view tail,
                                    const std::string& body) {
  ExitCode = Request("POST", ManagementAddress(usuario, tail), apikey, body);
  return ExitCode;
}

std::int32_t ManagementClient::EmisorAdd(std::string_view apikey, std::string_view usuario, std::string_view rfcemisor,
                                         std::string_view pwdconsulta, std::string_view razonsocial,
                                         std::string_view email, std::string_view contacto, std::int32_t asignacion,
                                         std::int32_t suspendido, std::int32_t notificacion, std::string_view mode) {
  // The first masked field stands for the API key and the second for pwdconsulta; every other
  // argument is logged as given, mode included.
  Log.Log({"FLNX.Management.EmisorAdd", kMasked, usuario, rfcemisor, kMasked, razonsocial, email, contacto,
           Number(asignacion), Number(suspendido), Number(notificacion), mode});
  const std::string body = EmisorBody(usuario, rfcemisor, pwdconsulta, razonsocial, email, contacto, asignacion,
                                      suspendido, notificacion);
  // A new emisor is posted to the collection address, and its RFC travels only in the body.
  return Post(apikey, usuario, "/emisores", body);
}

std::int32_t ManagementClient::EmisorUpd(std::string_view apikey, std::string_view usuario, std::string_view rfcemisor,
                                         std::string_view pwdconsulta, std::string_view razonsocial,
                                         std::string_view email, std::string_view contacto, std::int32_t suspendido,
                                         std::int32_t notificacion, std::string_view mode) {
  Log.Log({"FLNX.Management.EmisorUpd", kMasked, usuario, rfcemisor, kMasked, razonsocial, email, contacto,
           Number(suspendido), Number(notificacion), mode});
  const std::string body = EmisorBody(usuario, rfcemisor, pwdconsulta, razonsocial, email, contacto, std::nullopt,
                                      suspendido, notificacion);
  // The RFC is encoded as one segment, so "A/B" gives "/emisores/A%2FB" rather than an extra path
  // level.
  return Post(apikey, usuario, "/emisores/" + PathSegment(rfcemisor), body);
}

std::int32_t ManagementClient::EmisorAsigna(std::string_view apikey, std::string_view usuario,
                                            std::string_view rfcemisor, std::int32_t asignacion,
                                            std::string_view mode) {
  // Only the API key is masked, since this operation carries no password.
  Log.Log({"FLNX.Management.EmisorAsigna", kMasked, usuario, rfcemisor, Number(asignacion), mode});
  // There are no flags here: the body is usuario, rfcemisor, asignacion, then src.
  const std::string body =
      JsonBody().Text("usuario", usuario).Text("rfcemisor", rfcemisor).Integer("asignacion", asignacion).Finish();
  return Post(apikey, usuario, "/emisores/" + PathSegment(rfcemisor) + "/asignacion", body);
}

std::int32_t ManagementClient::EmisorAutoasignacion(std::string_view apikey, std::string_view usuario,
                                                    std::string_view rfcemisor, std::int32_t asignacion,
                                                    std::int32_t threshold, std::int32_t limit, std::int32_t active,
                                                    std::string_view mode) {
  // The raw active value is logged, even though the body sends it as a boolean.
  Log.Log({"FLNX.Management.EmisorAutoasignacion", kMasked, usuario, rfcemisor, Number(asignacion), Number(threshold),
           Number(limit), Number(active), mode});
  // active becomes a boolean, but threshold and limit stay integers, so any value, negatives
  // included, is sent unchanged.
  const std::string body = JsonBody()
                               .Text("usuario", usuario)
                               .Text("rfcemisor", rfcemisor)
                               .Integer("asignacion", asignacion)
                               .Integer("threshold", threshold)
                               .Integer("limit", limit)
                               .Flag("active", active)
                               .Finish();
  return Post(apikey, usuario, "/emisores/" + PathSegment(rfcemisor) + "/autoasignacion", body);
}

std::int32_t ManagementClient::UsuarioAdd(std::string_view apikey, std::string_view usuario, std::string_view usuario2,
                                          std::string_view pwd, std::string_view razonsocial, std::string_view email,
                                          std::string_view contacto, std::string_view rfc, std::int32_t asignacion,
                                          std::string_view extra, std::string_view mode) {
  // extra is logged after asignacion and is never sent.
  Log.Log({"FLNX.Management.UsuarioAdd", kMasked, usuario, usuario2, kMasked, razonsocial, email, contacto, rfc,
           Number(asignacion), extra, mode});
  // asignacion becomes an engaged optional, so a new user always states its assignment, even when
  // it is 0.
  const std::string body = UsuarioBody(usuario2, pwd, razonsocial, email, contacto, rfc, asignacion);
  return Post(apikey, usuario, "/usuarios", body);
}

std::int32_t ManagementClient::UsuarioUpd(std::string_view apikey, std::string_view usuario, std::string_view usuario2,
                                          std::string_view pwd, std::string_view razonsocial, std::string_view email,
                                          std::string_view contacto, std::string_view rfc, std::string_view extra,
                                          std::string_view mode) {
  Log.Log({"FLNX.Management.UsuarioUpd", kMasked, usuario, usuario2, kMasked, razonsocial, email, contacto, rfc, extra,
           mode});
  const std::string body = UsuarioBody(usuario2, pwd, razonsocial, email, contacto, rfc, std::nullopt);
  // usuario2 names the account in the address and also appears as "usuario" in the body.
  return Post(apikey, usuario, "/usuarios/" + PathSegment(usuario2), body);
}

std::int32_t ManagementClient::UsuarioAsigna(std::string_view apikey, std::string_view usuario,
                                             std::string_view usuario2, std::int32_t asignacion,
                                             std::string_view mode) {
  Log.Log({"FLNX.Management.UsuarioAsigna", kMasked, usuario, usuario2, Number(asignacion), mode});
  // The caller's usuario is left out of the body; it only selects the account path in the address.
  const std::string body = JsonBody().Text("usuario", usuario2).Integer("asignacion", asignacion).Finish();
  return Post(apikey, usuario, "/usuarios/" + PathSegment(usuario2) + "/asignacion", body);
}

}  // namespace flnx::management
