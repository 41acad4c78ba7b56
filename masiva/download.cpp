/*
 * Implements the Descargar request and the driver around it. MasivaDescarga opens the call through
 * the shared driver frame and builds the signed request. It sends that request with the token,
 * writes the returned base64 package to the ZIP path and counts the entries. GetResult leaves the
 * header's CodEstatus in status_, so the driver can report the SAT's code when no package text
 * came back.
 */
#include "masiva/download.h"

#include "foundation/file_helpers.h"
#include "foundation/text_ops.h"
#include "foundation/dom_helpers.h"
#include "masiva/canonical_text.h"
#include "masiva/driver_frame.h"
#include "masiva/reply_reading.h"
#include "masiva/sat_messages.h"
#include "masiva/session.h"
#include "masiva/signing.h"

namespace flnx::masiva {
namespace {

constexpr std::string_view kDriver = "MasivaDescarga";
constexpr std::string_view kContext = "Descarga.GetResult";

}  // namespace

std::string Descarga::BuildRequest(X509* cert, EVP_PKEY* key, std::string_view rfcSolicitante,
                                   std::string_view idPaquete) {
  // Both attributes go through AttributeText, so an RFC containing '&' is escaped the same way in
  // the digested text and the sent text.
  auto body = BuildSignedDataRequest(cert, key, "des:PeticionDescargaMasivaTercerosEntrada", "des:peticionDescarga",
                                     AttributeText("IdPaquete", idPaquete) +
                                         AttributeText("RfcSolicitante", rfcSolicitante),
                                     {});
  // On a signing failure body_ keeps its previous content.
  if (!body) return {};
  body_ = std::move(*body);
  return body_;
}

http::Timeouts Descarga::ExchangeTimeouts() const {
  http::Timeouts timeouts = http::StandardTimeouts();
  // Zero removes the overall limit, so only the low-speed rule can end a slow but moving transfer.
  timeouts.total = std::chrono::milliseconds(0);
  timeouts.lowSpeedBytes = 1024;
  timeouts.lowSpeedTime = std::chrono::seconds(60);
  return timeouts;
}

std::string Descarga::GetResult(const xml::Document& reply) {
  // Reset first, so a reply without a usable header reports -9 rather than a code left over from
  // an earlier reply.
  status_ = kNoPackage;
  const xml::Node paquete = FindNodeByName(&reply, "Paquete");
  const xml::Node header = FindNodeByName(&reply, "h:respuesta");
  // If either Paquete or the header is missing, GetResult returns empty text with status -9.
  if (!paquete) {
    log_.Log2(kContext, "Result.NotFound");
    return {};
  }
  log_.Log2(kContext, "Result.Found");
  if (!header) {
    log_.Log2(kContext, "Header.NotFound");
    return {};
  }
  log_.Log2(kContext, "Header.Found");
  log_.Log3(kContext, "Header", header.Xml());
  if (const auto message = header.GetAttribute("Mensaje")) log_.Log3(kContext, "Mensaje", *message);
  // Without a CodEstatus attribute the status stays -9, even though the package text is still
  // returned.
  if (const auto code = header.GetAttribute("CodEstatus")) {
    log_.Log3(kContext, "CodEstatus", *code);
    status_ = LeadingInteger(*code);
    LogExitCode(log_, kContext, MessageTable::Descarga, status_);
  }
  return paquete.Text();
}

std::int32_t MasivaDescarga(MasivaSession& session, const std::string& usuario, const std::string& cerPath,
                            const std::string& keyPath, const std::string& password, const std::string& idPaquete,
                            const std::string& zipFile, const std::string& mode) {
  Logger& log = session.log;
  DriverCredentials credentials;
  if (const std::int32_t code =
          MasivaDriverOpening(session, kDriver, {kDriver, usuario, cerPath, keyPath, kMasked, idPaquete, zipFile, mode},
                              cerPath, keyPath, password, credentials))
    return code;
  log.Log2(kDriver, "Sat.Token.Success");
  Descarga& request = session.descarga;
  request.BuildRequest(credentials.cert.get(), credentials.key.get(), credentials.info.Rfc.Text(), idPaquete);
  const std::string package = request.Send(credentials.authorization);
  if (package.empty()) {
    log.Log2(kDriver, "Stream.Empty");
    // The SAT's status is reported when it is nonzero; otherwise the result is -9. A reply with
    // CodEstatus 0 but no package therefore still fails.
    return request.Status() != 0 ? request.Status() : kNoPackage;
  }
  std::string saveLog;
  switch (SaveStream(package, zipFile, saveLog)) {
    case SaveStreamResult::CannotCreate:
      log.Log4(kDriver, "Stream.Save", "Failed", saveLog);
      return kPackageNotSaved;
    case SaveStreamResult::InvalidStream:
      log.Log2(kDriver, "Stream.Invalid");
      return kPackageInvalid;
    case SaveStreamResult::Saved:
      break;
  }
  log.Log2(kDriver, "Success");
  std::int32_t count = 0;
  // The counting call's own result is ignored. Success was already decided, and the count only
  // feeds the log line.
  CountZipEntries(zipFile, count);
  log.Log3(kDriver, "zipFilesCount.Success", FormatNumber(count, "%i") + " files");
  return 0;
}

}  // namespace flnx::masiva
