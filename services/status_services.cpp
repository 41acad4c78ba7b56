/*
 * Implements the PAC-relayed SAT status query and the account's stamp balance. Each worker names
 * its operation, logs its arguments, builds an envelope for the brand's PAC address, and sends it
 * through CallPac inside RunGuarded. Attributes read from the reply are logged and mapped to the
 * returned integer; the result starts at a failure value, so any early end of the guarded body
 * leaves that value. The Pac* entries wrap each worker in RunOneShot.
 */
#include "services/status_services.h"

#include "document/processing_state.h"
#include "foundation/dom_helpers.h"
#include "foundation/logger.h"
#include "foundation/soap_envelope.h"
#include "foundation/text_ops.h"
#include "services/pac_call_frame.h"
#include "services/static_operations.h"

namespace flnx::misc {

std::int32_t ConsultaEstadoCFDI(StaticOperations& s, std::string_view rfcEmisor, std::string_view rfcReceptor,
                                std::string_view total, std::string_view uuid) {
  s.OperationName = "ConsultaEstadoCFDI";
  const std::string& op = s.OperationName;
  s.Log.Log6("FLNX", op, rfcEmisor, rfcReceptor, total, uuid);
  s.DemoMode = false;
  // Stays 1 when the call fails, the reply is not XML, or exitcode is none of "0", "-1", "-2".
  std::int32_t result = 1;
  RunGuarded(s, [&] {
    const PacAddress address = PacAddressFor(s.BrandCode, PacService::SatSelfService, op);
    const std::string request = ServiceEnvelopeNs0(address.ns, address.operation,
                                                   {{"rfcEmisor", rfcEmisor, true},
                                                    {"rfcReceptor", rfcReceptor, true},
                                                    {"Total", total},
                                                    {"UUID", uuid},
                                                    {"DllVersion", timbrado::kBuildTag}});
    const PacReply reply = CallPac(s, address, request);
    if (!reply.Answered()) return;
    const std::string status = GetAttributeValue(reply.answer, "status");
    const std::string code = GetAttributeValue(reply.answer, "code");
    const std::string estado = GetAttributeValue(reply.answer, "estadocfdi");
    const std::string exitcode = GetAttributeValue(reply.answer, "exitcode");
    s.Log.Log5("FLNX", op, "Response", "Status", status);
    s.Log.Log5("FLNX", op, "Response", "Code", code);
    s.Log.Log5("FLNX", op, "Response", "EstadoCFDI", estado);
    s.Log.Log5("FLNX", op, "Response", "ExitCode", exitcode);
    // An exitcode of "-1" whose estadocfdi is "Cancelado" is reported as cancelled (-2), not as
    // unknown.
    if (exitcode == "0")
      result = 0;
    else if (exitcode == "-1")
      result = estado == "Cancelado" ? -2 : -1;
    else if (exitcode == "-2")
      result = -2;
  });
  return result;
}

std::int32_t ConsultaSaldos(StaticOperations& s, std::string_view usuario, std::string_view emisor, std::int32_t tipo) {
  s.OperationName = "ConsultaSaldos";
  const std::string& op = s.OperationName;
  s.Log.Log5("FLNX", op, usuario, emisor, FormatNumber(tipo, "%i"));
  s.DemoMode = false;
  static constexpr std::string_view kRequestTexts[] = {"Solicitando saldo de timbres DISPONIBLES",
                                                       "Solicitando saldo de timbres USADOS",
                                                       "Solicitando saldo de timbres ASIGNADOS"};
  // Checked before anything is sent, which also keeps kRequestTexts[tipo - 1] in range.
  if (tipo < 1 || tipo > 3) {
    s.Log.Log4("FLNX", op, "Error", "Tipo de dato solicitado debe ser 1 = Disponibles, 2 = Usados, 3 = Asignados");
    return -1;
  }
  s.Log.Log3("FLNX", op, kRequestTexts[tipo - 1]);
  // Stays -1 when the reply is not usable XML.
  std::int32_t result = -1;
  RunGuarded(s, [&] {
    const PacAddress address = PacAddressFor(s.BrandCode, PacService::WebService1, op);
    const std::string request =
        ServiceEnvelopeNs0(address.ns, address.operation,
                           {{"usuario", usuario, true}, {"emisor", emisor, true}, {"DllVersion", timbrado::kBuildTag}});
    const PacReply reply = CallPac(s, address, request);
    if (reply.outcome == PacReply::Outcome::TransportFailed) {
      // Distinct from every balance: a failed call must not read as "one stamp left".
      result = reply.transportCode;
      return;
    }
    if (!reply.Answered()) return;
    const std::string status = GetAttributeValue(reply.answer, "status");
    const std::string code = GetAttributeValue(reply.answer, "code");
    // Each counter keeps only its leading integer.
    const std::int32_t disp = LeadingInteger(GetAttributeValue(reply.answer, "disp"));
    const std::int32_t comprados = LeadingInteger(GetAttributeValue(reply.answer, "comprados"));
    const std::int32_t usados = LeadingInteger(GetAttributeValue(reply.answer, "usados"));
    s.Log.Log5("FLNX", op, "Response", "Status", status);
    s.Log.Log5("FLNX", op, "Response", "Code", code);
    s.Log.Log5("FLNX", op, "Response", "Comprados", FormatNumber(comprados, "%i"));
    s.Log.Log5("FLNX", op, "Response", "Usados", FormatNumber(usados, "%i"));
    s.Log.Log5("FLNX", op, "Response", "Disponibles", FormatNumber(disp, "%i"));
    // With disp 120, usados 30 and comprados 150, tipo 1 gives 120, 2 gives 30 and 3 gives 150.
    result = tipo == 1 ? disp : tipo == 2 ? usados : comprados;
  });
  return result;
}

std::int32_t PacConsultaEstadoCFDI(std::int32_t brandCode, bool useHttps, std::string_view rfcEmisor,
                                   std::string_view rfcReceptor, std::string_view total, std::string_view uuid,
                                   std::string_view logFile) {
  // Other fields keep SessionOptions' defaults: no debug lines, and the log starts over.
  const SessionOptions options{.brandCode = brandCode,
                               .logPath = logFile.empty() ? std::string_view("ConsultaEstadoCFDI.log") : logFile,
                               .useHttps = useHttps};
  return RunOneShot(options,
                    [&](StaticOperations& s) { return ConsultaEstadoCFDI(s, rfcEmisor, rfcReceptor, total, uuid); });
}

std::int32_t PacConsultaSaldos(std::int32_t brandCode, bool useHttps, std::string_view usuario, std::string_view emisor,
                               std::int32_t tipo, std::string_view logFile) {
  return RunOneShot(PacSession(brandCode, logFile, useHttps),
                    [&](StaticOperations& s) { return ConsultaSaldos(s, usuario, emisor, tipo); });
}

}  // namespace flnx::misc
