// The embedded schema sets give the verdict xmllint gives with the SAT's own files: the samples,
// small broken variants of them, and catalogue values at the edges of the compacted catalogues.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "foundation/logger.h"
#include "foundation/resource_loader.h"
#include "platform/xml/schema_set.h"
#include "resources/embedded_resources.h"
#include "support/test_support.h"
#include "xml/xml_test_support.h"

namespace flnx {
namespace {

using resources::SchemaSetFamily;

// One test document: name becomes its file name in the temporary directory and labels it in every
// failure message.
struct Case {
  std::string name;
  std::string xml;
};

// The collection a document of that kind is validated against: TimbreFiscalDigital first.
xml::SchemaSet StandardSet(SchemaSetFamily family) {
  // Resource 514 under the TimbreFiscalDigital namespace is added before the family's own schemas;
  // every add must report exactly 1.
  xml::SchemaSet set;
  Logger log("", false, false);
  EXPECT_EQ(AddSchemaResource(514, "http://www.sat.gob.mx/TimbreFiscalDigital", &set, log), 1);
  for (const auto& r : resources::AllResources()) {
    if (r.kind == resources::ResourceKind::kSchema && r.family == family) {
      // Streaming r.id names the resource whose add failed.
      EXPECT_EQ(AddSchemaResource(r.id, r.namespaceUri, &set, log), 1) << r.id;
    }
  }
  return set;
}

// xmllint's verdict per file with the SAT's files of the same namespaces.
std::map<std::string, bool> OracleVerdicts(SchemaSetFamily family, const test::TempDir& dir,
                                           const std::vector<std::string>& files) {
  // One wrapper schema imports each namespace of the family plus the timbre family, so xmllint
  // gets a single --schema covering the same namespaces as StandardSet.
  std::string wrapper = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">";
  for (const auto& r : resources::AllResources()) {
    if (r.kind == resources::ResourceKind::kSchema &&
        (r.family == family || r.family == SchemaSetFamily::kTimbre)) {
      wrapper += std::string("<xs:import namespace=\"") + r.namespaceUri + "\" schemaLocation=\"" + r.uri + "\"/>";
    }
  }
  wrapper += "</xs:schema>";
  test::WriteBytes(dir / "set.xsd", wrapper);
  // The catalogue in the SAT directory lets xmllint resolve each schemaLocation uri locally, since
  // --nonet forbids fetching it.
  std::string command = "XML_CATALOG_FILES=" + test::ShellQuote(test::SatDir() + "/catalog.xml") +
                        " xmllint --nonet --noout --schema " + test::ShellQuote(dir / "set.xsd");
  for (const std::string& f : files) command += " " + test::ShellQuote(f);
  // 2>&1 merges stderr, where xmllint writes its per-file "validates" or "fails to validate" line.
  test::CommandResult r = test::Run(command + " 2>&1");
  std::map<std::string, bool> verdicts;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    for (const std::string& f : files) {
      // Only exact verdict lines match; error detail lines naming the same file are ignored.
      if (line == f + " validates") verdicts[f] = true;
      if (line == f + " fails to validate") verdicts[f] = false;
    }
  }
  // Every file must get a verdict; a missing one means xmllint never validated it, and the full
  // output is shown.
  EXPECT_EQ(verdicts.size(), files.size()) << r.out;
  return verdicts;
}

// Replaces only the first occurrence; a text lacking from is a test failure and comes back
// unchanged.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Scans catCFDI.xsd as text: from the first enumeration after name="type" up to the next closing
// simpleType, collecting each value in file order, so front and back are the first and last
// listed.
std::vector<std::string> CatalogueValues(const std::string& type) {
  const std::string text = test::ReadBytes(test::SatDir() + "/www.sat.gob.mx/sitio_internet/cfd/catalogos/catCFDI.xsd");
  const std::size_t end = text.find("</xs:simpleType>", text.find("name=\"" + type + "\""));
  static constexpr std::string_view kOpen = "<xs:enumeration value=\"";
  std::vector<std::string> values;
  for (std::size_t at = text.find(kOpen, text.find("name=\"" + type + "\"")); at < end; at = text.find(kOpen, at)) {
    at += kOpen.size();
    // The value runs from just past the opening quote to the next quote.
    values.push_back(text.substr(at, text.find('"', at) - at));
  }
  return values;
}

// Writes each case to a file, gets xmllint's verdicts, then checks that the library agrees case by
// case and that its total of invalid cases equals expectInvalid.
void CompareWithOracle(SchemaSetFamily family, const std::vector<Case>& cases, int expectInvalid) {
  test::TempDir dir;
  std::vector<std::string> files;
  for (const Case& c : cases) {
    files.push_back(dir / (c.name + ".xml"));
    test::WriteBytes(files.back(), c.xml);
  }
  const std::map<std::string, bool> oracle = OracleVerdicts(family, dir, files);
  const xml::SchemaSet set = StandardSet(family);
  int invalid = 0;
  std::string invalidNames;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    xml::Document doc;
    // A case the parser rejects aborts the test, since neither verdict would mean anything.
    ASSERT_TRUE(doc.LoadBytes(cases[i].xml)) << cases[i].name;
    const xml::ValidationReport report = set.Validate(doc);
    const auto expected = oracle.find(files[i]);
    ASSERT_NE(expected, oracle.end()) << cases[i].name;
    // On disagreement the message shows the library's first error reason, or "valid".
    EXPECT_EQ(report.Valid(), expected->second)
        << cases[i].name << ": " << (report.First() ? report.First()->reason : std::string("valid"));
    if (!report.Valid()) {
      ++invalid;
      invalidNames += " " + cases[i].name;
    }
  }
  // The count also requires every case outside expectInvalid, samples included, to validate.
  EXPECT_EQ(invalid, expectInvalid) << invalidNames;
}

