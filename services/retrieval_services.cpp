/*
 * Runs two retrieval workers on a caller's session, plus exports that wrap each worker in a
 * one-shot session. RecuperaCFDI posts the user, issuer, UUID and year to the brand's first web
 * service. On a code of 0 it saves the reply's cfdi:Comprobante element behind a UTF-8
 * declaration. RecuperaMetadataBasica parses and orders the two date bounds, checks the CSD pair
 * and seals the joined bounds with it, then sends the certificate and seal and saves the answer's
 * text with CR LF line ends. Both run their steps under RunGuarded and report through the `result`
 * reference.
 */
#include "services/retrieval_services.h"

#include <ctime>

#include "document/processing_state.h"
#include "foundation/dom_helpers.h"
#include "foundation/file_helpers.h"
#include "foundation/logger.h"
#include "foundation/soap_envelope.h"
#include "foundation/text_ops.h"
#include "foundation/time_stamp.h"
#include "services/pac_call_frame.h"
#include "services/static_operations.h"
#include "stamping/signatures.h"

namespace flnx::misc {
namespace {

// Windows text mode's line ends on UTF-8 text.
std::string WithCrLf(std::string_view text) {
  std::string out;
  // Reserves one extra byte per 32 input bytes as a guess at the line count; the string grows past
  // that as needed.
  out.reserve(text.size() + text.size() / 32);
  for (char c : text) {
    // A CR goes before every LF, whether or not one is already there: "a\nb" becomes "a\r\nb".
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// On a parse failure the parser's log and the named failure line are written and `when` is left
// untouched.
bool ParseBound(StaticOperations& s, std::string_view text, std::string_view failure, std::time_t& when) {
  std::tm tm{};
  std::string parserLog;
  if (!TryParseDateTime(text, tm, parserLog)) {
    s.Log.Write(parserLog + "\n");
    s.Log.Log3("FLNX", s.OperationName, failure);
    return false;
  }
  // -1 lets mktime work out daylight saving from the local zone, so a local wall-clock time
  // converts to the matching instant.
  tm.tm_isdst = -1;
  when = std::mktime(&tm);
  return true;
}

}  // namespace

void RecuperaCFDI(StaticOperations& s, std::string_view usuario, std::string_view emisor, std::string_view uuid,
                  std::int32_t ejercicio, std::string_view outPath, std::string_view mode, std::int32_t& result) {
  // Set before the first log line, because every line and the PAC address take the operation's
  // name.
  s.OperationName = "RecuperaCFDI";
  const std::string& op = s.OperationName;
  // The year goes as decimal text, formatted once and reused in the log line and the request.
  const std::string year = FormatNumber(ejercicio, "%i");
  s.Log.Log8("FLNX", op, usuario, emisor, uuid, year, outPath, mode);
  RunGuarded(s, [&] {
    const PacAddress address = PacAddressFor(s.BrandCode, PacService::WebService1, op);
    const std::string request = ServiceEnvelopeDefaultNs(address.ns, address.operation,
                                                         {{"usuario", usuario, true},
                                                          {"emisor", emisor, true},
                                                          {"uuid", uuid, true},
                                                          {"ejercicio", year},
                                                          {"dllversion", timbrado::kBuildTag}});
    // largeText lets the parser accept a reply that carries a whole CFDI.
    const PacReply reply = CallPac(s, address, request, {.largeText = true});
    // Without an answer, result stays as the caller set it; the export starts it at -3.
    if (!reply.Answered()) return;
    // Looked up now but used only when the code leads to saving.
    const xml::Node comprobante = FindElementByName("cfdi:Comprobante", &reply.document);
    s.Log.Log3("FLNX", op, "Solicitud.Exitosa");
    const std::string code = GetAttributeValue(reply.answer, "code");
    s.Log.Log5("FLNX", op, "Response", "ExitCode", code);
    s.Log.Log5("FLNX", op, "Response", "CommInfo", GetAttributeValue(reply.answer, "status"));
    // The leading integer becomes the result: "-2" gives -2, and a code with no leading digits
    // gives 0 and goes on like "0". The named log lines compare the exact text.
    result = LeadingInteger(code);
    if (code == "0") {
      s.Log.Log4("FLNX", op, "ExitCode", "Encontrado");
    } else if (code == "-2") {
      s.Log.Log4("FLNX", op, "ExitCode", "NoEncontrado");
      s.Log.Log3("FLNX", op, "Tip: usuario, rfc, uuid y ejercicio correctos?");
    } else if (code == "-3") {
      s.Log.Log4("FLNX", op, "ExitCode", "ErrorOtro");
    }
    // Saving follows only a 0; any other code ends the worker with that code.
    if (result != 0) return;
    if (outPath.empty()) {
      s.Log.Log3("FLNX", op, "CFDI.Result.Save.Skipped");
    } else if (!comprobante) {
      s.Log.Log4("FLNX", op, "Response", "CFDI.NoEncontrado");
      result = -3;
    } else {
      s.Log.Log4("FLNX", op, "Response", "CFDI.Encontrado");
      // The declaration is followed directly by the element's markup, with no line break, and
      // written as raw bytes.
      if (Failed(WriteBinaryFile(outPath, std::string(kUtf8Declaration) + comprobante.Xml()))) {
        s.Log.Log5("FLNX", op, "CFDI.Save.Failed", "Invalid Path or Permissions issue", outPath);
        result = kOutputNotWritten;
      } else {
        s.Log.Log3("FLNX", op, "CFDI.File.Saved");
      }
    }
  });
}

void RecuperaMetadataBasica(StaticOperations& s, std::string_view usuario, std::string_view emisor,
                            std::string_view dtfrom, std::string_view dtto, std::string_view csd, std::string_view key,
                            std::string_view keyPwd, std::string_view outPath, std::string_view mode,
                            std::int32_t& result) {
  s.OperationName = "RecuperaMetadataBasica";
  const std::string& op = s.OperationName;
  s.Log.Log8("FLNX", op, usuario, emisor, dtfrom, dtto, outPath, mode);
  RunGuarded(s, [&] {
    // -1 covers every refusal before sending; later steps overwrite it.
    result = -1;
    std::time_t from = 0, to = 0;
    // Short-circuit: dtto is parsed only after dtfrom parses, so at most one failure line appears.
    if (!ParseBound(s, dtfrom, "dtfrom.Parse.Failed", from) || !ParseBound(s, dtto, "dtto.Parse.Failed", to)) return;
    // Only a negative difference is refused; equal bounds pass as a zero-length period.
    if (std::difftime(to, from) < 0) {
      s.Log.Log3("FLNX", op, "Dates.Wrong.Periodo");
      return;
    }
    // The check writes its status into checkStatus, not `result`, so a refused pair leaves result
    // at -1 instead of the check's code.
    std::int32_t checkStatus = 0;
    if (CheckCsdPair(s, emisor, csd, key, keyPwd, checkStatus) != 0) return;
    const std::string csdBase64 = FileBase64OrEmpty(csd);
    std::string sealLog, sello;
    // The seal covers dtfrom immediately followed by dtto, with no separator, exactly as the
    // caller passed them.
    const HResult sealed = FirmaTexto(std::string(dtfrom) + std::string(dtto), csd, key, keyPwd, 2, sealLog, sello);
    // The signer's log always goes to the debug log and reaches the normal log only on failure.
    s.Log.WriteDebug(sealLog);
    if (Failed(sealed)) {
      s.Log.Log4("FLNX", op, "Signature", sealLog);
      s.Log.Log4("FLNX", op, "Signature", "Failed");
      return;
    }

    // The service operation is the operation's name with "Local" appended.
    const PacAddress address = PacAddressFor(s.BrandCode, PacService::WebService1, op + "Local");
    const std::string request = ServiceEnvelopeDefaultNs(address.ns, address.operation,
                                                         {{"usuario", usuario, true},
                                                          {"emisor", emisor, true},
                                                          {"dtfrom", dtfrom, true},
                                                          {"dtto", dtto, true},
                                                          {"csd", csdBase64, true},
                                                          {"sello", sello, true},
                                                          {"dllversion", timbrado::kBuildTag}});
    // The first parse-error line carries "FLNX_ERROR" here instead of the default.
    const PacReply reply = CallPac(s, address, request, {.parseError = "FLNX_ERROR", .largeText = true});
    // Only a transport failure gives -2. From here on, -99 stands for an unreadable reply or any
    // code other than "0" and "-3".
    if (reply.outcome == PacReply::Outcome::TransportFailed) {
      result = -2;
      return;
    }
    result = -99;
    if (!reply.Answered()) return;
    // Taken before the code is read, so it is at hand once the code is "0".
    const std::string metadata = reply.answer.Text();
    s.Log.Log3("FLNX", op, "Solicitud.Exitosa");
    const std::string code = GetAttributeValue(reply.answer, "code");
    s.Log.Log5("FLNX", op, "Response", "ExitCode", code);
    s.Log.Log5("FLNX", op, "Response", "CommInfo", GetAttributeValue(reply.answer, "status"));
    s.Log.Log5("FLNX", op, "Response", "Records", GetAttributeValue(reply.answer, "records"));
    if (code == "0") {
      result = 0;
      s.Log.Log4("FLNX", op, "ExitCode", "Metadata.OK");
    } else if (code == "-3") {
      result = -3;
      s.Log.Log4("FLNX", op, "ExitCode", "ServerSide");
      return;
    } else {
      s.Log.Log4("FLNX", op, "ExitCode", "ErrorOtro");
      return;
    }
    if (outPath.empty()) {
      s.Log.Log3("FLNX", op, "|Metadata.Result.Save.Skipped");
    } else if (metadata.empty()) {
      s.Log.Log4("FLNX", op, "Response", "Metadata.Empty");
      result = -3;
    } else {
      s.Log.Log3("FLNX", op, "Metadata.Saving");
      // The metadata is written as raw bytes after the LF-to-CR LF conversion.
      if (Failed(WriteBinaryFile(outPath, WithCrLf(metadata)))) {
        s.Log.Log5("FLNX", op, "Metadata.Failed", "Invalid Path or Permissions issue", outPath);
        result = kOutputNotWritten;
      } else {
        s.Log.Log3("FLNX", op, "Metadata.Saved");
      }
    }
  });
}

std::int32_t PacRecuperaCFDI(std::int32_t brandCode, bool useHttps, std::string_view usuario, std::string_view emisor,
                             std::string_view uuid, std::int32_t ejercicio, std::string_view outPath,
                             std::string_view logFile, std::string_view mode) {
  // RunOneShot returns the lambda's value. The starting -3 is what remains when no answer is read
  // or an exception stops the worker first.
  return RunOneShot(PacSession(brandCode, logFile, useHttps, mode), [&](StaticOperations& s) {
    std::int32_t result = -3;
    RecuperaCFDI(s, usuario, emisor, uuid, ejercicio, outPath, mode, result);
    return result;
  });
}

std::int32_t PacRecuperaMetadataBasica(std::int32_t brandCode, bool useHttps, std::string_view usuario,
                                       std::string_view emisor, std::string_view dtfrom, std::string_view dtto,
                                       std::string_view csd, std::string_view key, std::string_view keyPwd,
                                       std::string_view outPath, std::string_view logFile, std::string_view mode) {
  return RunOneShot(PacSession(brandCode, logFile, useHttps, mode), [&](StaticOperations& s) {
    // Matches the worker's first assignment, so the result is -1 if the worker throws before
    // changing it.
    std::int32_t result = -1;
    RecuperaMetadataBasica(s, usuario, emisor, dtfrom, dtto, csd, key, keyPwd, outPath, mode, result);
    return result;
  });
}

}  // namespace flnx::misc
