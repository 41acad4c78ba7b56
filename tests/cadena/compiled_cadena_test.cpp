// The compiled cadena against libxslt with the SAT's own stylesheets: every SAT sample, every
// document the tests and the peers keep, and hand-made documents at the edges of what the
// stylesheets do (white space, absent and empty attributes, elements no template matches, text
// and CDATA, repeated elements, the wrong root). Also: the translator refuses what it does not know.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/xml/stylesheet.h"
#include "stamping/compiled_cadena.h"
#include "stamping/save_cadena.h"
#include "support/test_support.h"
#include "validation/validation_fixtures.h"

namespace flnx::test {
namespace {

namespace fs = std::filesystem;
using timbrado::CompiledCadena;
namespace cadena = timbrado::cadena;

// Checks the compiled cadena programs against libxslt running the SAT stylesheets loaded as
// resources, and the stamp program against xsltproc, over sample documents, kept documents and
// hand-made edge documents. It also runs the gen_cadena.py translator on small stylesheets that
// use constructs it must refuse, and checks that SaveCadena writes P as the validated document's
// text parsed again. The stamp stylesheet path is relative and is appended to SatDir.
const std::string kTfdXslt = "/www.sat.gob.mx/sitio_internet/cfd/TimbreFiscalDigital/cadenaoriginal_TFD_1_1.xslt";

// Pairs a compiled program with the stylesheet resource number that xml::Stylesheet::FromResource
// loads for comparison.
struct Reference {
  const cadena::Program& program;
  std::uint16_t resource;
};

const Reference kReferences[] = {{cadena::kCfdi40Cadena, 1025}, {cadena::kRetenciones20Cadena, 1026}};

// Both cadenas of one document under each program: equal, or the document named.
void ExpectSameAsLibxslt(const xml::Document& doc, const std::string& what) {
  // Every document goes through both programs, including the one for the other root type, so the
  // output of a mismatched root must also agree.
  for (const Reference& r : kReferences) {
    const std::shared_ptr<const xml::Stylesheet> sheet = xml::Stylesheet::FromResource(r.resource);
    ASSERT_NE(sheet, nullptr);
    std::string error;
    const std::optional<std::string> expected = sheet->TransformToText(doc, &error);
    const std::optional<std::string> compiled = CompiledCadena(r.program, doc);
    // In a void helper, ASSERT returns only from this function, so the calling loop goes on to its
    // next document.
    ASSERT_TRUE(expected.has_value()) << what << ": " << error;
    // Optionals are compared, so a program that gives no cadena must match a transform that gives
    // none.
    EXPECT_EQ(compiled, expected) << what << " with resource " << r.resource;
  }
}

std::string Xsltproc(const std::string& xslt, const std::string& xmlPath) {
  // --nonet stops xsltproc from fetching anything over the network. stderr is discarded and both
  // paths are shell-quoted.
  const CommandResult r = Run("xsltproc --nonet " + ShellQuote(xslt) + " " + ShellQuote(xmlPath) + " 2>/dev/null");
  // A non-zero exit is reported as a failure, but the output is still returned for the comparison.
  EXPECT_EQ(r.exitCode, 0) << xmlPath;
  return r.out;
}

TEST(CompiledCadena, EveryKeptDocumentGivesWhatLibxsltGives) {
  const std::vector<std::string> files = KeptDocuments();
  const std::size_t satSamples = XmlFilesUnder(SatDir() + "/samples", false).size();
  EXPECT_GT(satSamples, 10u);
  // The minimum counts stop a missing or shrunken corpus from passing with no comparisons.
  EXPECT_GT(files.size(), satSamples + 100);
  int compared = 0;
  for (const std::string& f : files) {
    xml::Document doc;
    // Documents that fail to load are skipped and are not counted in compared.
    if (!doc.LoadBytes(ReadBytes(f))) continue;  // the tests keep broken documents on purpose
    ExpectSameAsLibxslt(doc, f);
    ++compared;
  }
  EXPECT_GT(compared, 150);
}

TEST(CompiledCadena, SamplesGiveThePublishedCadenas) {
  int published = 0;
  for (const auto& [folder, program] : {std::pair<std::string, const cadena::Program*>{"cfdi40", &cadena::kCfdi40Cadena},
                                        {"ret20", &cadena::kRetenciones20Cadena}}) {
    for (const std::string& f : XmlFilesUnder(SatDir() + "/samples/" + folder, false)) {
      // Drops the four characters of ".xml", so "a.xml" looks for "a.cadena.txt".
      const std::string cadenaPath = f.substr(0, f.size() - 4) + ".cadena.txt";
      if (!PathExists(cadenaPath)) continue;
      xml::Document doc;
      ASSERT_TRUE(doc.LoadBytes(ReadBytes(f))) << f;
      EXPECT_EQ(CompiledCadena(*program, doc), ReadBytes(cadenaPath)) << f;
      ++published;
    }
  }
  // The count is exact, so adding a sample with a published cadena means updating this number.
  EXPECT_EQ(published, 10);
}

// The stamp's own cadena, on each stamp of the samples taken out as a document of its own.
TEST(CompiledCadena, StampsGiveWhatXsltprocGives) {
  TempDir dir;
  int stamps = 0;
  for (const std::string& f : XmlFilesUnder(SatDir() + "/samples", false)) {
    xml::Document doc;
    if (!doc.LoadBytes(ReadBytes(f))) continue;
    // An explicit stack walks the tree depth first and finds every TimbreFiscalDigital by local
    // name at any depth and under any prefix.
    std::vector<xml::Node> pending{doc.DocumentElement()};
    while (!pending.empty()) {
      xml::Node n = pending.back();
      pending.pop_back();
      // Children are pushed before the name check, so the descendants of a non-stamp element are
      // still visited.
      for (xml::Node c = n.FirstChildElement(); c; c = c.NextSiblingElement()) pending.push_back(c);
      if (n.LocalName() != "TimbreFiscalDigital") continue;
      // The running count gives every stamp file a unique name inside the temporary folder.
      const std::string path = dir.path() + "/tfd" + std::to_string(stamps++) + ".xml";
      // The stamp is written to a file for xsltproc and is also parsed in memory as a document of
      // its own for the compiled program.
      WriteBytes(path, n.Xml());
      xml::Document stamp;
      ASSERT_TRUE(stamp.LoadXml(n.Xml()));
      const std::string expected = Xsltproc(SatDir() + kTfdXslt, path);
      EXPECT_EQ(CompiledCadena(cadena::kTimbreFiscalDigital11Cadena, stamp), expected) << f;
      const std::string published = f.substr(0, f.size() - 4) + ".tfd-cadena.txt";
      if (PathExists(published)) {
        // The published stamp cadena, where one exists, is checked against xsltproc's output, not
        // against the compiled result.
        EXPECT_EQ(expected, ReadBytes(published)) << f;
      }
    }
  }
  EXPECT_GT(stamps, 5);
}

// Hand-made documents at the edges; each is held against libxslt, not against typed text.
TEST(CompiledCadena, EdgesGiveWhatLibxsltGives) {
  // These namespace declarations are spliced into the roots below so each case stays short.
  const std::string cfdi = R"(xmlns:cfdi="http://www.sat.gob.mx/cfd/4")";
  const std::string ret = R"(xmlns:retenciones="http://www.sat.gob.mx/esquemas/retencionpago/2")";
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"white space of every kind", "<cfdi:Comprobante " + cfdi +
           " Version=\" 4.0 \" Serie=\"&#9;A&#10;&#13; B  C\t\" Folio=\"\xC2\xA0" "1\xC2\xA0\" Fecha=\"\"/>"},
      {"an optional attribute present and empty", "<cfdi:Comprobante " + cfdi + " Version=\"4.0\" Serie=\"\" Folio=\"   \"/>"},
      {"required attributes absent", "<cfdi:Comprobante " + cfdi + "/>"},
      {"an unknown complement's text and CDATA come out, comments do not",
       "<cfdi:Comprobante " + cfdi + " Version=\"4.0\"><cfdi:Complemento><x:Otro xmlns:x=\"urn:x\" A=\"1\">uno"
           "<x:Hijo>dos<!-- no --><![CDATA[ tres|]]></x:Hijo><?pi no?></x:Otro>cuatro</cfdi:Complemento></cfdi:Comprobante>"},
      {"an element of no namespace", "<cfdi:Comprobante " + cfdi +
           " Version=\"4.0\"><cfdi:Complemento><Emisor Rfc=\"X\">t</Emisor></cfdi:Complemento></cfdi:Comprobante>"},
      {"children out of schema order and repeated", "<cfdi:Comprobante " + cfdi +
           " Version=\"4.0\"><cfdi:Receptor Rfc=\"R1\"/><cfdi:Emisor Rfc=\"E1\"/><cfdi:Emisor Rfc=\"E2\"/>"
           "<cfdi:CfdiRelacionados TipoRelacion=\"01\"><cfdi:CfdiRelacionado UUID=\"u1\"/><cfdi:CfdiRelacionado/>"
           "</cfdi:CfdiRelacionados><cfdi:CfdiRelacionados TipoRelacion=\"02\"/></cfdi:Comprobante>"},
      {"Partes nested inside Partes", "<cfdi:Comprobante " + cfdi + " Version=\"4.0\"><cfdi:Conceptos><cfdi:Concepto "
           "ClaveProdServ=\"1\"><cfdi:Parte Cantidad=\"1\"><cfdi:Parte Cantidad=\"2\"><cfdi:InformacionAduanera "
           "NumeroPedimento=\"p\"/></cfdi:Parte></cfdi:Parte><cfdi:Impuestos><cfdi:Traslados><cfdi:Traslado Base=\"1\"/>"
           "</cfdi:Traslados></cfdi:Impuestos></cfdi:Concepto></cfdi:Conceptos></cfdi:Comprobante>"},
      {"a second Nacional with the attribute the first lacks", "<retenciones:Retenciones " + ret +
           " Version=\"2.0\"><retenciones:Receptor NacionalidadR=\"Nacional\"><retenciones:Nacional/>"
           "<retenciones:Nacional RfcR=\"AAA010101AAA\" CurpR=\" c \"/></retenciones:Receptor></retenciones:Retenciones>"},
      {"the vehicle sale's version test", "<cfdi:Comprobante " + cfdi + " Version=\"4.0\"><cfdi:Conceptos>"
           "<cfdi:Concepto><cfdi:ComplementoConcepto><v:VentaVehiculos xmlns:v=\"http://www.sat.gob.mx/ventavehiculos\" "
           "version=\"1.1\" ClaveVehicular=\"k\" Niv=\"n\"/><v:VentaVehiculos xmlns:v=\"http://www.sat.gob.mx/ventavehiculos\" "
           "version=\" 1.1\" Niv=\"m\"/></cfdi:ComplementoConcepto></cfdi:Concepto></cfdi:Conceptos></cfdi:Comprobante>"},
      {"Detallista values from element text", "<cfdi:Comprobante " + cfdi + " Version=\"4.0\"><cfdi:Complemento>"
           "<d:detallista xmlns:d=\"http://www.sat.gob.mx/detallista\" documentStructureVersion=\"AMC8.1\">"
           "<d:orderIdentification><d:referenceIdentification> a  b </d:referenceIdentification>"
           "<d:referenceIdentification>c<d:x>d</d:x></d:referenceIdentification></d:orderIdentification>"
           "<d:buyer><d:gln>1</d:gln></d:buyer><d:buyer><d:gln>2</d:gln></d:buyer></d:detallista>"
           "</cfdi:Complemento></cfdi:Comprobante>"},
      {"another root", "<retenciones:Retenciones " + ret + " Version=\"2.0\"/>"},
      {"a root no template matches", "<x:Otro xmlns:x=\"urn:x\">texto</x:Otro>"},
  };
  for (const auto& [name, text] : cases) {
    xml::Document doc;
    // A case that fails to parse stops the test and reports the parser's reason next to the case
    // name.
    ASSERT_TRUE(doc.LoadXml(text)) << name << ": " << doc.LastParseError().reason;
    // The expected text always comes from libxslt, never from a typed string.
    ExpectSameAsLibxslt(doc, name);
  }
}

