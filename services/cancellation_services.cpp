/*
 * Sends the PAC's cancellation-service operations that carry the taxpayer's CSD and key: accepting
 * or rejecting a cancellation, cancelling a CFDI or a retention, and listing related CFDIs. Each
 * worker first runs PrepareCsdCall, which checks the certificate and key pair, reads both files as
 * base64 and picks the address. It then builds its envelope with CsdRequest and calls the PAC, and
 * when an answer came, turns it into result pairs saved to the result file. CsdRequest reads the
 * address and base64 texts that PrepareCsdCall filled, so it must come after a successful
 * PrepareCsdCall. The Pac* exports build a one-shot HTTPS session and return the worker's result,
 * or its seed when the worker never set one.
 */
#include "services/cancellation_services.h"

#include <vector>

#include "document/processing_state.h"
#include "foundation/dom_helpers.h"
#include "foundation/logger.h"
#include "foundation/soap_envelope.h"
#include "foundation/text_ops.h"
#include "services/pac_call_frame.h"
#include "services/static_operations.h"

namespace flnx::misc {
namespace {

// Holds views only: the strings behind them must outlive the call that uses the bundle, as the
// workers' own arguments do.
struct CsdCredentials {
  std::string_view rfc, csd, key, keyPwd;
};

// F3 to F8 of an operation that sends the CSD. False when the pair check refused it (the result
// then holds the check's code); otherwise the address to call and the two base64 texts.
struct CsdCall {
  PacAddress address;
  // Read from the CSD and key files only after the pair check passed; CsdRequest sends them as
  // they are.
  std::string csdBase64, keyBase64;
};

bool PrepareCsdCall(StaticOperations& s, const CsdCredentials& c, std::string_view mode, std::string_view resultFile,
                    std::int32_t& result, CsdCall& call) {
  // The pair check comes first, so a refused pair returns before any file is read, the result file
  // is set or an address is chosen. result then holds the check's nonzero code.
  if (const std::int32_t code = CheckCsdPair(s, c.rfc, c.csd, c.key, c.keyPwd, result); code != 0) {
    result = code;
    return false;
  }
  call.csdBase64 = FileBase64OrEmpty(c.csd);
  call.keyBase64 = FileBase64OrEmpty(c.key);
  s.SetResultFile(resultFile);
  // The demo choice depends on this taxpayer and mode, and the operation name for the address is
  // taken from the session only after it.
  SelectDemoService(s, c.rfc, mode);
  call.address = PacAddressFor(s.BrandCode, PacService::Cancelaciones, DemoOperationName(s));
  return true;
}

// The request of an operation that sends the CSD: the user, the taxpayer and the operation's own
// members, then the pair in base64, the key's password, the UUID and the build tag.
std::string CsdRequest(const CsdCall& call, std::string_view usuario, SoapChild taxpayer,
                       std::initializer_list<SoapChild> own, std::string_view keyPwd, std::string_view uuid) {
  // For Cancela2022 the children come out as usuario, rfcEmisor, motivo, folioSustitucion,
  // csdBase64, keyBase64, keypwd, uuid, dllversion.
  std::vector<SoapChild> children = {{"usuario", usuario, true}, taxpayer};
  children.insert(children.end(), own);
  children.insert(children.end(), {{"csdBase64", call.csdBase64},
                                   {"keyBase64", call.keyBase64},
                                   {"keypwd", keyPwd, true},
                                   {"uuid", uuid},
                                   {"dllversion", timbrado::kBuildTag}});
  return ServiceEnvelopeNs0(call.address.ns, call.address.operation, children);
}

}  // namespace

void AceptaRechazaCancelacion(StaticOperations& s, std::string_view usuario, std::string_view rfcReceptor,
                              std::string_view uuid, std::string_view csd, std::string_view key,
                              std::string_view keyPwd, bool accept, std::string_view mode, std::string_view resultFile,
                              std::int32_t& result) {
  // One worker serves both exports; accept only chooses the operation name, while the request and
  // the result pairs are built the same way.
  s.OperationName = accept ? "AceptaCancelacion" : "RechazaCancelacion";
  const std::string& op = s.OperationName;
  // kMasked takes keyPwd's place among the logged arguments, so this line does not write the
  // password.
  s.Log.Log10("FLNX", op, usuario, rfcReceptor, uuid, csd, key, kMasked, mode, resultFile);
  RunGuarded(s, [&] {
    CsdCall call;
    // On a refused pair, result already holds the check's code and nothing is sent.
    if (!PrepareCsdCall(s, {rfcReceptor, csd, key, keyPwd}, mode, resultFile, result, call)) return;
    const std::string request = CsdRequest(call, usuario, {"rfcReceptor", rfcReceptor, true}, {}, keyPwd, uuid);
    const PacReply reply = CallPac(s, call.address, request, {.debugLine = true});
    if (!reply.Answered()) return;
    const StandardAnswer answer = ReadStandardAnswer(s, reply.answer);
    // Negative codes log an error and 0 logs success; any other code is logged with its number, so
    // 2 gives "ExitCode.Other" with "2".
    result = LeadingInteger(answer.code);
    if (result < 0)
      s.Log.Log4("FLNX", op, "Response", "ExitCode.ErrorFound");
    else if (result == 0)
      s.Log.Log4("FLNX", op, "Response", "ExitCode.Exitosa");
    else
      s.Log.Log5("FLNX", op, "Response", "ExitCode.Other", FormatNumber(result, "%i"));
    AddExitPairs(s, answer);
    AddResultValue(s, "UUID", uuid);
    AddResultValue(s, "RFCRECEPTOR", rfcReceptor);
    AddClosingPairs(s, s.DemoMode, answer.pac);
    // The value SaveResults returns replaces the PAC's code as the final result.
    result = SaveResults(s, resultFile, result);
  });
}

void Cancela2022(StaticOperations& s, std::string_view usuario, std::string_view rfcEmisor, std::string_view motivo,
                 std::string_view uuid, std::string_view folioSustitucion, std::string_view csd, std::string_view key,
                 std::string_view keyPwd, bool retencion, std::string_view mode, std::string_view resultFile,
                 std::int32_t& result) {
  // retencion only chooses the operation name; motivo and folioSustitucion are sent and saved the
  // same way for both forms.
  s.OperationName = retencion ? "CancelaRetencion2022" : "CancelaCFDI2022";
  // kMasked replaces the key password in the logged arguments; the other eleven values are logged
  // as given.
  s.Log.Log12("FLNX", s.OperationName, usuario, rfcEmisor, motivo, uuid, folioSustitucion, csd, key, kMasked, mode,
              resultFile);
  RunGuarded(s, [&] {
    CsdCall call;
    if (!PrepareCsdCall(s, {rfcEmisor, csd, key, keyPwd}, mode, resultFile, result, call)) return;
    const std::string request =
        CsdRequest(call, usuario, {"rfcEmisor", rfcEmisor, true},
                   {{"motivo", motivo, true}, {"folioSustitucion", folioSustitucion, true}}, keyPwd, uuid);
    const PacReply reply = CallPac(s, call.address, request, {.debugLine = true});
    if (!reply.Answered()) return;
    const StandardAnswer answer = ReadStandardAnswer(s, reply.answer);
    // Unlike the other workers, no exit-code line is logged; the code reaches only the result
    // pairs and the return.
    result = LeadingInteger(answer.code);
    AddExitPairs(s, answer);
    AddResultValue(s, "UUID", uuid);
    AddResultValue(s, "RFCEMISOR", rfcEmisor);
    AddResultValue(s, "MOTIVO", motivo);
    AddResultValue(s, "FOLIOSUSTITUCION", folioSustitucion);
    AddClosingPairs(s, s.DemoMode, answer.pac);
    result = SaveResults(s, resultFile, result);
  });
}

void GetRelacionados(StaticOperations& s, std::string_view usuario, std::string_view rfcEmisor, std::string_view uuid,
                     std::string_view csd, std::string_view key, std::string_view keyPwd, std::string_view mode,
                     std::string_view resultFile, std::int32_t& result) {
  s.OperationName = "GetRelacionados";
  const std::string& op = s.OperationName;
  s.Log.Log10("FLNX", op, usuario, rfcEmisor, uuid, csd, key, kMasked, mode, resultFile);
  RunGuarded(s, [&] {
    CsdCall call;
    if (!PrepareCsdCall(s, {rfcEmisor, csd, key, keyPwd}, mode, resultFile, result, call)) return;
    const std::string request = CsdRequest(call, usuario, {"rfcEmisor", rfcEmisor, true}, {}, keyPwd, uuid);
    const PacReply reply = CallPac(s, call.address, request, {.debugLine = true});
    if (!reply.Answered()) return;
    const StandardAnswer answer = ReadStandardAnswer(s, reply.answer);
    result = LeadingInteger(answer.code);
    // Same sign rule as acceptance: negative is an error, 0 means no relations, and a positive
    // code means there are relations.
    s.Log.Log4("FLNX", op, "ExitCode", result < 0 ? "ErrorFound" : result == 0 ? "SinRelacionados" : "ConRelacionados");

    // uuid@receptor@emisor per relation element, in document order, joined by ",".
    const auto relations = [&](std::string_view name) {
      std::string list;
      // Walks the whole reply document, so for example two padre elements give
      // "u1@r1@e1,u2@r2@e2".
      for (xml::Node e : ElementsNamed(reply.document, name)) {
        if (!list.empty()) list += ',';
        list += GetAttributeValue(e, "uuid") + "@" + GetAttributeValue(e, "receptor") + "@" +
                GetAttributeValue(e, "emisor");
      }
      return list;
    };
    // Parents and children come from separate element names, so an answer with only hijo elements
    // leaves PADRES empty.
    const std::string padres = relations("padre");
    const std::string hijos = relations("hijo");
    AddExitPairs(s, answer);
    AddResultValue(s, "UUID", uuid);
    AddResultValue(s, "RFCEMISOR", rfcEmisor);
    AddResultValue(s, "PADRES", padres);
    AddResultValue(s, "HIJOS", hijos);
    AddClosingPairs(s, s.DemoMode, answer.pac);
    result = SaveResults(s, resultFile, result);
  });
}

namespace {

// The key and its password travel in these requests: HTTPS for every form of the export.
std::int32_t RunAceptaRechaza(bool accept, std::int32_t brandCode, std::string_view usuario,
                              std::string_view rfcReceptor, std::string_view uuid, std::string_view csd,
                              std::string_view key, std::string_view keyPwd, std::string_view resultFile,
                              std::string_view logFile, std::string_view mode) {
  // The session's mode lets PrepareCsdCall pick the demo service; -3 is returned when the worker
  // never sets result, as on no answer.
  return RunOneShot(PacSession(brandCode, logFile, true, mode), [&](StaticOperations& s) {
    std::int32_t result = -3;
    AceptaRechazaCancelacion(s, usuario, rfcReceptor, uuid, csd, key, keyPwd, accept, mode, resultFile, result);
    return result;
  });
}

std::int32_t RunCancela(bool retencion, std::int32_t brandCode, std::string_view usuario, std::string_view rfcEmisor,
                        std::string_view motivo, std::string_view uuid, std::string_view folioSustitucion,
                        std::string_view csd, std::string_view key, std::string_view keyPwd, std::string_view mode,
                        std::string_view resultFile, std::string_view logFile) {
  return RunOneShot(PacSession(brandCode, logFile, true, mode), [&](StaticOperations& s) {
    // Cancellation seeds -2 where the other exports seed -3, so a cancellation with no answer
    // returns -2.
    std::int32_t result = -2;
    Cancela2022(s, usuario, rfcEmisor, motivo, uuid, folioSustitucion, csd, key, keyPwd, retencion, mode, resultFile,
                result);
    return result;
  });
}

}  // namespace

// The second parameter is unnamed and never read by this export.
std::int32_t PacAceptaCancelacion(std::int32_t brandCode, bool, std::string_view usuario, std::string_view rfcReceptor,
                                  std::string_view uuid, std::string_view csd, std::string_view key,
                                  std::string_view keyPwd, std::string_view resultFile, std::string_view logFile,
                                  std::string_view mode) {
  return RunAceptaRechaza(true, brandCode, usuario, rfcReceptor, uuid, csd, key, keyPwd, resultFile, logFile, mode);
}

// Same as PacAceptaCancelacion with accept false, which selects RechazaCancelacion.
std::int32_t PacRechazaCancelacion(std::int32_t brandCode, bool, std::string_view usuario, std::string_view rfcReceptor,
                                   std::string_view uuid, std::string_view csd, std::string_view key,
                                   std::string_view keyPwd, std::string_view resultFile, std::string_view logFile,
                                   std::string_view mode) {
  return RunAceptaRechaza(false, brandCode, usuario, rfcReceptor, uuid, csd, key, keyPwd, resultFile, logFile, mode);
}

// mode comes before resultFile and logFile here, unlike the accept and reject exports, and
// RunCancela takes them in that order.
std::int32_t PacCancelaCFDI2022(std::int32_t brandCode, bool, std::string_view usuario, std::string_view rfcEmisor,
                                std::string_view motivo, std::string_view uuid, std::string_view folioSustitucion,
                                std::string_view csd, std::string_view key, std::string_view keyPwd,
                                std::string_view mode, std::string_view resultFile, std::string_view logFile) {
  return RunCancela(false, brandCode, usuario, rfcEmisor, motivo, uuid, folioSustitucion, csd, key, keyPwd, mode,
                    resultFile, logFile);
}

// Same as PacCancelaCFDI2022 with retencion true, which selects CancelaRetencion2022.
std::int32_t PacCancelaRetencion2022(std::int32_t brandCode, bool, std::string_view usuario, std::string_view rfcEmisor,
                                     std::string_view motivo, std::string_view uuid, std::string_view folioSustitucion,
                                     std::string_view csd, std::string_view key, std::string_view keyPwd,
                                     std::string_view mode, std::string_view resultFile, std::string_view logFile) {
  return RunCancela(true, brandCode, usuario, rfcEmisor, motivo, uuid, folioSustitucion, csd, key, keyPwd, mode,
                    resultFile, logFile);
}

std::int32_t PacGetRelacionados(std::int32_t brandCode, bool, std::string_view usuario, std::string_view rfcEmisor,
                                std::string_view uuid, std::string_view csd, std::string_view key,
                                std::string_view keyPwd, std::string_view resultFile, std::string_view logFile,
                                std::string_view mode) {
  // Like the other exports, it fixes HTTPS and ignores the unnamed bool; -3 comes back when no
  // answer set result.
  return RunOneShot(PacSession(brandCode, logFile, true, mode), [&](StaticOperations& s) {
    std::int32_t result = -3;
    GetRelacionados(s, usuario, rfcEmisor, uuid, csd, key, keyPwd, mode, resultFile, result);
    return result;
  });
}

}  // namespace flnx::misc
