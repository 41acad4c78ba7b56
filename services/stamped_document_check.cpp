/*
 * Validates a stamped CFDI 4.0, given as a file or as text, and returns 0 or a negative code from
 * the first check that fails. Check::Run loads the document and requires the 4.0 root and the
 * stamp's attributes. It then rebuilds the issuer's cadena and verifies the Sello with the
 * certificate the document carries. When asked, it also verifies the stamp's SelloSAT against a
 * certificate file and queries the document's status with ConsultaEstadoCFDI. `state` records the
 * passed checks: 1 for the issuer seal, plus 2 for the stamp seal, plus 4 for a valid status.
 */
#include "services/stamped_document_check.h"

#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>

#include "foundation/base64.h"
#include "foundation/dom_helpers.h"
#include "foundation/file_helpers.h"
#include "foundation/logger.h"
#include "foundation/resource_loader.h"
#include "foundation/text_ops.h"
#include "platform/xml/document.h"
#include "platform/xml/stylesheet.h"
#include "services/pac_call_frame.h"
#include "services/seal_verification.h"
#include "services/static_operations.h"
#include "services/status_services.h"
#include "stamping/certificate.h"
#include "stamping/compiled_cadena.h"

namespace flnx::misc {
namespace {

constexpr std::string_view kCfdi40Namespace = "http://www.sat.gob.mx/cfd/4";
constexpr std::uint16_t kCfdi40CadenaResource = 1025;

// Binary mode hands the bytes to the parser as stored. A stream that opens but fails mid-read
// returns false.
bool ReadWholeFile(std::string_view path, std::string& bytes) {
  std::ifstream in{std::string(path), std::ios::binary};
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Holds only the session reference; each instance serves a single Run.
class Check {
 public:
  explicit Check(StaticOperations& s) : s_(s) {}

  std::int32_t Run(std::string_view xml, std::string_view pacCertificatePath, bool consultSat);

 private:
  // A LogLine of "FLNX", the operation's name and the fields.
  template <class... F>
  void Line(F&&... fields) {
    // Each line starts with "FLNX" and the current operation name, which Run sets before its first
    // line.
    s_.Log.Log({"FLNX", s_.OperationName, std::string_view(fields)...});
  }
  template <class... F>
  void DebugLine(F&&... fields) {
    // Unlike Line, debug lines carry their own leading fields.
    s_.Log.LogDebug({std::string_view(fields)...});
  }
  void LogSealBytes(std::string_view what, const Bytes& bytes) {
    // The byte count is always logged; the hex dump is written only in debug mode.
    Line(what, FormatNumber(std::int32_t(bytes.size()), "%i"));
    if (s_.Log.IsDebug()) {
      std::string dump;
      HexDumpVector(bytes, dump);
      s_.Log.WriteDebug(dump + "\n");
    }
  }
  // The capitalised attribute, or its lower-case twin when the capitalised one is absent.
  static std::string RootValue(xml::Node root, std::string_view name, std::string_view fallback) {
    // If only "version" is present, it is read; when both spellings are present, the capitalised
    // one wins.
    return GetAttributeValue(root, HasAttribute(root, name) ? name : fallback);
  }
  bool VerifyIssuerSeal(std::string_view cadena, const X509* cert, std::string_view noCertificado, std::string_view rfc,
                        const Bytes& seal);
  bool VerifyStampSeal(std::string_view cadena, std::string_view certificatePath, std::string_view noCertificadoSat,
                       const Bytes& seal);

  StaticOperations& s_;
};

// Checks run cheapest first: serial, then RFC, then the signature. An empty rfc skips the RFC
// comparison.
bool Check::VerifyIssuerSeal(std::string_view cadena, const X509* cert, std::string_view noCertificado,
                             std::string_view rfc, const Bytes& seal) {
  const std::string serial = CertificateSerialText(cert);
  if (serial != noCertificado) {
    Line("VerifySignature", "Certificate.NoCertificado.Mismatch", serial);
    return false;
  }
  const std::string certificateRfc = CertificateRfc(cert);
  if (!rfc.empty() && certificateRfc != rfc) {
    Line("VerifySignature", "Certificate.RFC.Mismatch", certificateRfc);
    return false;
  }
  return VerifySha256Signature(cert, cadena, seal);
}

bool Check::VerifyStampSeal(std::string_view cadena, std::string_view certificatePath,
                            std::string_view noCertificadoSat, const Bytes& seal) {
  X509Ptr cert;
  CsdInfo info;
  std::int32_t status = 0;
  std::string message, readerLog;
  // The certificate is loaded from the file path; the reader's status and message go into the
  // failure line.
  if (Failed(ReadCsdCertificate(certificatePath, cert, info, status, message, false, {}, {}, readerLog))) {
    Line("VerifySignature", "Certificate", "Failed.ExitCode: " + FormatNumber(status, "%i"), message);
    return false;
  }
  // The SAT signs stamps with its own certificates: the stamp names the one by its number.
  if (info.NoCertificado != noCertificadoSat) {
    Line("VerifySignature", "Certificate.NoCertificadoSAT.Mismatch", info.NoCertificado.Text());
    return false;
  }
  return VerifySha256Signature(cert.get(), cadena, seal);
}

std::int32_t Check::Run(std::string_view xml, std::string_view pacCertificatePath, bool consultSat) {
  s_.OperationName = "ValidaCFDITimbrado";
  // Logs the inputs: the xml argument, the certificate path, and 1 or 0 for the status query.
  Line(xml, pacCertificatePath, consultSat ? "1" : "0");

  std::string content;
  // fromFile is true only when ReadFileOrRaw succeeded, and only then is `xml` reopened as a path
  // below.
  const bool fromFile = !Failed(ReadFileOrRaw(xml, content, s_.Log));
  xml::Document document;
  Line("XML.DOM|Create.Passed");
  // A file is parsed from its bytes: the text read above keeps Latin-1 letters only, and any other
  // character would change the cadena and fail a valid seal.
  std::string bytes;
  // If the binary reread fails, the text from ReadFileOrRaw is parsed instead.
  const bool loaded = fromFile && ReadWholeFile(xml, bytes) ? document.LoadBytes(bytes) : document.LoadXml(content);
  if (!loaded) {
    Line("XML.Error", "Invalid.UnableToLoad", content);
    return -3;
  }
  const xml::Node root = document.DocumentElement();
  const std::string prefix = root.Prefix(), local = root.LocalName(), uri = root.NamespaceUri();
  // The prefix is free: any prefix bound to the CFDI 4.0 namespace passes, as long as the local
  // name is Comprobante.
  if (uri != kCfdi40Namespace || local != "Comprobante") {
    Line("XML.Content.Error", "Not.CFDI.Or.Retencion", prefix, local, uri);
    return -4;
  }
  Line("XML.Valid", prefix, local, uri);

  std::shared_ptr<const xml::Stylesheet> stylesheet;
  // The stylesheet is the fallback for the cadena and the source of its error text. Failing to
  // load it ends with -10 before any content is checked.
  if (!LoadXsltResource(kCfdi40CadenaResource, stylesheet, s_.Log) || !stylesheet) {
    s_.Log.Log3("Transformation", "401", "Process.Failed");
    s_.OnError(-2, "Unable to load transform");
    return -10;
  }

  // Emisor and Receptor are sought under the root's own prefix: prefix cfdi gives "cfdi:Emisor",
  // and no prefix gives "Emisor". The stamp is always sought as tfd:TimbreFiscalDigital.
  const auto qualified = [&](std::string_view name) {
    return prefix.empty() ? std::string(name) : prefix + ":" + std::string(name);
  };
  const xml::Node emisor = FindElementByName(qualified("Emisor"), &document);
  const xml::Node receptor = FindElementByName(qualified("Receptor"), &document);
  const xml::Node tfd = FindElementByName("tfd:TimbreFiscalDigital", &document);
  const std::string version = RootValue(root, "Version", "version");
  const std::string noCertificado = RootValue(root, "NoCertificado", "noCertificado");
  const std::string certificado = RootValue(root, "Certificado", "certificado");
  const std::string sello = RootValue(root, "Sello", "sello");

  // Codes by kind: -5 content, -13 missing parties, -14 stamp version, -16 seal mismatch, -11
  // issuer seal, -21 stamp seal, -25 and -26 status.
  if (version != "4.0") {
    Line("XML.Content.Error", "v" + version, "Unsupported");
    return -5;
  }
  if (sello.empty() || noCertificado.empty() || certificado.empty()) {
    Line("XML.Content.Error", "Certificate.Or.Sello.Empty");
    return -5;
  }
  if (!emisor || !HasAttribute(emisor, "Rfc")) {
    Line("XML.Content.Error", "Emisor.NotFound", "RFC.Empty");
    return -13;
  }
  if (!receptor) {
    Line("XML.Content.Error", "Receptor.NotFound");
    return -13;
  }
  // More than one stamp is refused rather than picking one of them.
  if (CountElements("tfd:TimbreFiscalDigital", &document) > 1) {
    Line("XML.Content.Error", "TFD.Multiple");
    return -5;
  }
  static constexpr std::string_view kRequired[] = {"UUID",     "Version",          "FechaTimbrado", "RfcProvCertif",
                                                   "SelloCFD", "NoCertificadoSAT", "SelloSAT"};
  bool complete = bool(tfd);
  // The short-circuit keeps HasAttribute from running on a missing stamp. Leyenda is not required.
  for (std::string_view name : kRequired) complete = complete && HasAttribute(tfd, name);
  if (!complete) {
    Line("XML.Content.Error", "CFDI.SinTimbre", "TFD.RequiredAttribute.Empty");
    return -5;
  }
  const std::string uuid = GetAttributeValue(tfd, "UUID");
  const std::string tfdVersion = GetAttributeValue(tfd, "Version");
  const std::string fecha = GetAttributeValue(tfd, "FechaTimbrado");
  const std::string noCertificadoSat = GetAttributeValue(tfd, "NoCertificadoSAT");
  const std::string selloSat = GetAttributeValue(tfd, "SelloSAT");
  const std::string selloCfd = GetAttributeValue(tfd, "SelloCFD");
  const std::string rfcProvCertif = GetAttributeValue(tfd, "RfcProvCertif");
  const std::string leyenda = GetAttributeValue(tfd, "Leyenda");
  if (tfdVersion != "1.1") {
    Line("XML.TFD.Error", "TFD v" + tfdVersion, "Unsupported");
    return -14;
  }
  Line("XML.CFD", "Version", version);
  Line("XML.CFD", "CertificateNo", noCertificado);
  // References bind to the strings above, so the table copies no values.
  const std::pair<std::string_view, const std::string&> stampValues[] = {{"Version", tfdVersion},
                                                                         {"FechaTimbrado", fecha},
                                                                         {"UUID", uuid},
                                                                         {"NoCertificadoSAT", noCertificadoSat},
                                                                         {"SelloSAT", selloSat},
                                                                         {"SelloCFD", selloCfd},
                                                                         {"RfcProvCertif", rfcProvCertif},
                                                                         {"Leyenda", leyenda}};
  for (const auto& [name, value] : stampValues) Line("XML.TFD", name, value);
  DebugLine("FLNX", s_.OperationName, "XML.Content", "Certificate.B64", certificado);
  // SelloCFD must match the document's Sello exactly, as text, before any decoding.
  if (selloCfd != sello) {
    Line("XML.TFD.Error", "SelloCFD.Missmatch");
    return -16;
  }

  // Text that is not base64, or bytes that are not one DER certificate, end the check with -5.
  const std::optional<Bytes> der = Base64Decode(certificado);
  const X509Ptr certificate = der ? CertificateFromDer(*der) : nullptr;
  if (!certificate) {
    Line("XML.Content.Certificate.Invalid");
    return -5;
  }

  std::string error;
  // The translated stylesheet writes the same text without libxslt, whose every run makes and
  // frees dictionaries under libxml2's one process-wide lock; libxslt runs only to say why a
  // document has no cadena.
  std::optional<std::string> cadena = timbrado::CompiledCadena(timbrado::cadena::kCfdi40Cadena, document);
  // The error text is filled only by this libxslt run.
  if (!cadena) cadena = stylesheet->TransformToText(document, &error);
  // An empty cadena fails the same way as a missing one.
  if (!cadena || cadena->empty()) {
    if (!error.empty()) Line("Transformation", "Error", error);
    s_.OnError(-2, "Unable to transform xml");
    return -10;
  }
  DebugLine("FLNX", "Transformation", "CFD.Cadena.Calculated", *cadena);
  DebugLine("FLNX", s_.OperationName, "CFD.SelloBase64", sello);
  // Base64 that does not decode becomes an empty seal, which then fails verification instead of
  // ending the check here.
  const Bytes seal = Base64Decode(sello).value_or(Bytes());
  LogSealBytes("XML.CFD.Sello.Bytes.Length", seal);
  if (!VerifyIssuerSeal(*cadena, certificate.get(), noCertificado, GetAttributeValue(emisor, "Rfc"), seal)) {
    Line("XML.Sello", "Invalid");
    return -11;
  }
  Line("CFD.Sello", "Valid");

  // With neither optional check asked for, the result is 0 with state 1.
  if (pacCertificatePath.empty() && !consultSat) {
    Line("csdPAC.Empty", "DissmissValidation");
    Line("IntermediateState", "1");
    Line("ExitCode", "0");
    return 0;
  }
  std::int32_t state = 1;
  if (!pacCertificatePath.empty()) {
    // Example without Leyenda: Version 1.1, UUID u, FechaTimbrado f, RfcProvCertif r, SelloCFD s
    // and NoCertificadoSAT n give "||1.1|u|f|r|s|n||"; a Leyenda l goes between r and s.
    std::string tfdCadena = "||" + tfdVersion + "|" + uuid + "|" + fecha + "|" + rfcProvCertif + "|";
    if (!leyenda.empty()) tfdCadena += leyenda + "|";
    tfdCadena += selloCfd + "|" + noCertificadoSat + "||";
    DebugLine("FLNX", "Transformation", "TFD.Cadena.Calculated", tfdCadena);
    DebugLine("FLNX", s_.OperationName, "TFD.SelloBase64", selloSat);
    const Bytes stampSeal = Base64Decode(selloSat).value_or(Bytes());
    LogSealBytes("TFD.Sello.Bytes.Length", stampSeal);
    if (!VerifyStampSeal(tfdCadena, pacCertificatePath, noCertificadoSat, stampSeal)) {
      Line("TFD.Sello", "Invalid");
      return -21;
    }
    Line("TFD.Sello", "Valid");
    // 3 marks both seals as verified.
    state = 3;
  }

  std::int32_t result = 0;
  if (consultSat) {
    // Total and the receiver's Rfc are required only for the status query.
    if (!HasAttribute(root, "Total")) {
      Line("XML.Content.Error|Total.Empty");
      return -5;
    }
    if (!HasAttribute(receptor, "Rfc")) {
      Line("XML.Content.Error|Receptor.Rfc.Empty");
      return -5;
    }
    const std::string total = GetAttributeValue(root, "Total");
    Line("XML.Content", "Total", total);
    const std::int32_t r =
        ConsultaEstadoCFDI(s_, GetAttributeValue(emisor, "Rfc"), GetAttributeValue(receptor, "Rfc"), total, uuid);
    // A 0 adds 4 to state: 5 with only the query, 7 with both checks. -1 and -2 return their own
    // codes. Any other answer continues with kRegistryUnavailable as the result and state
    // unchanged.
    switch (r) {
      case 0:
        Line("ConsultaEstadoCFDI", "Process.OK", "CFDI encontrado en registros del SAT con estatus VIGENTE");
        state += 4;
        break;
      case -1:
        Line("ConsultaEstadoCFDI", "Process.OK", "CFDI no encontrado en registros del SAT");
        return -25;
      case -2:
        Line("ConsultaEstadoCFDI", "Process.OK", "CFDI encontrado en registros del SAT con estatus CANCELADO");
        return -26;
      default:
        // Asked for and not answered: not the "every check passed" of a 0.
        Line("ConsultaEstadoCFDI", r == 1 ? "Unavailable1" : "Unavailable2");
        result = kRegistryUnavailable;
    }
  }
  Line("IntermediateState", FormatNumber(state, "%i"));
  Line("ExitCode", FormatNumber(result, "%i"));
  return result;
}

}  // namespace

std::int32_t ValidaCFDITimbrado(StaticOperations& session, std::string_view xml, std::string_view pacCertificatePath,
                                bool consultSat) {
  try {
    // An exception from any step becomes -1 with an error line; the Check exists only for this
    // call.
    return Check(session).Run(xml, pacCertificatePath, consultSat);
  } catch (const std::exception& e) {
    session.Log.Log4("FLNX", session.OperationName, "Error", e.what());
    return -1;
  }
}

std::int32_t PacValidaCFDITimbrado(std::int32_t brandCode, bool useHttps, std::string_view xml,
                                   std::string_view logFile, std::string_view pacCertificatePath,
                                   std::int32_t consultSat) {
  // Any nonzero consultSat asks for the status query. No mode is passed, so PacSession's default
  // mode applies.
  return RunOneShot(PacSession(brandCode, logFile, useHttps), [&](StaticOperations& s) {
    return ValidaCFDITimbrado(s, xml, pacCertificatePath, consultSat != 0);
  });
}

}  // namespace flnx::misc