TEST(CompiledCadena, ADocumentWithoutContentHasNone) {
  xml::Document empty;
  // A document with no root element gives nullopt instead of an empty string.
  EXPECT_EQ(CompiledCadena(cadena::kCfdi40Cadena, empty), std::nullopt);
}

// The translator fails (and with it the build) on anything outside what it translates.
TEST(CadenaTranslator, RefusesWhatItDoesNotTranslate) {
  // A minimal stylesheet whose root template writes bars around apply-templates on /c:R. Each case
  // appends one construct, and the closing tag is added when the file is written.
  const std::string head = R"(<xsl:stylesheet version="2.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform" )"
                           R"(xmlns:c="urn:c"><xsl:output method="text" encoding="UTF-8"/>)"
                           R"(<xsl:template match="/">|<xsl:apply-templates select="/c:R"/>||</xsl:template>)";
  // Each pair holds a body and a fragment that must appear in the translator's output.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"(<xsl:template match="c:R"><xsl:choose><xsl:when test="@A">x</xsl:when></xsl:choose></xsl:template>)",
       "xsl:choose is not translated"},
      {R"(<xsl:template match="c:R"><xsl:apply-templates select="c:S[1]"/></xsl:template>)", "expression 'c:S[1]' is not translated"},
      {R"(<xsl:template match="c:R"><xsl:for-each select="ancestor::c:S"/></xsl:template>)", "is not translated"},
      {R"(<xsl:template match="c:R" mode="m"/>)", "attribute mode of xsl:template"},
      {R"(<xsl:template match="c:R/c:S"/>)", "match pattern 'c:R/c:S'"},
      {R"(<xsl:template match="c:R"/><xsl:template match="c:R"/>)", "a second template for c:R"},
      {R"(<xsl:variable name="v" select="1"/>)", "top-level {http://www.w3.org/1999/XSL/Transform}variable"},
      {R"(<xsl:template match="c:R"><b>x</b></xsl:template>)", "literal result element b"},
      {R"x(<xsl:template match="c:R"><xsl:value-of select="concat(@A, @B)"/></xsl:template>)x", "value-of"},
      {R"(<xsl:template match="c:R"><xsl:if test="@A != '1'">x</xsl:if></xsl:template>)", "is not translated"},
      {R"(<xsl:template match="c:R"><xsl:for-each select=".//c:S/c:T"/></xsl:template>)", "// before a step"},
      {R"(<xsl:template match="c:R"><xsl:apply-templates select="x:S"/></xsl:template>)", "prefix x is not declared"},
      {R"(<xsl:include href="http://www.sat.gob.mx/otra.xslt"/>)", "is not relative"},
  };
  const std::string translator = "/usr/bin/python3 " + ShellQuote(SourceDir() + "/tools/gen_cadena.py");
  for (const auto& [body, message] : cases) {
    TempDir dir;
    WriteBytes(dir.path() + "/t.xslt", head + body + "</xsl:stylesheet>");
    // 2>&1 merges stderr into the captured output so the refusal text can be searched.
    const CommandResult r = test::Run(translator + " --sat-dir " + ShellQuote(dir.path()) + " --program T=t.xslt --out " +
                                ShellQuote(dir.path() + "/t.cpp") + " 2>&1");
    // A refusal must exit with code 1, print the "gen_cadena: refused: " prefix and include the
    // case's fragment.
    EXPECT_EQ(r.exitCode, 1) << body;
    EXPECT_NE(r.out.find("gen_cadena: refused: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(message), std::string::npos) << body << "\n" << r.out;
    // A refused translation must not leave a partial output file behind.
    EXPECT_FALSE(PathExists(dir.path() + "/t.cpp"));
  }
  TempDir dir;
  WriteBytes(dir.path() + "/t.xslt", head + "<xsl:template match=\"c:R\"/></xsl:stylesheet>");
  // In the control case the head with one plain template is translated with exit code 0, which
  // shows that the refusals come from the added constructs and not from the head.
  EXPECT_EQ(test::Run(translator + " --sat-dir " + ShellQuote(dir.path()) + " --program T=t.xslt --out " +
                ShellQuote(dir.path() + "/t.cpp") + " 2>&1").exitCode, 0);
}

// SaveCadena writes P from the validated copy when that copy is the whole document: the bytes are
// those of the document's text parsed again under a declaration, with and without an Addenda.
TEST(SaveCadenaFile, PIsTheDocumentParsedAgain) {
  TempDir dir;
  int saved = 0;
  // Kind 1 uses the cfdi40 samples and the "cfdi" prefix, and kind 2 uses ret20 and "retenciones".
  for (int kind : {1, 2}) {
    for (const std::string& sample : Samples(kind == 1 ? "cfdi40" : "ret20")) {
      for (bool addenda : {false, true}) {
        xml::Document source;
        ASSERT_TRUE(source.LoadBytes(ReadBytes(sample)));
        xml::Node root = source.DocumentElement();
        if (addenda) {
          const std::string prefix = kind == 1 ? "cfdi" : "retenciones";
          // The Addenda is created in the root's namespace and holds a Nota element with no
          // namespace. Its attribute has a tab and edge spaces that must survive the reparse
          // unchanged.
          root.AppendChild(source.CreateElement(prefix + ":Addenda", root.NamespaceUri()))
              .AppendChild(source.CreateElement("Nota"))
              .SetAttribute("Texto", " uno\tdos ");
        }
        // The test document is built from the root's markup only, so any declaration in the source
        // file is dropped.
        TestDocument doc(kind, root.Xml());
        const std::string path = dir.path() + "/P" + std::to_string(saved++) + ".xml";
        timbrado::SaveCadena(doc, path, kSatNoCertificado, "MIIB");
        // A non-zero result code stops the test before the file is compared, and StatusText is
        // shown.
        ASSERT_EQ(doc.State.ResultCode, 0) << sample << ": " << doc.State.StatusText.Text();
        xml::Document reparsed;
        // The expected bytes come from parsing the root's markup again under a declaration
        // followed by CRLF, and serialising the result.
        ASSERT_TRUE(reparsed.LoadXml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + doc.Root().Xml()));
        EXPECT_EQ(ReadBytes(path), reparsed.Xml()) << sample << (addenda ? " with an Addenda" : "");
      }
    }
  }
  // Two kinds, several samples each and two Addenda variants must give more than 20 saved files.
  EXPECT_GT(saved, 20);
}

}  // namespace
}  // namespace flnx::test
