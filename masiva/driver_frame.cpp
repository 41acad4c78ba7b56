/*
 * Holds the steps the bulk-download drivers share. MasivaDriverOpening writes the banner and the
 * argument trace and registers the crypto algorithms. It then reads the certificate and key and
 * authenticates through the session's Authentication request, leaving the token in
 * DriverCredentials. After a successful call, SaveMasivaResultFile picks the file form from the
 * path and writes the pairs, ending with the FUNCTIONCALL line.
 */
#include "masiva/driver_frame.h"

#include "document/processing_state.h"
#include "foundation/build_identity.h"
#include "foundation/logger.h"
#include "foundation/text_ops.h"
#include "foundation/time_stamp.h"
#include "masiva/session.h"
#include "stamping/certificate.h"
#include "stamping/private_key.h"

namespace flnx::masiva {

void WriteDriverBanner(MasivaSession& session) {
  session.log.Write(SessionBanner());
  session.log.Write("FechaHora: " + NowLocalIso() + "\n");
}

void WriteDriverProtocol(MasivaSession& session, std::string_view driver) {
  session.log.Log3(driver, "Protocol", "HTTPS");
  // Runs before any certificate or key is read, since MasivaDriverOpening calls
  // OpenDriverCredentials right after this.
  EnsureCryptoInitialized();
}

std::int32_t OpenDriverCredentials(MasivaSession& session, std::string_view driver, std::string_view cerPath,
                                   std::string_view keyPath, std::string_view password, DriverCredentials& out) {
  std::int32_t status = 0;
  std::string message, readerLog;
  // The certificate is read with the RFC and date checks off. status and readerLog are discarded,
  // and only message reaches the log.
  if (Failed(ReadCsdCertificate(cerPath, out.cert, out.info, status, message, false, {}, {}, readerLog))) {
    session.log.Log4(driver, "CSD.Read", "Failed", message);
    return kCertificateFailed;
  }
  if (Failed(ReadKeyFile(keyPath, password, out.key, status, message, readerLog))) {
    session.log.Log4(driver, "KEY.Read", "Failed", message);
    return kKeyFailed;
  }
  session.authentication.BuildRequest(out.cert.get(), out.key.get());
  // Autentica is sent with no authorization, because this request is what yields it. An empty
  // answer becomes -6.
  out.authorization = session.authentication.Send({});
  return out.authorization.empty() ? kNoToken : 0;
}

std::int32_t MasivaDriverOpening(MasivaSession& session, std::string_view driver,
                                 std::initializer_list<std::string_view> trace, std::string_view cerPath,
                                 std::string_view keyPath, std::string_view password, DriverCredentials& out) {
  WriteDriverBanner(session);
  session.log.Log(trace);
  WriteDriverProtocol(session, driver);
  const std::int32_t code = OpenDriverCredentials(session, driver, cerPath, keyPath, password, out);
  if (code == kNoToken) session.log.Log2(driver, "Auth.Empty");
  return code;
}

ResultForm ChooseResultForm(MasivaSession& session, std::string_view driver, std::string_view path) {
  std::size_t characters = 0;
  // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx). For example, "ñini" is 5
  // bytes but 4 characters, so it is skipped.
  for (const char c : path) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  if (characters <= 4) {
    session.log.Log2(driver, "ResultFile.Skip");
    return ResultForm::Skip;
  }
  // The extension test ignores case, so ".INI" also selects the INI form.
  const bool ini = EndsWithNoCase(path, ".ini");
  session.log.Log2(driver, ini ? "ResultFile.INI" : "ResultFile.SimplePairs");
  return ini ? ResultForm::Ini : ResultForm::Pairs;
}

std::string MasivaResultFileText(ResultForm form, const ResultPairs& pairs, std::string_view functionName) {
  std::string text;
  const auto line = [&](std::string_view key, std::string_view value, std::string_view iniSeparator) {
    if (form == ResultForm::Ini) {
      text.append(key).append(iniSeparator);
    } else {
      std::string column = std::string(key) + ":";
      // In the pairs form, "key:" is padded to 15 columns and longer keys are not cut. A key such
      // as "IdSolicitud" becomes "IdSolicitud:" (12 characters) plus 3 spaces.
      if (column.size() < 15) column.resize(15, ' ');
      text += column;
    }
    text.append(value).append("\n");
  };
  if (form == ResultForm::Ini) text += "[FLNX]\n";
  for (const auto& [key, value] : pairs) line(key, value, " = ");
  // FUNCTIONCALL is always the last line; in the INI form its separator has two spaces after '='.
  line("FUNCTIONCALL", functionName, " =  ");
  return text;
}

std::int32_t WriteMasivaResultFile(MasivaSession& session, std::string_view driver, std::string_view path,
                                   ResultForm form, const ResultPairs& pairs, std::string_view functionName) {
  if (Failed(WriteTextToFile(path, MasivaResultFileText(form, pairs, functionName)))) {
    session.log.Log3(driver, "File.Result.Save.Failed. Invalid Path or Permissions", path);
    return kResultFileFailed;
  }
  session.log.Log2(driver, "File.Result.Saved");
  return 0;
}

std::int32_t SaveMasivaResultFile(MasivaSession& session, std::string_view driver, std::string_view path,
                                  const ResultPairs& pairs, std::string_view functionName) {
  const ResultForm form = ChooseResultForm(session, driver, path);
  // Skip counts as success: nothing is written and 0 is returned.
  if (form == ResultForm::Skip) return 0;
  return WriteMasivaResultFile(session, driver, path, form, pairs, functionName);
}

}  // namespace flnx::masiva
