// A node imported from another Document is the node Clone would have made inside that Document,
// now owned by the importing one; the source Document is left as it was.
#include <gtest/gtest.h>

#include <string>

#include "platform/xml/document.h"
#include "xml/xml_test_support.h"

namespace flnx::xml {
namespace {

using test::Canonical;

// Declarations on the root, on a complement sample, and an attribute in the xsi namespace.
constexpr const char* kSource =
    "<TemplateRoot><cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" Version=\"4.0\"><cfdi:Conceptos>"
    "<cfdi:Concepto Descripcion=\"Caf\xC3\xA9 &amp; t\xC3\xA9\"><cfdi:Impuestos><cfdi:Traslados/></cfdi:Impuestos>"
    "</cfdi:Concepto></cfdi:Conceptos><cfdi:Complemento><divisas:Divisas "
    "xmlns:divisas=\"http://www.sat.gob.mx/divisas\" xsi:schemaLocation=\"http://www.sat.gob.mx/divisas d.xsd\" "
    "version=\"1.0\"><divisas:Nota/></divisas:Divisas></cfdi:Complemento></cfdi:Comprobante></TemplateRoot>";

Node Concepto(const Document& d) {
  return d.DocumentElement().FirstChildElement().FirstChildElement().FirstChildElement();
}

Node Divisas(const Document& d) {
  return d.DocumentElement().FirstChildElement().FirstChildElement().NextSiblingElement().FirstChildElement();
}

TEST(ImportNode, GivesWhatCloneGivesOwnedByTheImportingDocument) {
  Document source;
  ASSERT_TRUE(source.LoadXml(kSource)) << source.LastParseError().reason;
  const std::string before = source.Xml();
  for (bool deep : {false, true}) {
    SCOPED_TRACE(deep ? "deep" : "shallow");
    for (Node original : {Concepto(source), Divisas(source)}) {
      Document target;
      ASSERT_TRUE(target.LoadXml(kSource));
      const Node imported = target.ImportNode(original, deep);
      const Node cloned = (original == Concepto(source) ? Concepto(target) : Divisas(target)).Clone(deep);
      EXPECT_EQ(imported.OwnerDocument(), &target);
      EXPECT_FALSE(imported.Parent());
      EXPECT_EQ(Canonical(imported.Xml()), Canonical(cloned.Xml()));
      // Put in place of the original, the copy leaves the same document behind.
      Document a, b;
      ASSERT_TRUE(a.LoadXml(kSource));
      ASSERT_TRUE(b.LoadXml(kSource));
      const Node inA = original == Concepto(source) ? Concepto(a) : Divisas(a);
      const Node inB = original == Concepto(source) ? Concepto(b) : Divisas(b);
      inA.Parent().ReplaceChild(a.ImportNode(original, deep), inA);
      inB.Parent().ReplaceChild(inB.Clone(deep), inB);
      EXPECT_EQ(a.Xml(), b.Xml());
    }
  }
  EXPECT_EQ(source.Xml(), before);
}

}  // namespace
}  // namespace flnx::xml
