// What the withholding complement tests share: a withholding document made and filled through the
// exports, the exports called from argument lists, the document saved by FLNX_SaveCadena, and the
// SAT's oracles (xmllint with retencionpagov2.xsd and a complement's schema, xsltproc with
// retenciones.xslt), every SAT location resolved offline through the catalogue.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "document/document_registry.h"
#include "document/timbrado_base.h"
#include "flnx/document.h"
#include "flnx/retenciones.h"
#include "flnx/stamping.h"
#include "foundation/dom_helpers.h"
#include "platform/text.h"
#include "support/test_support.h"

namespace flnx::test {

using Args = std::vector<std::string>;

// Calls a narrow withholding export with the handle and the arguments (UTF-8 here, Windows-1252
// there), whatever its arity.
template <class... C>
void Invoke(void (*f)(FLNX_HANDLE, C...), FLNX_HANDLE h, const Args& a) {
  ASSERT_EQ(sizeof...(C), a.size());
  std::vector<std::string> ansi;
  for (const std::string& s : a) ansi.push_back(Utf8ToAnsi(s));
  [&]<std::size_t... I>(std::index_sequence<I...>) { f(h, ansi[I].c_str()...); }(std::index_sequence_for<C...>{});
}
template <auto F>
void Via(FLNX_HANDLE h, const Args& a) {
  Invoke(F, h, a);
}
using Export = void (*)(FLNX_HANDLE, const Args&);
// One builder call: the export and its arguments.
struct Step {
  Export call;
  Args args;
};

// A withholding document handle released at the end of the scope.
class RetDoc {
 public:
  explicit RetDoc(const std::string& log = "", const std::string& version = "2.0")
      : h_(FLNXRET_NewWithLog(version.c_str(), Utf8ToAnsi(log).c_str())) {}
  ~RetDoc() { FLNXRET_Free(h_); }
  RetDoc(const RetDoc&) = delete;
  RetDoc& operator=(const RetDoc&) = delete;
  operator FLNX_HANDLE() const { return h_; }  // NOLINT: a handle where the exports want one
  timbrado::TimbradoBase& Head() const { return *timbrado::FindDocument(h_); }
  void Run(const std::vector<Step>& steps) const {
    for (const Step& s : steps) s.call(h_, s.args);
  }

 private:
  FLNX_HANDLE h_;
};

// The body every test document carries: issuer (the SAT's test taxpayer), a foreign recipient,
// period, totals and one withheld tax.
inline void FillBody(FLNX_HANDLE h, const std::string& rfc = "EKU9003173C9",
                     const std::string& fecha = "2024-05-20T10:11:12") {
  FLNXRET_SetRetencionesInfo(h, "F1", fecha.c_str(), "91778", "14", "Dividendos");
  FLNXRET_SetRetencionesEmisor(h, rfc.c_str(), "ESCUELA KEMPER URGATE", "601");
  FLNXRET_SetRetencionesReceptor(h, "Extranjero", "", "", "", "", "998877665544332211", "WORLD WIDE COMPANY INC");
  FLNXRET_SetRetencionesPeriodo(h, "05", "05", "2024");
  FLNXRET_SetRetencionesTotales(h, "1000.00", "0", "1000.00", "100.00", "", "");
  FLNXRET_AddRetencionesTotalesImpRetenidos(h, "1000.00", "001", "100.00", "01");
}

inline std::string Catalog() { return "XML_CATALOG_FILES=" + ShellQuote(SatDir() + "/catalog.xml") + " "; }

// The SAT address of a file under www.sat.gob.mx.
inline std::string SatUrl(const std::string& path) { return "http://www.sat.gob.mx" + path; }

// A schema importing Retenciones 2.0 and the given complements (namespace path, schema path).
inline std::string BundleSchema(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& imports) {
  std::string text = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:flnx:test">)"
                     R"(<xs:import namespace="http://www.sat.gob.mx/esquemas/retencionpago/2" )"
                     R"(schemaLocation="http://www.sat.gob.mx/esquemas/retencionpago/2/retencionpagov2.xsd"/>)";
  for (const auto& [ns, xsd] : imports)
    text += "<xs:import namespace=\"" + SatUrl(ns) + "\" schemaLocation=\"" + SatUrl(xsd) + "\"/>";
  text += "</xs:schema>";
  const std::string path = dir / "bundle.xsd";
  WriteBytes(path, text);
  return path;
}

inline CommandResult Xmllint(const std::string& schema, const std::string& file) {
  return Run(Catalog() + "xmllint --nonet --noout --schema " + ShellQuote(schema) + " " + ShellQuote(file) + " 2>&1");
}

// The cadena original of a saved withholding document, by the SAT's stylesheet.
inline std::string SatCadena(const std::string& file) {
  const CommandResult r =
      Run(Catalog() + "xsltproc --nonet " +
              ShellQuote(SatDir() + "/www.sat.gob.mx/esquemas/retencionpago/2/retenciones.xslt") + " " +
              ShellQuote(file) + " 2>/dev/null");
  EXPECT_EQ(r.exitCode, 0) << file;
  return r.out;
}

// The SAT's test CSD's number and certificate, which FLNX_SaveCadena writes into the document.
inline const std::string& TestCertificateNumber() {
  static const std::string number = "30001000000500003416";
  return number;
}
inline const std::string& TestCertificateBase64() {
  static const std::string text =
      Run("openssl base64 -A -in " + ShellQuote(SatDir() + "/csd/EKU9003173C9-2023/EKU9003173C9.cer")).out;
  return text;
}

// Saves the document as FLNX_SaveCadena does (validation, cadena) into `path`.
inline void SaveCadena(FLNX_HANDLE h, const std::string& path) {
  FLNX_SaveCadena(h, path.c_str(), TestCertificateNumber().c_str(), TestCertificateBase64().c_str());
}

// The canonical form of the document's retenciones:Complemento, cut from the C14N of the file.
inline std::string CanonicalComplemento(const std::string& file) {
  const std::string c14n = Run("xmllint --nonet --c14n " + ShellQuote(file)).out;
  const std::size_t begin = c14n.find("<retenciones:Complemento");
  const std::string close = "</retenciones:Complemento>";
  const std::size_t end = c14n.find(close);
  if (begin == std::string::npos || end == std::string::npos) return {};
  return c14n.substr(begin, end + close.size() - begin);
}

}  // namespace flnx::test
