// Schema validation: the schema set of each kind, the validated copy, the per-node report, and
// verdicts that agree with xmllint over the SAT's schemas.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "stamping/validation.h"
#include "validation_fixtures.h"

namespace flnx::test {
namespace {

using timbrado::ValidateDocument;

// This is the namespace of CFDI 4.0 elements, used to create Addenda elements and as the schema
// expected right after the TimbreFiscalDigital.
const std::string kCfdiNs = "http://www.sat.gob.mx/cfd/4";

// Samples are sorted, so this is the same file on every run; the folder must hold at least one
// .xml file.
std::string FirstSample(const std::string& folder) { return Samples(folder).front(); }

// The manifest rows include the tfd schema, and the set drops repeated namespaces so it can be
// compared with the namespaces found in the log.
std::set<std::string> ManifestNamespaces(int kind) {
  std::set<std::string> out;
  for (const auto& row : ManifestSchemas(kind)) out.insert(row.first);
  return out;
}

TEST(Validation, EachKindLoadsItsWholeSetTimbreFirst) {
  TempDir dir;
  struct Case {
    int kind;
    std::string sample, family, first;
    std::size_t count;
  } cases[] = {
      {1, FirstSample("cfdi40"), "cfdi", kCfdiNs, 31},
      {2, FirstSample("ret20"), "retenciones", "http://www.sat.gob.mx/esquemas/retencionpago/2", 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    // A ".debug" log path is used so the per-schema Validation lines are written to the log.
    TestDocument doc(c.kind, RootXmlOfFile(c.sample), dir / (c.family + ".debug"));
    ASSERT_EQ(ValidateDocument(doc), 0) << doc.State.StatusText.Text();
    const std::string log = doc.LogText();
    EXPECT_TRUE(HasLine(log, "|@|Validation|XSD.Schemas.Loaded|" + std::to_string(c.count) + "|@|"));
    std::set<std::string> loaded;
    for (std::size_t i = 0; i < c.count; ++i) {
      const std::string prefix = "|@|Validation|XSD[" + std::to_string(i) + "]|NamespaceUri|";
      const std::size_t at = log.find(prefix);
      ASSERT_NE(at, std::string::npos) << prefix;
      const std::size_t start = at + prefix.size();
      loaded.insert(log.substr(start, log.find("|@|", start) - start));
    }
    // The set comparison ignores order, so the two checks after it pin the order: the stamp's
    // schema loads first, then the kind's own schema.
    EXPECT_EQ(loaded, ManifestNamespaces(c.kind));
    EXPECT_TRUE(HasLine(log, "|@|Validation|XSD[0]|NamespaceUri|http://www.sat.gob.mx/TimbreFiscalDigital|@|"));
    EXPECT_TRUE(HasLine(log, "|@|Validation|XSD[1]|NamespaceUri|" + c.first + "|@|"));
    EXPECT_EQ(log.find("Process.Failed"), std::string::npos);
    EXPECT_TRUE(HasLine(log, "|*|Validation|Comprobante.Loading|*|"));
    EXPECT_TRUE(HasLine(log, "|*|Validation|Finished|*|"));
  }
}

TEST(Validation, ValidSamplesPassAndTheStampStaysInTheWorkingDocument) {
  for (int kind : {1, 2}) {
    for (const std::string& sample : Samples(kind == 1 ? "cfdi40" : "ret20")) {
      SCOPED_TRACE(BaseName(sample));
      TestDocument doc(kind, RootXmlOfFile(sample));
      // A leftover status text shows that a successful validation clears it.
      doc.State.StatusText = "left by an earlier step";
      ASSERT_EQ(ValidateDocument(doc), 0) << doc.State.StatusText.Text();
      EXPECT_EQ(doc.State.ResultCode, 0);
      EXPECT_EQ(doc.State.StatusText, "");
      // The stamp is removed only from the validated copy, and the log line appears only when the
      // sample was stamped.
      const bool stamped = ElementExists("tfd:TimbreFiscalDigital", doc.Dom.get());
      EXPECT_EQ(HasLine(doc.LogText(), "|*|Validation|TFD.Removed|*|"), stamped);
      EXPECT_FALSE(FindElementByName("tfd:TimbreFiscalDigital", doc.ValidatedCopy.get()));
      EXPECT_EQ(doc.CopyRoot().Name(), doc.RootName);
      // The copy carries no XML declaration.
      EXPECT_FALSE(doc.ValidatedCopy->Declaration().has_value());
      // Text only the validated copy carries goes nowhere else.
      doc.CopyRoot().SetAttribute("Sello", "only in the copy");
      // A change in the copy does not reach the working tree, so the two are separate trees.
      EXPECT_NE(doc.Root().GetAttribute("Sello"), "only in the copy");
    }
  }
}

TEST(Validation, AddendaIsLeftOutOfTheCopyOnly) {
  xml::Document sample;
  ASSERT_TRUE(sample.LoadBytes(ReadBytes(FirstSample("cfdi40"))));
  xml::Node root = sample.DocumentElement();
  // The Addenda is appended as the root's last child, the place where validation leaves it out of
  // the copy and logs that once.
  xml::Node addenda = root.AppendChild(sample.CreateElement("cfdi:Addenda", kCfdiNs));
  addenda.AppendChild(sample.CreateElement("Pedido")).SetAttribute("Numero", "17");
  TestDocument doc(1, root.Xml());
  ASSERT_EQ(ValidateDocument(doc), 0) << doc.State.StatusText.Text();
  EXPECT_TRUE(HasLine(doc.LogText(), "|*|Validation|Addenda.Removed|*|"));
  EXPECT_FALSE(ElementExists("cfdi:Addenda", doc.ValidatedCopy.get()));
  EXPECT_TRUE(ElementExists("cfdi:Addenda", doc.Dom.get()));

  // An Addenda out of its place stays in the copy, so the schemas report it.
  xml::Node misplaced = FindElementByName("cfdi:Emisor", &sample).AppendChild(addenda);
  ASSERT_TRUE(misplaced);
  TestDocument nested(1, root.Xml());
  EXPECT_LT(ValidateDocument(nested), 0);
  EXPECT_EQ(nested.State.ResultCode, -2);
  EXPECT_FALSE(HasLine(nested.LogText(), "|*|Validation|Addenda.Removed|*|"));
}

TEST(Validation, RefusedDocumentIsLeftAlone) {
  TestDocument doc(1, "<cfdi:Comprobante xmlns:cfdi=\"" + kCfdiNs + "\"/>");
  // A negative ResultCode means an earlier step refused the document; ValidateDocument must return
  // at once without changing the code, the status text or the log, and without making a copy.
  doc.State.ResultCode = -1;
  doc.State.StatusText = "Version no soportada en esta libreria";
  const std::string before = doc.LogText();
  EXPECT_LT(ValidateDocument(doc), 0);
  EXPECT_EQ(doc.State.ResultCode, -1);
  EXPECT_EQ(doc.State.StatusText, "Version no soportada en esta libreria");
  EXPECT_EQ(doc.LogText(), before);
  EXPECT_FALSE(doc.ValidatedCopy);
}

TEST(Validation, WithoutItsRootTheDocumentCannotBeOpened) {
  // Without an element named as the kind's root, validation fails with -2 before it logs the
  // loading of the Comprobante.
  TestDocument doc(1, "<Otro/>");
  EXPECT_LT(ValidateDocument(doc), 0);
  EXPECT_EQ(doc.State.ResultCode, -2);
  EXPECT_EQ(doc.State.StatusText, "Unable to open Comprobante");
  EXPECT_FALSE(HasLine(doc.LogText(), "|*|Validation|Comprobante.Loading|*|"));
}

// The 1-based column where the start tag of the first element named `name` closes: its ">", or
// the "/" of "/>".
int ClosingColumn(const std::string& text, const std::string& name) {
  // This finds "<name" and then the next ">"; if a "/" comes just before it, it steps back to that
  // "/". In "<a><b/></a>" with name "b", ">" is at index 6, "/" at 5, and the result is 6. The
  // name must be present in the text.
  std::size_t close = text.find('>', text.find("<" + name));
  if (text[close - 1] == '/') --close;
  return static_cast<int>(close) + 1;
}

TEST(Validation, ReportNestsLikeTheDocumentAndDescendsOnlyIntoInvalidNodes) {
  xml::Document sample;
  ASSERT_TRUE(sample.LoadBytes(ReadBytes(SatDir() + "/samples/cfdi40/cfdi40-testpac-2025.xml")));
  FindElementByName("cfdi:Receptor", &sample).RemoveAttribute("Rfc");
  TestDocument doc(1, sample.DocumentElement().Xml());
  ASSERT_LT(ValidateDocument(doc), 0);
  EXPECT_EQ(doc.State.ResultCode, -2);

  const std::string copyText = doc.CopyRoot().Xml();
  const std::string reason = "Element '{http://www.sat.gob.mx/cfd/4}Receptor': The attribute 'Rfc' is required but missing.";
  const std::string top = "root->cfdi:Comprobante";
  // The expected report has the first error's reason, a blank line, then a nested block for each
  // node: each child of an Invalid element gets its own block, Success blocks list no children,
  // and Invalid ones list their errors with (line:column).
  const std::string expected =
      reason + "\n\n" +
      "<" + top + ">Invalid\n"
      "(1:" + std::to_string(ClosingColumn(copyText, "cfdi:Receptor")) + ")" + reason + "\n"
      "<" + top + "->cfdi:Emisor>Success\n"
      "</" + top + "->cfdi:Emisor>\n"
      "<" + top + "->cfdi:Receptor>Invalid\n"
      "(1:" + std::to_string(ClosingColumn(copyText, "cfdi:Receptor")) + ")" + reason + "\n"
      "\n"
      "</" + top + "->cfdi:Receptor>\n"
      "<" + top + "->cfdi:Conceptos>Success\n"
      "</" + top + "->cfdi:Conceptos>\n"
      "<" + top + "->cfdi:Impuestos>Success\n"
      "</" + top + "->cfdi:Impuestos>\n"
      "<" + top + "->cfdi:Complemento>Success\n"
      "</" + top + "->cfdi:Complemento>\n"
      "\n"
      "</" + top + ">\n";
  EXPECT_EQ(doc.State.StatusText.Text(), expected);
  // A failed validation does not log Finished.
  EXPECT_FALSE(HasLine(doc.LogText(), "|*|Validation|Finished|*|"));
}

TEST(Validation, ReportWalksEveryChildNodeOfAnInvalidElement) {
  xml::Document sample;
  ASSERT_TRUE(sample.LoadBytes(ReadBytes(SatDir() + "/samples/cfdi40/cfdi40-testpac-2025.xml")));
  xml::Node traslado = FindElementByName("cfdi:Traslado", &sample);
  traslado.SetAttribute("TipoFactor", "Porcentaje");
  // Setting TipoFactor to "Porcentaje" makes Traslado invalid; the text node inserted before it
  // must still appear in the Traslados report as a Success block.
  traslado.Parent().InsertBefore(sample.CreateTextNode("texto"), traslado);
  TestDocument doc(1, sample.DocumentElement().Xml());
  ASSERT_LT(ValidateDocument(doc), 0);
  const std::string& status = doc.State.StatusText.Text();
  const std::string path = "root->cfdi:Comprobante->cfdi:Conceptos->cfdi:Concepto->cfdi:Impuestos->cfdi:Traslados";
  EXPECT_NE(status.find("<" + path + ">Invalid\n"), std::string::npos) << status;
  EXPECT_NE(status.find("<" + path + "->#text>Success\n</" + path + "->#text>\n"), std::string::npos) << status;
  EXPECT_NE(status.find("<" + path + "->cfdi:Traslado>Invalid\n(1:"), std::string::npos) << status;
  // Siblings outside the invalid path are still listed, but only as Success.
  EXPECT_NE(status.find("<root->cfdi:Comprobante->cfdi:Emisor>Success\n"), std::string::npos);
}

TEST(Validation, RepeatedCallsGiveTheSameVerdict) {
  TestDocument valid(1, RootXmlOfFile(FirstSample("cfdi40")));
  EXPECT_EQ(ValidateDocument(valid), 0);
  EXPECT_EQ(ValidateDocument(valid), 0);
  xml::Document sample;
  ASSERT_TRUE(sample.LoadBytes(ReadBytes(FirstSample("cfdi40"))));
  FindElementByName("cfdi:Emisor", &sample).SetAttribute("RegimenFiscal", "999");
  TestDocument invalid(1, sample.DocumentElement().Xml());
  ASSERT_LT(ValidateDocument(invalid), 0);
  const std::string first = invalid.State.StatusText.Text();
  ASSERT_LT(ValidateDocument(invalid), 0);
  // The second report matches the first, so repeated calls do not pile up reports or change the
  // verdict.
  EXPECT_EQ(invalid.State.StatusText.Text(), first);
}

// A document made from a sample by one change.
struct Mutation {
  // The name is used in failure messages; kind selects the schema set, and change is applied to a
  // fresh parse of the sample.
  std::string name;
  int kind;
  std::string sample;
  std::function<void(xml::Document&)> change;
};

void SetAttr(xml::Document& d, const std::string& element, const std::string& name, const std::string& value) {
  FindElementByName(element, &d).SetAttribute(name, value);
}

// Unchanged samples are mixed with single edits to one of three samples; xmllint decides which
// edits are valid, and the test only requires that the verdicts agree.
std::vector<Mutation> Corpus() {
  const std::string cfdi = SatDir() + "/samples/cfdi40/cfdi40-testpac-2025.xml";
  const std::string pagos = SatDir() + "/samples/cfdi40/cfdi40-pagos20-sealed-unstamped.xml";
  const std::string ret = SatDir() + "/samples/ret20/retenciones20-dividendos-sealed-unstamped.xml";
  std::vector<Mutation> corpus;
  for (const std::string& s : Samples("cfdi40")) corpus.push_back({BaseName(s), 1, s, [](xml::Document&) {}});
  for (const std::string& s : Samples("ret20")) corpus.push_back({BaseName(s), 2, s, [](xml::Document&) {}});
  corpus.push_back({"Receptor without Rfc", 1, cfdi,
                    [](xml::Document& d) { FindElementByName("cfdi:Receptor", &d).RemoveAttribute("Rfc"); }});
  corpus.push_back({"unknown LugarExpedicion", 1, cfdi,
                    [](xml::Document& d) { SetAttr(d, "cfdi:Comprobante", "LugarExpedicion", "00001"); }});
  corpus.push_back({"unknown ClaveProdServ", 1, cfdi,
                    [](xml::Document& d) { SetAttr(d, "cfdi:Concepto", "ClaveProdServ", "99999999"); }});
  corpus.push_back({"known ClaveProdServ", 1, cfdi,
                    [](xml::Document& d) { SetAttr(d, "cfdi:Concepto", "ClaveProdServ", "01010101"); }});
  corpus.push_back({"unknown FormaPago", 1, cfdi, [](xml::Document& d) { SetAttr(d, "cfdi:Comprobante", "FormaPago", "77"); }});
  corpus.push_back({"Receptor before Emisor", 1, cfdi, [](xml::Document& d) {
                      xml::Node emisor = FindElementByName("cfdi:Emisor", &d);
                      emisor.Parent().InsertBefore(FindElementByName("cfdi:Receptor", &d), emisor);
                    }});
  corpus.push_back({"Total not a number", 1, cfdi, [](xml::Document& d) { SetAttr(d, "cfdi:Comprobante", "Total", "abc"); }});
  corpus.push_back({"attribute the schema lacks", 1, cfdi,
                    [](xml::Document& d) { SetAttr(d, "cfdi:Emisor", "Color", "azul"); }});
  corpus.push_back({"Pagos with an unknown MonedaP", 1, pagos,
                    [](xml::Document& d) { SetAttr(d, "pago20:Pago", "MonedaP", "ZZZ"); }});
  corpus.push_back({"Pagos without its Totales", 1, pagos, [](xml::Document& d) {
                      xml::Node totales = FindElementByName("pago20:Totales", &d);
                      totales.Parent().RemoveChild(totales);
                    }});
  corpus.push_back({"Retenciones with a bad RfcE", 2, ret,
                    [](xml::Document& d) { SetAttr(d, "retenciones:Emisor", "RfcE", "bad"); }});
  corpus.push_back({"Dividendos with an unknown CveTipDivOUtil", 2, ret,
                    [](xml::Document& d) { SetAttr(d, "dividendos:DividOUtil", "CveTipDivOUtil", "99"); }});
  return corpus;
}

TEST(Validation, VerdictsAgreeWithXmllintAcrossACorpus) {
  TempDir dir;
  // These arrays are indexed by kind 1 and 2, so slot 0 stays empty; each kind keeps files,
  // verdicts and names at the same positions.
  std::vector<std::string> files[3];
  std::vector<bool> ours[3];
  std::vector<std::string> names[3];
  int n = 0;
  for (const Mutation& m : Corpus()) {
    xml::Document d;
    ASSERT_TRUE(d.LoadBytes(ReadBytes(m.sample))) << m.name;
    m.change(d);
    TestDocument doc(m.kind, d.DocumentElement().Xml());
    const bool valid = ValidateDocument(doc) == 0;
    // A valid document ends with ResultCode 0, and any schema failure with -2.
    EXPECT_EQ(doc.State.ResultCode, valid ? 0 : -2) << m.name;
    ASSERT_TRUE(doc.ValidatedCopy) << m.name;
    const std::string path = dir / ("doc" + std::to_string(n++) + ".xml");
    // The validated copy is written out, not the source, so xmllint judges the same tree our
    // validator judged, with the Addenda and the stamp already removed.
    WriteBytes(path, doc.CopyRoot().Xml());
    files[m.kind].push_back(path);
    ours[m.kind].push_back(valid);
    names[m.kind].push_back(m.name);
  }
  int invalidSeen = 0;
  for (int kind : {1, 2}) {
    // There is one xmllint run per kind; the verdicts come back in file order, so index i matches
    // ours[kind][i].
    const std::vector<bool> theirs = XmllintVerdicts(kind, dir.path(), files[kind]);
    for (std::size_t i = 0; i < theirs.size(); ++i) {
      EXPECT_EQ(ours[kind][i], theirs[i]) << names[kind][i];
      invalidSeen += theirs[i] ? 0 : 1;
    }
  }
  // At least 10 invalid documents are required so that agreement cannot come from a corpus where
  // everything passes.
  EXPECT_GE(invalidSeen, 10) << "the corpus must hold invalid documents of several kinds";
}

}  // namespace
}  // namespace flnx::test
