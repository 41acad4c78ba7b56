// The validated copy made from the working tree, held against the copy made by parsing that tree's
// markup (as the copy is defined): the verdict, the status text with its "(line:pos)" report, the
// log lines, the copy's bytes and its cadena must be the same. On every document the tests keep,
// each as parsed and as rebuilt element by element through the DOM the way builders make trees; on
// a document built through the exports; and on hand-made trees at each edge of what the copy takes.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/document_registry.h"
#include "flnx/cfdi40.h"
#include "flnx/document.h"
#include "flnx/stamping.h"
#include "fuzz/validation_copy_outcome.h"
#include "platform/com_error.h"
#include "validation/validation_fixtures.h"

namespace flnx::test {
namespace {

using timbrado::CopyWay;

const std::string kCfdiNs = "http://www.sat.gob.mx/cfd/4";
const std::pair<int, int> kNoPosition{0, 0};

// The tree as the DOM shows it: names, namespaces, attributes (declarations included), text.
void Describe(xml::Node n, std::string& out) {
  if (!n.IsElement()) {
    out += n.Name() + "[" + n.Text() + "]";
    return;
  }
  out += "<" + n.Name() + " {" + n.NamespaceUri() + "}";
  for (const xml::Attribute& a : n.Attributes()) out += " " + a.name + "=[" + a.value + "]";
  out += ">";
  for (xml::Node c = n.FirstChild(); c; c = c.NextSibling()) Describe(c, out);
  out += "</>";
}

std::string Describe(const xml::Document& d) {
  std::string out;
  if (d.HasContent()) Describe(d.DocumentElement(), out);
  return out;
}

// Whether the element's tree was copied; when it was, the copy is the tree its markup parses to.
bool CopiedAsParsed(xml::Node element, const std::string& what) {
  xml::Document copied;
  if (!copied.LoadElementCopy(element)) return false;
  xml::Document parsed;
  EXPECT_TRUE(parsed.LoadXml(element.Xml())) << what;
  EXPECT_EQ(Describe(copied), Describe(parsed)) << what;
  EXPECT_EQ(copied.Xml(), parsed.Xml()) << what;
  EXPECT_EQ(copied.SourcePosition(copied.DocumentElement()), kNoPosition) << what;
  return true;
}

// Both ways on one working document; the outcome of the copying way.
CopyOutcome ExpectSameBothWays(timbrado::TimbradoBase& doc, const std::string& what) {
  const CopyOutcome parsed = ValidateCopy(doc, CopyWay::kParsed);
  const CopyOutcome copying = ValidateCopy(doc, CopyWay::kTreeWhenSame);
  EXPECT_EQ(copying, parsed) << what;
  EXPECT_FALSE(parsed.copied && parsed.code == 0) << what;
  return copying;
}

int KindOf(const xml::Document& d) {
  return d.HasContent() && d.DocumentElement().Name() == "retenciones:Retenciones" ? 2 : 1;
}

// Remakes the children of `from` under `parent` one by one through the DOM, as builders make a
// document: each element created in its namespace and put in place, then its declarations and
// attributes set, then its content. Comments and the like are left out.
void Rebuild(xml::Document& dom, xml::Node parent, xml::Node from) {
  for (xml::Node c = from.FirstChild(); c; c = c.NextSibling()) {
    if (c.Type() == xml::NodeType::kText) {
      parent.AppendChild(dom.CreateTextNode(c.Text()));
    } else if (c.IsElement()) {
      xml::Node e = parent.AppendChild(dom.CreateElement(c.Name(), c.NamespaceUri()));
      for (const xml::Attribute& a : c.Attributes()) e.SetAttribute(a.name, a.value);
      Rebuild(dom, e, c);
    }
  }
}

TEST(ValidationCopy, EveryKeptDocumentGivesWhatParsingGives) {
  const std::vector<std::string> files = KeptDocuments();
  int documents = 0, copied = 0, valid = 0, notRebuilt = 0;
  std::vector<std::string> fellBack;
  for (const std::string& f : files) {
    xml::Document source;
    if (!source.LoadBytes(ReadBytes(f))) continue;  // the tests keep broken documents on purpose
    ++documents;
    const int kind = KindOf(source);

    TestDocument asParsed(kind, source.DocumentElement().Xml());
    const bool copiedTree = CopiedAsParsed(asParsed.Root(), f);
    const CopyOutcome o = ExpectSameBothWays(asParsed, f);
    if (o.code == 0) ++valid;
    if (o.code == 0 && o.copied) ++copied;
    if (o.code == 0 && !o.copied) fellBack.push_back(f);
    EXPECT_EQ(o.code == 0 && o.copied, o.code == 0 && copiedTree) << f;

    TestDocument rebuilt(kind, "");
    try {
      Rebuild(*rebuilt.Dom, rebuilt.Dom->DocumentElement(), source.AsNode());
    } catch (const ComError&) {
      ++notRebuilt;  // markup the DOM's checks refuse to make (a name or declaration it rejects)
      continue;
    }
    CopiedAsParsed(rebuilt.Root(), f + " rebuilt");
    const CopyOutcome r = ExpectSameBothWays(rebuilt, f + " rebuilt");
    EXPECT_EQ(r.code, o.code) << f;
    if (r.code == 0) EXPECT_TRUE(r.copied) << f << " rebuilt";
  }
  std::cout << "documents " << documents << " (of " << files.size() << " files), valid " << valid << ", valid and copied "
            << copied << ", not rebuilt " << notRebuilt << "\n";
  for (const std::string& f : fellBack) std::cout << "valid, parsed: " << f << "\n";
  EXPECT_GT(documents, 150);
  EXPECT_GT(valid, 100);
  EXPECT_EQ(copied, valid - static_cast<int>(fellBack.size()));
}

// The caller's road: a document built through the exports is validated from its copied tree, and
// what SaveCadena writes is what parsing gives.
TEST(ValidationCopy, ABuiltDocumentIsCopiedNotParsed) {
  TempDir dir;
  FLNX_HANDLE h = FLNX_NewWithLog("4.0", "");
  FLNX_SetComprobanteInfo_cfdi40(h, "A", "1001", "2025-01-15T10:30:00", "03", "", "400.00", "", "MXN", "", "460.00", "I",
                                 "PUE", "42501", "", "01");
  FLNX_SetEmisorInfo_cfdi40(h, "EKU9003173C9", "ESCUELA KEMPER URGATE", "601", "");
  FLNX_SetReceptorInfo_cfdi40(h, "MASO451221PM4", "MARIA OLIVIA MARTINEZ SAGAZ", "", "", "G03", "80290", "612");
  for (int i = 0; i < 4; ++i) {
    FLNX_AddConcepto_cfdi40(h, "43232408", ("ART-" + std::to_string(i)).c_str(), "1", "H87", "Pieza",
                            "Art\xED" "culo n\xFA" "mero", "100.00", "100.00", "", "02");
    FLNX_AddConceptoTraslado(h, "100.00", "002", "Tasa", "0.160000", "16.00");
    FLNX_AddConceptoRetencion(h, "100.00", "001", "Tasa", "0.010000", "1.00");
  }
  FLNX_SetImpuestosInfo_cfdi40(h, "64.00", "4.00");
  FLNX_AddRetencion_cfdi40(h, "001", "4.00");
  FLNX_AddTraslado_cfdi40(h, "002", "Tasa", "0.160000", "64.00", "400.00");
  const std::string path = dir.path() + "/P.xml";
  FLNX_SaveCadena(h, path.c_str(), kSatNoCertificado.c_str(), "MIIB");
  timbrado::TimbradoBase& doc = *timbrado::FindDocument(h);
  ASSERT_EQ(doc.State.ResultCode, 0) << doc.State.StatusText.Text();
  ASSERT_TRUE(doc.ValidatedCopy);
  EXPECT_EQ(doc.ValidatedCopy->SourcePosition(doc.ValidatedCopy->DocumentElement()), kNoPosition);

  xml::Node root = FindElementByName(doc.RootName, doc.Dom.get());
  xml::Document reparsed;
  ASSERT_TRUE(reparsed.LoadXml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + root.Xml()));
  EXPECT_EQ(ReadBytes(path), reparsed.Xml());
  EXPECT_EQ(ReadBytes(path + ".cadena"), Xsltproc(1, path));

