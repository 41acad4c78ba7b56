/*
 * Sends the PAC's cancellation-service queries and turns each answer into log lines and result
 * pairs saved to a result file. Each worker names the operation in the session and logs its
 * arguments. Then, inside RunGuarded, it sets the result file, picks the address, builds a SOAP
 * envelope and calls the PAC. Only when an answer came does it read the answer's attributes or
 * elements, add result pairs and save them. The session's OperationName, log and result pairs are
 * shared by all these steps. The Pac* entries build a one-shot session and seed the value returned
 * when the worker leaves it untouched.
 */
#include "services/cancellation_queries.h"

#include "document/processing_state.h"
#include "foundation/dom_helpers.h"
#include "foundation/logger.h"
#include "foundation/soap_envelope.h"
#include "foundation/test_taxpayer.h"
#include "foundation/text_ops.h"
#include "foundation/time_stamp.h"
#include "services/pac_call_frame.h"
#include "services/static_operations.h"

namespace flnx::misc {

void ConsultaCancelacionesPendientes(StaticOperations& s, std::string_view usuario, std::string_view rfc,
                                     std::string_view mode, std::string_view resultFile, std::int32_t& result) {
  s.OperationName = "ConsultaCancelacionesPendientes";
  // op refers to the session's name rather than copying it, so every log line below carries
  // whatever OperationName holds, set just above.
  const std::string& op = s.OperationName;
  s.Log.Log6("FLNX", op, usuario, rfc, mode, resultFile);
  RunGuarded(s, [&] {
    s.SetResultFile(resultFile);
    // SelectDemoService sees this taxpayer and mode before the address is built, so
    // DemoOperationName reads a session that has already been through it.
    SelectDemoService(s, rfc, mode);
    const PacAddress address = PacAddressFor(s.BrandCode, PacService::Cancelaciones, DemoOperationName(s));
    const std::string request = ServiceEnvelopeNs0(
        address.ns, address.operation,
        {{"usuario", usuario, true}, {"rfcReceptor", rfc, true}, {"dllversion", timbrado::kBuildTag}});
    const PacReply reply = CallPac(s, address, request);
    // With no answer, result keeps the caller's seed (-3 from PacConsultaCancelacionesPendientes)
    // and no result file is saved.
    if (!reply.Answered()) return;
    const StandardAnswer answer = ReadStandardAnswer(s, reply.answer);
    // Taken from the whole reply document, so every element named uuid counts, wherever it sits.
    const std::vector<xml::Node> uuids = ElementsNamed(reply.document, "uuid");
    if (!uuids.empty())
      s.Log.Log4("FLNX", op, "UUIDData", FormatNumber(std::int32_t(uuids.size()), "%i"));
    else
      s.Log.Log3("FLNX", op, "UUIDData.Empty");
    // The element count logged above and the code are separate. A code of "3" gives the line "Hay
    // 3 UUID por cancelar" whatever number of uuid elements was counted.
    result = LeadingInteger(answer.code);
    if (result < 0)
      s.Log.Log3("FLNX", op, "ExitCode.NoEncontrado");
    else if (result == 0)
      s.Log.Log3("FLNX", op, "ExitCode.SinCancelacionesPendientes");
    else
      s.Log.Log3("FLNX", op,
                 "ExitCode: Hay " + FormatNumber(result, "%i") + " UUID por cancelar. Revisa el archivo " +
                     std::string(resultFile));
    // Joined in document order with no trailing comma: texts A and B give "A,B", and no elements
    // give an empty PENDIENTES.
    std::string pending;
    for (const xml::Node& e : uuids) {
      if (!pending.empty()) pending += ',';
      pending += e.Text();
    }
    AddExitPairs(s, answer);
    AddResultValue(s, "RFCEMISOR", rfc);
    AddResultValue(s, "PENDIENTES", pending);
    AddClosingPairs(s, s.DemoMode, answer.pac);
    // What SaveResults returns becomes the final result, replacing the PAC's code.
    result = SaveResults(s, resultFile, result);
  });
}

std::int32_t RecuperaAcuseCancelacion(StaticOperations& s, std::string_view usuario, std::string_view emisor,
                                      std::string_view uuid, std::string_view resultFile, std::string_view xmlOutPath,
                                      std::string_view pdfFlag) {
  s.OperationName = "RecuperaAcuseCancelacion";
  const std::string& op = s.OperationName;
  s.Log.Log8("FLNX", op, usuario, emisor, uuid, resultFile, xmlOutPath, pdfFlag);
  // -1 is what the caller gets when the guarded body leaves before setting result, as on no answer
  // below.
  std::int32_t result = -1;
  RunGuarded(s, [&] {
    s.SetResultFile(resultFile);
    // The address uses the operation name directly and no demo service is selected, so this query
    // takes no mode.
    const PacAddress address = PacAddressFor(s.BrandCode, PacService::Cancelaciones, op);
    // returnxml and returnpdf only say whether an output path or a PDF flag was given; the flag's
    // own text is not sent.
    const std::string request = ServiceEnvelopeNs0(address.ns, address.operation,
                                                   {{"usuario", usuario, true},
                                                    {"emisor", emisor, true},
                                                    {"uuid", uuid, true},
                                                    {"returnxml", xmlOutPath.empty() ? "false" : "true"},
                                                    {"returnpdf", pdfFlag.empty() ? "false" : "true"},
                                                    {"dllversion", timbrado::kBuildTag}},
                                                   false);
    const PacReply reply = CallPac(s, address, request);
    if (!reply.Answered()) return;
    // Searched in the whole reply. A null node is not an error here; it only decides the result
    // when an XML output path was given.
    const xml::Node acuse = FindElementByName("Acuse", &reply.document);
    // Logged as a success with acknowledgement whether or not the Acuse element was found.
    s.Log.Log3("FLNX", op, "Solicitud.Exitosa.ConAcuse");

    static constexpr std::string_view kAttributes[] = {"status",       "code",      "pac",          "acuseemisor",
                                                       "acusefecha",   "acuseuuid", "acuseestatus", "acusecer",
                                                       "acusedigesto", "acusesello"};
    // values[i] holds the attribute named kAttributes[i]. The structured binding below names them
    // in the same order, so the two lists must change together.
    std::string values[std::size(kAttributes)];
    for (std::size_t i = 0; i < std::size(kAttributes); ++i)
      values[i] = GetAttributeValue(reply.answer, kAttributes[i]);
    const auto& [status, code, pac, acuseemisor, acusefecha, acuseuuid, acuseestatus, acusecer, acusedigesto,
                 acusesello] = values;
    // The ExitCode line and the EXITCODE pair are a fixed "1"; the PAC's own code goes only into
    // CODE.
    s.Log.Log4("FLNX", op, "ExitCode", "1");
    s.Log.Log4("FLNX", op, "Status", status);
    s.Log.Log4("FLNX", op, "Code", code);
    s.Log.Log4("FLNX", op, "pac", pac);
    // From index 3 on, the attribute name itself is the log label; the first three were logged
    // above with capitalised labels.
    for (std::size_t i = 3; i < std::size(kAttributes); ++i) s.Log.Log4("FLNX", op, kAttributes[i], values[i]);

    s.AddResultPair_EXITCODE("1");
    AddResultValue(s, "STATUS", status);
    AddResultValue(s, "CODE", code);
    AddResultValue(s, "PAC", pac);
    AddResultValue(s, "RFCEMISOR", acuseemisor);
    AddResultValue(s, "FECHA", acusefecha);
    AddResultValue(s, "UUID", acuseuuid);
    AddResultValue(s, "ESTATUSUUID", acuseestatus);
    AddResultValue(s, "CERTIFICADO", acusecer);
    AddResultValue(s, "DIGESTVALUE", acusedigesto);
    AddResultValue(s, "SIGNATUREVALUE", acusesello);
    s.AddResultPair_FECHAHORA(NowLocalIso());
    s.AddResultPair_FUNCTIONCALL("FLNX_" + op);
    // Saved with 0, so a return of 0 reads as written and any other return marks the result file
    // as not written.
    const bool resultFileWritten = SaveResults(s, resultFile, 0) == 0;

    // Cases: no path gives 1; a path but no Acuse gives 0; a failed write gives kOutputNotWritten;
    // a saved file gives 1.
    if (xmlOutPath.empty()) {
      s.Log.Log3("FLNX", op, "XML.Acuse.Result.Save.Skipped");
      result = 1;
    } else if (!acuse) {
      s.Log.Log4("FLNX", op, "Solicitud.Exitosa", "Response.Acuse.NoExiste");
      result = 0;
    } else if (Failed(WriteBinaryFile(xmlOutPath, std::string(kUtf8Declaration) + acuse.Xml()))) {
      s.Log.Log5("FLNX", op, "XML.Acuse.Result.Save.Failed", "Invalid Path or Permissions", xmlOutPath);
      result = kOutputNotWritten;
    } else {
      s.Log.Log3("FLNX", op, "XML.Acuse.Result.Saved");
      result = 1;
    }
    // Checked last, so a failed result file overrides every case above, even the 0 of a missing
    // Acuse or the 1 of a skipped save.
    if (!resultFileWritten) result = kOutputNotWritten;
  });
  return result;
}

void GetStatusCFDI(StaticOperations& s, std::string_view usuario, std::string_view rfcEmisor,
                   std::string_view rfcReceptor, std::string_view total, std::string_view uuid,
                   std::string_view resultFile, std::string_view mode, std::int32_t& result) {
  s.OperationName = "GetStatusCFDI";
  const std::string& op = s.OperationName;
  s.Log.Log9("FLNX", op, usuario, rfcEmisor, rfcReceptor, total, uuid, resultFile, mode);
  RunGuarded(s, [&] {
    s.SetResultFile(resultFile);
    // Only the production operation exists; the switch is set all the same and read by nothing.
    s.DemoMode = IsTestTaxpayer(rfcEmisor, mode);
    const PacAddress address = PacAddressFor(s.BrandCode, PacService::Cancelaciones, op);
    const std::string request = ServiceEnvelopeNs0(address.ns, address.operation,
                                                   {{"usuario", usuario},
                                                    {"rfcEmisor", rfcEmisor, true},
                                                    {"rfcReceptor", rfcReceptor, true},
                                                    {"Total", total},
                                                    {"uuid", uuid},
                                                    {"dllversion", timbrado::kBuildTag}});
    const PacReply reply = CallPac(s, address, request);
    if (!reply.Answered()) return;
    const std::string code = GetAttributeValue(reply.answer, "code");
    const std::string status = GetAttributeValue(reply.answer, "status");
    const std::string estado = GetAttributeValue(reply.answer, "estadocomprobante");
    const std::string escancelable = GetAttributeValue(reply.answer, "escancelable");
    const std::string estatus = GetAttributeValue(reply.answer, "estatuscancelacion");
    const std::string pac = GetAttributeValue(reply.answer, "pac");
    s.Log.Log5("FLNX", op, "Response", "ExitCode", code);
    s.Log.Log5("FLNX", op, "Response", "CommInfo", status);
    s.Log.Log5("FLNX", op, "Response", "EstadoComprobante", estado);
    s.Log.Log5("FLNX", op, "Response", "EsCancelable", escancelable);
    s.Log.Log5("FLNX", op, "Response", "EstatusCancelacion", estatus);
    s.Log.Log5("FLNX", op, "Response", "PAC", pac);
    // result follows the code's leading integer even when that code names none of the states
    // below.
    result = LeadingInteger(code);

    static constexpr struct {
      std::string_view code, state;
    } kStates[] = {{"0", "Vigente.Cancelacion.EnProceso"},
                   {"1", "Vigente.NoCancelable"},
                   {"2", "Vigente.Cancelable.Con.O.Sin.Aceptacion"},
                   {"-1", "Cancelado"},
                   {"-2", "NoEncontrado"},
                   {"-3", "ErrorOtro"}};
    // Matched on the exact code text, so a code outside the six, such as "3", still sets result
    // but logs no state line.
    for (const auto& state : kStates) {
      if (code == state.code) {
        s.Log.Log4("FLNX", op, "ExitCode", state.state);
        break;
      }
    }
    // The exit pairs are built from the three attributes read here, not from ReadStandardAnswer.
    AddExitPairs(s, {code, status, pac});
    AddResultValue(s, "UUID", uuid);
    AddResultValue(s, "RFCEMISOR", rfcEmisor);
    AddResultValue(s, "RFCRECEPTOR", rfcReceptor);
    AddResultValue(s, "TOTAL", total);
    AddResultValue(s, "ESTADO", estado);
    AddResultValue(s, "ESCANCELABLE", escancelable);
    AddResultValue(s, "ESTATUSCANCELACION", estatus);
    // Passes false where the other queries pass s.DemoMode, so the DemoMode set above never
    // reaches the closing pairs.
    AddClosingPairs(s, false, pac);
    result = SaveResults(s, resultFile, result);
  });
}

std::int32_t PacConsultaCancelacionesPendientes(std::int32_t brandCode, bool useHttps, std::string_view usuario,
                                                std::string_view rfc, std::string_view resultFile,
                                                std::string_view logFile, std::string_view mode) {
  return RunOneShot(PacSession(brandCode, logFile, useHttps, mode), [&](StaticOperations& s) {
    // -3 is returned when the worker never sets result, as when the PAC gave no answer.
    std::int32_t result = -3;
    ConsultaCancelacionesPendientes(s, usuario, rfc, mode, resultFile, result);
    return result;
  });
}

std::int32_t PacRecuperaAcuseCancelacion(std::int32_t brandCode, bool useHttps, std::string_view usuario,
                                         std::string_view emisor, std::string_view uuid, std::string_view resultFile,
                                         std::string_view xmlOutPath, std::string_view logFile,
                                         std::string_view pdfFlag) {
  // The session gets no mode, which fits a worker that selects no demo service; the worker's own
  // -1 seed covers the no-answer case.
  return RunOneShot(PacSession(brandCode, logFile, useHttps), [&](StaticOperations& s) {
    return RecuperaAcuseCancelacion(s, usuario, emisor, uuid, resultFile, xmlOutPath, pdfFlag);
  });
}

std::int32_t PacGetStatusCFDI(std::int32_t brandCode, bool useHttps, std::string_view usuario,
                              std::string_view rfcEmisor, std::string_view rfcReceptor, std::string_view total,
                              std::string_view uuid, std::string_view resultFile, std::string_view logFile,
                              std::string_view mode) {
  return RunOneShot(PacSession(brandCode, logFile, useHttps, mode), [&](StaticOperations& s) {
    // As in PacConsultaCancelacionesPendientes, -3 comes back when no answer set result.
    std::int32_t result = -3;
    GetStatusCFDI(s, usuario, rfcEmisor, rfcReceptor, total, uuid, resultFile, mode, result);
    return result;
  });
}

}  // namespace flnx::misc