TEST(SchemaValidation, CfdiVerdictsMatchXmllint) {
  std::vector<Case> cases;
  for (const std::string& path : test::SamplePaths("cfdi40")) {
    cases.push_back({test::FileName(path), test::ReadBytes(path)});
  }
  const std::string base = test::ReadBytes(test::SatDir() + "/samples/cfdi40/cfdi40-testpac-2025.xml");
  const std::string pagos = test::ReadBytes(test::SatDir() + "/samples/cfdi40/cfdi40-pagos20-sealed-unstamped.xml");
  const std::string emisor = "<cfdi:Emisor Rfc=\"EKU9003173C9\" Nombre=\"ESCUELA KEMPER URGATE\" RegimenFiscal=\"601\"/>";
  const std::string receptor =
      "<cfdi:Receptor Rfc=\"MCI7306249Y1\" Nombre=\"MUNICIPIO DE CUAUTITLAN IZCALLI\" DomicilioFiscalReceptor=\"54700\" "
      "RegimenFiscalReceptor=\"603\" UsoCFDI=\"G03\"/>";
  // Drops the required UsoCFDI attribute from the Receptor.
  cases.push_back({"missing-required-attribute", Replaced(base, " UsoCFDI=\"G03\"", "")});
  // Removes the Emisor and reinserts it after the Receptor.
  cases.push_back({"element-out-of-order", Replaced(Replaced(base, emisor, ""), receptor, receptor + emisor)});
  cases.push_back({"bad-forma-pago-in-pagos", Replaced(pagos, "FormaDePagoP=\"03\"", "FormaDePagoP=\"32\"")});
  cases.push_back({"unknown-complement", Replaced(base, "</cfdi:Complemento>", "<x:y xmlns:x=\"urn:x\"/></cfdi:Complemento>")});
  // The edges of the two largest catalogues, which the library holds compacted.
  const std::vector<std::string> postal = CatalogueValues("c_CodigoPostal");
  const std::vector<std::string> products = CatalogueValues("c_ClaveProdServ");
  ASSERT_GT(postal.size(), 90000u);
  ASSERT_GT(products.size(), 50000u);
  // Starts at the four broken variants above; it also numbers the bad postal cases 4 to 7.
  int invalid = 4;
  // First, middle and last catalogue values must all be accepted.
  for (const std::string& v : {postal.front(), postal[postal.size() / 2], postal.back()}) {
    cases.push_back({"postal-" + v, Replaced(base, "LugarExpedicion=\"86000\"", "LugarExpedicion=\"" + v + "\"")});
  }
  // "00001", the first value cut to four characters, the last value with a "0" appended, and a
  // value with a leading blank and a trailing letter.
  for (const std::string& v : {std::string("00001"), postal.front().substr(0, 4), postal.back() + "0", std::string(" 86000x")}) {
    cases.push_back({"bad-postal-" + std::to_string(invalid), Replaced(base, "LugarExpedicion=\"86000\"", "LugarExpedicion=\"" + v + "\"")});
    ++invalid;
  }
  for (const std::string& v : {products.front(), products.back()}) {
    cases.push_back({"product-" + v, Replaced(base, "ClaveProdServ=\"52161557\"", "ClaveProdServ=\"" + v + "\"")});
  }
  // An eight-digit code, plus the sample's code with one digit removed and with one added.
  for (const std::string& v : {std::string("99999999"), std::string("5216155"), std::string("521615570")}) {
    cases.push_back({"bad-product-" + v, Replaced(base, "ClaveProdServ=\"52161557\"", "ClaveProdServ=\"" + v + "\"")});
    ++invalid;
  }
  // Not counted as invalid, so both validators must accept the blank-padded value.
  cases.push_back({"postal-with-blanks", Replaced(base, "LugarExpedicion=\"86000\"", "LugarExpedicion=\" 86000 \"")});
  // 4 + 4 + 3 gives 11 expected invalid cases.
  CompareWithOracle(SchemaSetFamily::kCfdi, cases, invalid);
}