  EXPECT_TRUE(CopiedAsParsed(root, "built"));
  EXPECT_TRUE(ExpectSameBothWays(doc, "built").copied);
  FLNX_Free(h);
}

struct Edge {
  const char* name;
  bool copied;  // whether the tree is one the copy takes
  std::function<void(TestDocument&)> edit;
};

xml::Node Emisor(TestDocument& d) { return FindElementByName("cfdi:Emisor", d.Dom.get()); }

// A node of a kind the DOM cannot create, taken from a parsed snippet.
std::function<void(TestDocument&)> Append(std::string markup) {
  return [markup](TestDocument& d) {
    xml::Document snippet;
    ASSERT_TRUE(snippet.LoadXml("<r>" + markup + "</r>"));
    Emisor(d).AppendChild(snippet.DocumentElement().FirstChild());
  };
}

std::function<void(TestDocument&)> AppendText(std::vector<std::string> texts) {
  return [texts](TestDocument& d) {
    for (const std::string& t : texts) Emisor(d).AppendChild(d.Dom->CreateTextNode(t));
  };
}

std::function<void(TestDocument&)> SetSerie(std::string value) {
  return [value](TestDocument& d) { d.Root().SetAttribute("Serie", value); };
}

std::function<void(TestDocument&)> Declare(std::string uri) {
  return [uri](TestDocument& d) { d.Root().SetAttribute("xmlns:z", uri); };
}

std::function<void(TestDocument&)> Nest(int depth) {
  return [depth](TestDocument& d) {
    xml::Node at = d.Root().AppendChild(d.Dom->CreateElement("cfdi:Addenda", kCfdiNs));
    for (int i = 0; i < depth; ++i) at = at.AppendChild(d.Dom->CreateElement("n"));
  };
}

// An Addenda under the root (left out of the validated copy) holding `build`'s content.
std::function<void(TestDocument&)> InAddenda(std::function<void(TestDocument&, xml::Node)> build) {
  return [build](TestDocument& d) { build(d, d.Root().AppendChild(d.Dom->CreateElement("cfdi:Addenda", kCfdiNs))); };
}

TEST(ValidationCopy, EdgesOfTheCopyGiveWhatParsingGives) {
  const std::string sample = RootXmlOfFile(Samples("cfdi40").front());
  const std::vector<Edge> edges = {
      // Trees the copy leaves to parsing.
      {"a comment", false, Append("<!--nota-->")},
      {"a processing instruction", false, Append("<?pi x?>")},
      {"a CDATA section", false, Append("<![CDATA[x]]>")},
      {"an empty text node", false, AppendText({""})},
      {"two text nodes side by side", false, AppendText({"a", "b"})},
      {"a C0 control in an attribute", false, SetSerie("A\x01")},
      {"a C0 control in text", false, AppendText({"x\x1F"})},
      {"bytes that are not UTF-8", false, SetSerie("A\xC3(")},
      {"an overlong UTF-8 form", false, SetSerie("\xE0\x80\xAF")},
      {"a surrogate", false, SetSerie("\xED\xA0\x80")},
      {"U+FFFE", false, SetSerie("\xEF\xBF\xBE")},
      {"U+FFFF in text", false, AppendText({"\xEF\xBF\xBF"})},
      {"a name that is no name", false,
       [](TestDocument& d) { Emisor(d).AppendChild(d.Dom->CreateElement("cfdi:Mal Nombre", kCfdiNs)); }},
      {"a character no name holds (U+00D7)", false,
       [](TestDocument& d) { Emisor(d).AppendChild(d.Dom->CreateElement("cfdi:A\xC3\x97o", kCfdiNs)); }},
      {"one attribute twice, under two prefixes", false,
       [](TestDocument& d) {
         xml::Node root = d.Root();
         root.SetAttribute("xmlns:a", "urn:x");
         root.SetAttribute("xmlns:b", "urn:x");
         root.SetAttribute("a:Z", "1");
         root.SetAttribute("b:Z", "2");
       }},
      {"xml:id", false, [](TestDocument& d) { d.Root().SetAttribute("xml:id", "x1"); }},
      {"a namespace URI the markup escapes", false, Declare("urn:a&b")},
      {"a namespace URI that is no URI", false, Declare("http://a b/")},
      {"the XML namespace under another prefix", false, Declare("http://www.w3.org/XML/1998/namespace")},
      {"the xmlns namespace declared", false, Declare("http://www.w3.org/2000/xmlns/")},
      {"nesting deeper than the copy takes", false, Nest(150)},
      {"nesting deeper than the parser takes", false, Nest(300)},
      {"markup near the parser's limits", false, SetSerie(std::string(2'000'000, 'A'))},
      // Trees the copy takes.
      {"declarations borrowed from above the root", true,
       [](TestDocument& d) {
         xml::Node top = d.Dom->DocumentElement();
         top.SetAttribute("xmlns:cfdi", kCfdiNs);
         top.SetAttribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
         d.Root().RemoveAttribute("xmlns:cfdi");
         d.Root().RemoveAttribute("xmlns:xsi");
         ASSERT_FALSE(d.Root().HasAttribute("xmlns:cfdi"));
       }},
      {"an element of no namespace under a default namespace", true, InAddenda([](TestDocument& d, xml::Node a) {
         d.Root().SetAttribute("xmlns", "urn:d");
         a.AppendChild(d.Dom->CreateElement("Nota")).SetAttribute("Texto", "x");
       })},
      {"white space only text, dropped", true, AppendText({" \r\n\t"})},
      {"white space only text kept under xml:space", true, InAddenda([](TestDocument& d, xml::Node a) {
         a.SetAttribute("xml:space", "preserve");
         a.AppendChild(d.Dom->CreateElement("cfdi:N", kCfdiNs)).AppendChild(d.Dom->CreateTextNode("  "));
         a.AppendChild(d.Dom->CreateTextNode("\n"));
       })},
      {"line ends, tabs and markup characters in values", true, InAddenda([](TestDocument& d, xml::Node a) {
         d.Root().SetAttribute("Serie", "A\r\nB\tC <&>\"'");
         a.AppendChild(d.Dom->CreateTextNode("x\r\ny\r<&>]]>"));
       })},
      {"characters past the BMP and U+0080-U+009F", true, SetSerie("\xF0\x9F\x98\x80\xC2\x85")},
      {"names outside ASCII", true,
       [](TestDocument& d) {
         Emisor(d).SetAttribute("A\xC3\xB1o", "1");
         Emisor(d).AppendChild(d.Dom->CreateElement("cfdi:Caracter\xC3\xADsticas\xC2\xB7\xCC\x81", kCfdiNs));
       }},
  };
  for (const Edge& e : edges) {
    SCOPED_TRACE(e.name);
    TestDocument doc(1, sample);
    e.edit(doc);
    EXPECT_EQ(CopiedAsParsed(doc.Root(), e.name), e.copied);
    const CopyOutcome o = ExpectSameBothWays(doc, e.name);
    if (o.code == 0) EXPECT_EQ(o.copied, e.copied);
  }
}

// A copied tree found invalid is made again by parsing: the report gives places in the parsed
// markup, and what the copy left out is logged once.
TEST(ValidationCopy, AnInvalidTreeIsReportedAtItsPlacesInTheMarkup) {
  TestDocument doc(1, RootXmlOfFile(Samples("cfdi40").front()));
  doc.Root().SetAttribute("Serie", "|");
  InAddenda([](TestDocument& d, xml::Node a) { a.AppendChild(d.Dom->CreateElement("Nota")); })(doc);
  ASSERT_TRUE(CopiedAsParsed(doc.Root(), "invalid"));
  const CopyOutcome o = ExpectSameBothWays(doc, "invalid");
  EXPECT_EQ(o.code, -2);
  EXPECT_FALSE(o.copied);
  EXPECT_NE(o.status.find("Invalid\n(1:"), std::string::npos) << o.status;
  EXPECT_NE(o.log.find("|Validation|Addenda.Removed|"), std::string::npos) << o.log;
  EXPECT_EQ(o.log.find("Addenda.Removed"), o.log.rfind("Addenda.Removed")) << o.log;
}

}  // namespace
}  // namespace flnx::test
