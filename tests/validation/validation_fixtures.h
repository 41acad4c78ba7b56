// Helpers of the validation, cadena and seal tests: documents made directly over the DOM (the SAT's
// samples or hand-made XML inside a TemplateRoot), the SAT test CSD loaded into a document, and
// the outside oracles (xsltproc with the SAT's XSLT, xmllint with the SAT's XSDs, openssl).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "document/timbrado_base.h"
#include "foundation/dom_helpers.h"
#include "platform/xml/document.h"
#include "stamping/certificate.h"
#include "stamping/private_key.h"
#include "support/test_support.h"

namespace flnx::test {

inline const std::string kSatPassword = "12345678a";
inline const std::string kSatNoCertificado = "30001000000500003416";
inline std::string SatCer() { return SatDir() + "/csd/EKU9003173C9-2023/EKU9003173C9.cer"; }
inline std::string SatKey() { return SatDir() + "/csd/EKU9003173C9-2023/EKU9003173C9.key"; }

inline std::string CatalogEnv() { return "XML_CATALOG_FILES=" + ShellQuote(SatDir() + "/catalog.xml") + " "; }

inline std::string CadenaXslt(int kind) {
  return SatDir() + (kind == 1 ? "/www.sat.gob.mx/sitio_internet/cfd/4/cadenaoriginal_4_0/cadenaoriginal_4_0.xslt"
                               : "/www.sat.gob.mx/esquemas/retencionpago/2/retenciones.xslt");
}

// The cadena the SAT's own stylesheet gives for the file.
inline std::string Xsltproc(int kind, const std::string& xmlPath) {
  const CommandResult r =
      Run(CatalogEnv() + "xsltproc --nonet " + ShellQuote(CadenaXslt(kind)) + " " + ShellQuote(xmlPath) + " 2>/dev/null");
  EXPECT_EQ(r.exitCode, 0) << xmlPath;
  return r.out;
}

inline std::vector<std::string> Samples(const std::string& folder) {
  std::vector<std::string> paths;
  for (const auto& e : std::filesystem::directory_iterator(SatDir() + "/samples/" + folder)) {
    const std::string p = e.path().string();
    if (p.size() > 4 && p.compare(p.size() - 4, 4, ".xml") == 0) paths.push_back(p);
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The .xml files under `dir`, sorted; with `onlyDataFolders`, only those inside a "data" folder.
inline std::vector<std::string> XmlFilesUnder(const std::string& dir, bool onlyDataFolders) {
  std::vector<std::string> out;
  if (!std::filesystem::is_directory(dir)) return out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string p = e.path().string();
    if (!e.is_regular_file() || e.path().extension() != ".xml") continue;
    if (onlyDataFolders && p.find("/data/") == std::string::npos) continue;
    out.push_back(p);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Every document the tests can reach, read where it is: the SAT's samples, the tests' own data
// folders and the peers' samples (some of them broken on purpose).
inline std::vector<std::string> KeptDocuments() {
  std::vector<std::string> files = XmlFilesUnder(SatDir() + "/samples", false);
  for (const std::string& f : XmlFilesUnder(TestsDir(), true)) files.push_back(f);
  for (const std::string& f : XmlFilesUnder(SatDir() + "/../peer-samples", false)) files.push_back(f);
  return files;
}

inline std::string BaseName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The document element of a file, as markup without declaration.
inline std::string RootXmlOfFile(const std::string& path) {
  xml::Document d;
  EXPECT_TRUE(d.LoadBytes(ReadBytes(path))) << path;
  return d.DocumentElement().Xml();
}

inline std::string Sha256Hex(const std::string& path) {
  const CommandResult r = Run("sha256sum " + ShellQuote(path));
  return r.out.substr(0, 64);
}

inline std::string Hex(const void* data, std::size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    const auto b = static_cast<const unsigned char*>(data)[i];
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// The SAT's test CSD, as a stamping run leaves it in a document head before sealing.
inline void LoadSatCsdInto(timbrado::TimbradoBase& head) {
  X509Ptr cert;
  CsdInfo info;
  std::int32_t status = 0;
  std::string message, log;
  ASSERT_EQ(ReadCsdCertificate(SatCer(), cert, info, status, message, false, {}, {}, log), 0) << message;
  EvpPkeyPtr key;
  ASSERT_EQ(ReadKeyFile(SatKey(), kSatPassword, key, status, message, log), 0) << message;
  head.Csd.NoCertificado = info.NoCertificado;
  head.Csd.Certificado = info.Certificado;
  head.Certificate.reset(cert.release(), X509_free);
  head.PrivateKey.reset(key.release(), EVP_PKEY_free);
}

// A document head holding `rootXml` under its TemplateRoot, as a builder or the whole-document
// replacement leaves it. Kind 1 is CFDI 4.0, kind 2 Retenciones 2.0.
struct TestDocument : timbrado::TimbradoBase {
  explicit TestDocument(int kind, const std::string& rootXml, const std::string& logPath = "") {
    Construct(2, kind == 1 ? "4.0" : "2.0", logPath, kind);
    Dom = std::make_unique<xml::Document>();
    EXPECT_TRUE(Dom->LoadXml("<TemplateRoot>" + rootXml + "</TemplateRoot>")) << Dom->LastParseError().reason;
  }
  ~TestDocument() { Free(); }

  xml::Node Root() const { return FindElementByName(RootName, Dom.get()); }
  xml::Node CopyRoot() const { return ValidatedCopy ? ValidatedCopy->DocumentElement() : xml::Node(); }
  std::string LogText() const { return Log.GetLogText(); }

  void LoadSatCsd() { LoadSatCsdInto(*this); }
};

// The schema rows of the resource table of one validation set (with the TimbreFiscalDigital):
// namespace and path under the SAT's folder.
inline std::vector<std::pair<std::string, std::string>> ManifestSchemas(int kind) {
  std::ifstream manifest(SourceDir() + "/resources/manifest.tsv");
  const std::string family = kind == 1 ? "cfdi" : "retenciones";
  std::vector<std::pair<std::string, std::string>> rows;
  for (std::string line; std::getline(manifest, line);) {
    std::vector<std::string> f;
    std::stringstream s(line);
    for (std::string field; std::getline(s, field, '\t');) f.push_back(field);
    if (f.size() >= 6 && f[1] == "schema" && (f[2] == family || f[2] == "tfd")) rows.emplace_back(f[3], f[5]);
  }
  return rows;
}

// The SAT's schemas of one kind in one schema, for xmllint: each imported by its published
// address, which the catalog maps to the local copy.
inline std::string WriteXmllintSchema(int kind, const std::string& dir) {
  std::string imports;
  for (const auto& [ns, path] : ManifestSchemas(kind))
    imports += "<xs:import namespace=\"" + ns + "\" schemaLocation=\"http://" + path + "\"/>";
  const std::string path = dir + (kind == 1 ? "/all-cfdi.xsd" : "/all-retenciones.xsd");
  WriteBytes(path, "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">" + imports + "</xs:schema>");
  return path;
}

// xmllint's verdict on each file, in one run: true for "validates".
inline std::vector<bool> XmllintVerdicts(int kind, const std::string& dir, const std::vector<std::string>& files) {
  std::string command = CatalogEnv() + "xmllint --nonet --noout --schema " + ShellQuote(WriteXmllintSchema(kind, dir));
  for (const std::string& f : files) command += " " + ShellQuote(f);
  const CommandResult r = Run(command + " 2>&1");
  std::vector<bool> verdicts;
  for (const std::string& f : files) {
    const bool valid = r.out.find(f + " validates") != std::string::npos;
    const bool invalid = r.out.find(f + " fails to validate") != std::string::npos;
    EXPECT_NE(valid, invalid) << "xmllint said neither or both for " << f << ":\n" << r.out;
    verdicts.push_back(valid);
  }
  return verdicts;
}

// Whether the base64 seal verifies as RSA/SHA-256 over the file's bytes with the SAT test
// certificate's public key.
inline bool OpensslVerifies(const std::string& sealBase64, const std::string& dataPath, const std::string& dir) {
  const std::string pub = dir + "/sat-pub.pem";
  if (!PathExists(pub))
    Run("openssl x509 -inform DER -in " + ShellQuote(SatCer()) + " -pubkey -noout > " + ShellQuote(pub));
  WriteBytes(dir + "/seal.b64", sealBase64 + "\n");
  Run("openssl base64 -d -A -in " + ShellQuote(dir + "/seal.b64") + " -out " + ShellQuote(dir + "/seal.bin"));
  const CommandResult r = Run("openssl dgst -sha256 -verify " + ShellQuote(pub) + " -signature " +
                              ShellQuote(dir + "/seal.bin") + " " + ShellQuote(dataPath) + " 2>&1");
  return r.exitCode == 0 && r.out.find("Verified OK") != std::string::npos;
}

// Lines of a text split at "\n".
inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

inline bool HasLine(const std::string& log, const std::string& line) {
  const auto lines = SplitLines(log);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace flnx::test