TEST(SchemaValidation, RetencionesVerdictsMatchXmllint) {
  std::vector<Case> cases;
  for (const std::string& path : test::SamplePaths("ret20")) {
    cases.push_back({test::FileName(path), test::ReadBytes(path)});
  }
  const std::string base = test::ReadBytes(test::SatDir() + "/samples/ret20/retenciones20-dividendos-sealed-unstamped.xml");
  const std::string emisor =
      "<retenciones:Emisor NomDenRazSocE=\"ESCUELA KEMPER URGATE\" RegimenFiscalE=\"601\" RfcE=\"EKU9003173C9\"/>";
  cases.push_back({"missing-required-attribute", Replaced(base, " RfcE=\"EKU9003173C9\"", "")});
  cases.push_back({"bad-postal-code", Replaced(base, "LugarExpRetenc=\"91778\"", "LugarExpRetenc=\"00001\"")});
  cases.push_back({"element-out-of-order",
                   Replaced(Replaced(base, emisor, ""), "</retenciones:Receptor>", "</retenciones:Receptor>" + emisor)});
  // All three broken variants must fail, and every sample must pass.
  CompareWithOracle(SchemaSetFamily::kRetenciones, cases, 3);
}

TEST(SchemaValidation, ErrorsNameTheNodeItsPositionAndTheCatalogue) {
  const xml::SchemaSet set = StandardSet(SchemaSetFamily::kCfdi);
  const std::string base = test::ReadBytes(test::SatDir() + "/samples/cfdi40/cfdi40-testpac-2025.xml");
  xml::Document doc;
  ASSERT_TRUE(doc.LoadXml(Replaced(Replaced(base, "LugarExpedicion=\"86000\"", "LugarExpedicion=\"00001\""),
                                   " UsoCFDI=\"G03\"", "")));
  const xml::ValidationReport report = set.Validate(doc);
  // Exactly two errors, in document order: the root's postal code, then the Receptor's missing
  // attribute.
  ASSERT_EQ(report.Errors().size(), 2u);
  const xml::ValidationError& postal = report.Errors()[0];
  EXPECT_EQ(postal.node, doc.DocumentElement());
  EXPECT_EQ(postal.line, 2);
  EXPECT_GT(postal.column, 1000);
  EXPECT_NE(postal.reason.find("LugarExpedicion"), std::string::npos) << postal.reason;
  EXPECT_NE(postal.reason.find("'00001' is not an element of the set c_CodigoPostal"), std::string::npos) << postal.reason;
  // The reason stays short even though the catalogue holds over 90000 values, so the message does
  // not list them.
  EXPECT_LT(postal.reason.size(), 300u);
  const xml::ValidationError& uso = report.Errors()[1];
  EXPECT_EQ(uso.node.Name(), "cfdi:Receptor");
  EXPECT_NE(uso.reason.find("UsoCFDI"), std::string::npos) << uso.reason;
  // Validating a node alone reports the first error within it.
  xml::Node emisor = uso.node.PreviousSibling();
  EXPECT_EQ(report.FirstWithin(uso.node), &uso);
  EXPECT_EQ(report.FirstWithin(emisor), nullptr);
  // The root contains both error nodes, so the first in document order, the postal error, is
  // returned.
  EXPECT_EQ(report.FirstWithin(doc.DocumentElement()), &postal);
  EXPECT_EQ(report.First(), &postal);
}

TEST(SchemaValidation, ValidatingLoadsNothingTheDocumentPointsAt) {
  const xml::SchemaSet set = StandardSet(SchemaSetFamily::kCfdi);
  std::string base = test::ReadBytes(test::SatDir() + "/samples/cfdi40/cfdi40-testpac-2025.xml");
  // The schemaLocation now points at a missing file; validation still passing shows the set uses
  // only its own schemas.
  base = Replaced(base, "http://www.sat.gob.mx/sitio_internet/cfd/4/cfdv40.xsd", "file:///nonexistent/evil.xsd");
  xml::Document doc;
  ASSERT_TRUE(doc.LoadXml(base));
  EXPECT_TRUE(set.Validate(doc).Valid());
  // An empty collection validates nothing.
  xml::SchemaSet none;
  // With no schemas added, any document is reported invalid.
  EXPECT_FALSE(none.Validate(doc).Valid());
}

}  // namespace
}  // namespace flnx
