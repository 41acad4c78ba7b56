// The two built-in templates as loaded documents: the node library's shape, the attributes of the
// roots, and every root's namespace checked against the SAT schema its schema location names.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "document/templates.h"
#include "foundation/dom_helpers.h"
#include "platform/xml/document.h"
#include "support/test_support.h"

namespace flnx::timbrado {
namespace {

// Collects only the element children's names in document order, leaving out comments and text.
std::vector<std::string> ChildNames(xml::Node node) {
  std::vector<std::string> names;
  for (xml::Node c = node.FirstChildElement(); c; c = c.NextSiblingElement()) names.push_back(c.Name());
  return names;
}

// Visits the node and then every child recursively in document order, including comment and text
// nodes, so callers filter by node type.
void Walk(xml::Node node, const std::function<void(xml::Node)>& f) {
  f(node);
  for (xml::Node c : node.Children()) Walk(c, f);
}

// A parse failure is reported with the parser's reason, but the document is still returned so the
// test goes on.
xml::Document Load(const std::string& text) {
  xml::Document doc;
  EXPECT_TRUE(doc.LoadXml(text)) << doc.LastParseError().reason;
  return doc;
}

// Both templates are a single line that begins with TemplateRoot followed by two blanks; the
// version argument does not change the text, because the CFDI template always holds Version="4.0".
TEST(Templates, TextIsOneLineAndTheVersionChangesNothing) {
  for (const std::string& text : {BuildCfdi40Template("4.0"), BuildRetenciones20Template("2.0")}) {
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.rfind("<TemplateRoot>  <", 0), 0u);
  }
  EXPECT_EQ(BuildCfdi40Template("3.3"), BuildCfdi40Template("4.0"));
  EXPECT_EQ(BuildRetenciones20Template("1.0"), BuildRetenciones20Template(""));
  EXPECT_NE(BuildCfdi40Template("4.0").find("Version=\"4.0\" >"), std::string::npos);
}

// The full CFDI template holds every optional section of the Comprobante and all 28 complement
// roots, from the stamp to detallista; CfdiDocument copies its prototypes from this library.
TEST(Templates, CfdiNodeLibraryShape) {
  xml::Document doc = Load(BuildCfdi40Template("4.0"));
  xml::Node templateRoot = doc.DocumentElement();
  EXPECT_EQ(templateRoot.Name(), "TemplateRoot");
  EXPECT_TRUE(templateRoot.Attributes().empty());
  ASSERT_EQ(ChildNames(templateRoot), std::vector<std::string>{"cfdi:Comprobante"});
  xml::Node comprobante = templateRoot.FirstChildElement();
  EXPECT_EQ(ChildNames(comprobante),
            (std::vector<std::string>{"cfdi:InformacionGlobal", "cfdi:CfdiRelacionados", "cfdi:Emisor",
                                      "cfdi:Receptor", "cfdi:Conceptos", "cfdi:Impuestos",
                                      "cfdi:Complemento", "cfdi:Addenda"}));
  const auto complementos = ChildNames(FindElementByName("cfdi:Complemento", &doc));
  ASSERT_EQ(complementos.size(), 28u);
  EXPECT_EQ(complementos.front(), "tfd:TimbreFiscalDigital");
  EXPECT_EQ(complementos.back(), "detallista:detallista");
  EXPECT_EQ(ChildNames(FindElementByName("cfdi:ComplementoConcepto", &doc)),
            (std::vector<std::string>{"iedu:instEducativas", "ventavehiculos:VentaVehiculos"}));
  EXPECT_EQ(FindElementByName("cfdi:InformacionAduanera", &doc).Parent().Name(), "cfdi:Concepto");
  EXPECT_EQ(FindElementByName("cartaporte30:Domicilio", &doc).Parent().Name(), "cartaporte30:Ubicacion");
  EXPECT_EQ(FindElementByName("cartaporte31:Contenedor", &doc).Parent().Name(),
            "cartaporte31:TransporteMaritimo");

  // Element names are counted to find those used more than once, and comments are counted on their
  // own; no node anywhere has text content, so child counts see only elements and comments.
  std::map<std::string, int> kinds;
  int withAttributes = 0, comments = 0;
  Walk(templateRoot, [&](xml::Node n) {
    if (n.Type() == xml::NodeType::kComment) ++comments;
    EXPECT_NE(n.Type(), xml::NodeType::kText) << "no element has text content";
    if (!n.IsElement()) return;
    ++kinds[n.Name()];
    if (!n.Attributes().empty()) ++withAttributes;
  });
  std::set<std::string> twice;
  for (const auto& [name, count] : kinds)
    if (count > 1) twice.insert(name);
  // Only the Domicilio and Contenedor elements of both cartaporte versions appear more than once,
  // so a lookup of the first element by one of these names gets only the first of several
  // placements.
  EXPECT_EQ(twice, (std::set<std::string>{"cartaporte30:Domicilio", "cartaporte30:Contenedor",
                                          "cartaporte31:Domicilio", "cartaporte31:Contenedor"}));
  // Only the Comprobante and the 30 complement and sample roots carry attributes; every deeper
  // element is bare.
  EXPECT_EQ(withAttributes, 31) << "cfdi:Comprobante and the 30 sample roots";
  EXPECT_EQ(comments, 38);
}

// The parser keeps attributes in source order, so these lists pin the order in which the roots
// write their declarations and attributes.
TEST(Templates, RootAttributesInOrder) {
  xml::Document doc = Load(BuildCfdi40Template("4.0"));
  auto names = [](xml::Node n) {
    std::vector<std::string> out;
    for (const auto& a : n.Attributes()) out.push_back(a.name);
    return out;
  };
  EXPECT_EQ(names(FindElementByName("cfdi:Comprobante", &doc)),
            (std::vector<std::string>{"xmlns:cfdi", "xmlns:xsi", "xsi:schemaLocation", "Version"}));
  EXPECT_EQ(names(FindElementByName("tfd:TimbreFiscalDigital", &doc)),
            (std::vector<std::string>{"xmlns:tfd", "xsi:schemaLocation", "Version", "UUID",
                                      "FechaTimbrado", "RfcProvCertif", "SelloCFD",
                                      "NoCertificadoSAT", "SelloSAT"}));
  xml::Node donat = FindElementByName("donat:Donatarias", &doc);
  EXPECT_EQ(donat.GetAttribute("xsi:schemaLocation"),
            "http://www.sat.gob.mx/donat http://www.sat.gob.mx/sitio_internet/cfd/donat/donat11.xsd");
  // value_or("") turns a missing attribute into a failed search instead of dereferencing an empty
  // optional; the accented words check that UTF-8 text survives loading.
  const std::string leyenda = donat.GetAttribute("leyenda").value_or("");
  for (const char* word : {"será", "reproducción", "términos"})
    EXPECT_NE(leyenda.find(word), std::string::npos) << word;
  EXPECT_EQ(FindElementByName("valesdedespensa:ValesDeDespensa", &doc).GetAttribute("tipoOperacion"),
            "monedero electrónico");
  EXPECT_EQ(FindElementByName("consumodecombustibles11:ConsumoDeCombustibles", &doc)
                .GetAttribute("tipoOperacion"),
            "monedero electrónico");
  EXPECT_EQ(FindElementByName("detallista:detallista", &doc).GetAttribute("documentStructureVersion"),
            "AMC8.1");
}

// Each root declares its own prefix for the namespace that the SAT schema at its schema location
// targets (read from the SAT's files), and that schema declares the root's element.
void CheckRootsAgainstSatSchemas(const std::string& text, std::size_t expectedRoots) {
  // A root is any element carrying xsi:schemaLocation, whatever its depth in the template.
  xml::Document doc = Load(text);
  std::size_t roots = 0;
  Walk(doc.DocumentElement(), [&](xml::Node n) {
    if (!n.IsElement() || !n.HasAttribute("xsi:schemaLocation")) return;
    ++roots;
    const std::string location = *n.GetAttribute("xsi:schemaLocation");
    // The schema location is split at the first blank into the namespace and the schema address.
    const auto blank = location.find(' ');
    ASSERT_NE(blank, std::string::npos) << location;
    const std::string ns = location.substr(0, blank);
    const std::string address = location.substr(blank + 1);
    // The root must itself declare its prefix, with the same URI the parser resolved for it.
    EXPECT_EQ(n.GetAttribute("xmlns:" + n.Prefix()), n.NamespaceUri()) << n.Name();
    // This root is pinned to exact values for its location and namespace and skips the schema-file
    // check below.
    if (n.Name() == "planesderetiro11:Planesderetiro") {
      EXPECT_EQ(address, "http://www.sat.gob.mx/esquemas/retencionpago/1/planesderetiro11/planesderetiro.xsd");
      EXPECT_EQ(ns, "http://www.sat.gob.mx/esquemas/retencionpago/1/planesderetiro");
      EXPECT_EQ(n.NamespaceUri(), "http://www.sat.gob.mx/esquemas/retencionpago/1/planesderetiro11");
      return;
    }
    EXPECT_EQ(ns, n.NamespaceUri()) << n.Name();
    ASSERT_EQ(address.rfind("http://www.sat.gob.mx/", 0), 0u) << address;
    const std::string schema = test::ReadBytes(test::SatDir() + "/www.sat.gob.mx/" + address.substr(22));
    const auto at = schema.find("targetNamespace=\"");
    ASSERT_NE(at, std::string::npos) << address;
    // 17 is the length of targetNamespace=" so start points at the first character of the
    // namespace value.
    const auto start = at + 17;
    EXPECT_EQ(schema.substr(start, schema.find('"', start) - start), n.NamespaceUri()) << n.Name();
    // This is a plain text search for name="LocalName" anywhere in the schema, not a check that
    // the name is a top-level element.
    EXPECT_NE(schema.find("name=\"" + n.LocalName() + "\""), std::string::npos) << n.Name();
  });
  EXPECT_EQ(roots, expectedRoots);
}

// 31 roots: the Comprobante plus the 30 complement and sample roots counted among the elements
// with attributes.
TEST(Templates, CfdiRootsMatchTheSatSchemas) { CheckRootsAgainstSatSchemas(BuildCfdi40Template(""), 31); }

TEST(Templates, RetencionesRootsMatchTheSatSchemas) {
  CheckRootsAgainstSatSchemas(BuildRetenciones20Template(""), 15);
}

// The withholding template follows the same pattern: Version "2.0" on the root, ten sections and
// 14 complement roots with the stamp first.
TEST(Templates, RetencionesNodeLibraryShape) {
  xml::Document doc = Load(BuildRetenciones20Template("2.0"));
  xml::Node root = doc.DocumentElement().FirstChildElement();
  EXPECT_EQ(root.Name(), "retenciones:Retenciones");
  EXPECT_EQ(root.GetAttribute("Version"), "2.0");
  EXPECT_EQ(ChildNames(root),
            (std::vector<std::string>{"retenciones:CfdiRetenRelacionados", "retenciones:Emisor",
                                      "retenciones:Receptor", "retenciones:Nacional",
                                      "retenciones:Extranjero", "retenciones:Periodo",
                                      "retenciones:Totales", "retenciones:ImpRetenidos",
                                      "retenciones:Complemento", "retenciones:Addenda"}));
  const auto complementos = ChildNames(FindElementByName("retenciones:Complemento", &doc));
  ASSERT_EQ(complementos.size(), 14u);
  EXPECT_EQ(complementos[0], "tfd:TimbreFiscalDigital");
  EXPECT_EQ(ChildNames(FindElementByName("plataformasTecnologicas:DetallesDelServicio", &doc)),
            (std::vector<std::string>{"plataformasTecnologicas:ImpuestosTrasladadosdelServicio",
                                      "plataformasTecnologicas:ContribucionGubernamental",
                                      "plataformasTecnologicas:ComisionDelServicio"}));
}

}  // namespace
}  // namespace flnx::timbrado
