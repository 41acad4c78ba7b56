// Namespace behaviour of clone, insert, move and removal of declarations, compared in canonical
// form (xmllint --c14n) with the XML the DOM is expected to hold.
#include <gtest/gtest.h>

#include "platform/com_error.h"
#include "platform/xml/document.h"
#include "xml/xml_test_support.h"

namespace flnx::xml {
namespace {

using test::Canonical;

// URIs of the three namespaces the template uses, for comparing NamespaceUri() and declaration
// values.
constexpr const char* kCfdi = "http://www.sat.gob.mx/cfd/4";
constexpr const char* kXsi = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char* kDivisas = "http://www.sat.gob.mx/divisas";

// A small template shaped like the CFDI one: a wrapper, the root with its declarations, and
// complement samples that declare their own prefix and schema location.
constexpr const char* kTemplate =
    "<TemplateRoot><cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xsi:schemaLocation=\"http://www.sat.gob.mx/cfd/4 http://www.sat.gob.mx/sitio_internet/cfd/4/cfdv40.xsd\" "
    "Version=\"4.0\" ><cfdi:Emisor/><cfdi:Conceptos><cfdi:Concepto><cfdi:Impuestos/></cfdi:Concepto>"
    "</cfdi:Conceptos><cfdi:Complemento><divisas:Divisas xmlns:divisas=\"http://www.sat.gob.mx/divisas\" "
    "xsi:schemaLocation=\"http://www.sat.gob.mx/divisas http://www.sat.gob.mx/sitio_internet/cfd/divisas/divisas.xsd\" "
    "version=\"1.0\"/></cfdi:Complemento></cfdi:Comprobante></TemplateRoot>";

// Loads the template afresh for each test and keeps handles to its Comprobante, Conceptos and
// Complemento, which the tests edit in place.
class NamespaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(doc.LoadXml(kTemplate)) << doc.LastParseError().reason;
    comprobante = doc.DocumentElement().FirstChildElement();
    // Comprobante's children are Emisor, Conceptos and Complemento in that order, so Conceptos is
    // the second element child and Complemento the third.
    conceptos = comprobante.FirstChildElement().NextSiblingElement();
    complemento = conceptos.NextSiblingElement();
  }

  // Counts occurrences of part in text, overlapping ones included, since the search restarts one
  // character after each hit: Count("aaa", "aa") is 2. Used to check how many times a declaration
  // is written.
  static int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  Document doc;
  Node comprobante, conceptos, complemento;
};

TEST_F(NamespaceTest, PrototypeCopyInsertedUnderItsPrefixCarriesNoDeclaration) {
  // A shallow clone of Concepto: it has no Impuestos child and, being detached, no parent to
  // inherit the cfdi binding from.
  Node prototype = conceptos.FirstChildElement().Clone(false);
  Node copy = conceptos.AppendChild(prototype.Clone(true));
  copy.SetAttribute("Cantidad", "1");
  // Detached, the prototype declares what it needs; inserted, the copy relies on the root.
  EXPECT_EQ(Canonical(prototype.Xml()), Canonical("<cfdi:Concepto xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\"/>"));
  const std::string xml = doc.Xml();
  // The inserted copy adds no declaration of its own, so the root's xmlns:cfdi is the only one in
  // the output.
  EXPECT_EQ(Count(xml, "xmlns:cfdi="), 1) << xml;
  EXPECT_EQ(Canonical(xml),
            Canonical("<TemplateRoot><cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\" "
                      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                      "xsi:schemaLocation=\"http://www.sat.gob.mx/cfd/4 http://www.sat.gob.mx/sitio_internet/cfd/4/cfdv40.xsd\" "
                      "Version=\"4.0\"><cfdi:Emisor/><cfdi:Conceptos><cfdi:Concepto><cfdi:Impuestos/></cfdi:Concepto>"
                      "<cfdi:Concepto Cantidad=\"1\"/></cfdi:Conceptos><cfdi:Complemento><divisas:Divisas "
                      "xmlns:divisas=\"http://www.sat.gob.mx/divisas\" xsi:schemaLocation=\"http://www.sat.gob.mx/divisas "
                      "http://www.sat.gob.mx/sitio_internet/cfd/divisas/divisas.xsd\" version=\"1.0\"/></cfdi:Complemento>"
                      "</cfdi:Comprobante></TemplateRoot>"));
}

TEST_F(NamespaceTest, ComplementRootBoundToTheRootDeclarationOnceItsOwnAreRemoved) {
  Node prototype = complemento.FirstChildElement().Clone(false);
  complemento.RemoveChild(complemento.FirstChildElement());
  // What declaring a complement on the root and inserting its root does.
  comprobante.SetAttribute("xmlns:divisas", kDivisas);
  comprobante.SetAttribute("xsi:schemaLocation", comprobante.GetAttribute("xsi:schemaLocation").value() +
                                                     " http://www.sat.gob.mx/divisas divisas.xsd");
  Node root = complemento.AppendChild(prototype.Clone(true));
  // With the root now declaring the same prefix and URI, the copy's own declaration and schema
  // location can go while the element stays in the divisas namespace.
  root.RemoveAttribute("xmlns:divisas");
  root.RemoveAttribute("xsi:schemaLocation");
  root.SetAttribute("tipoOperacion", "venta");

  EXPECT_EQ(root.NamespaceUri(), kDivisas);
  EXPECT_EQ(root.Name(), "divisas:Divisas");
  EXPECT_FALSE(root.HasAttribute("xmlns:divisas"));
  // Serialised alone, Complemento and its child re-declare the prefixes they use. xmlns:xsi no
  // longer appears, since nothing under Complemento uses xsi.
  EXPECT_EQ(Canonical(complemento.Xml()),
            Canonical("<cfdi:Complemento xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\"><divisas:Divisas "
                      "xmlns:divisas=\"http://www.sat.gob.mx/divisas\" version=\"1.0\" tipoOperacion=\"venta\"/>"
                      "</cfdi:Complemento>"));
  const std::string xml = doc.Xml();
  // In the whole document only the root's declaration is written, and the element comes out bare.
  EXPECT_EQ(Count(xml, "xmlns:divisas="), 1) << xml;
  EXPECT_NE(xml.find("<divisas:Divisas version=\"1.0\" tipoOperacion=\"venta\"/>"), std::string::npos) << xml;
}

TEST_F(NamespaceTest, RemovingTheOnlyDeclarationKeepsTheBindingWhenSerialised) {
  Node divisas = complemento.FirstChildElement();
  // Nothing above Divisas declares its prefix now. The element still keeps its URI, and
  // serialisation writes a declaration for it, so the markup reads back bound.
  divisas.RemoveAttribute("xmlns:divisas");
  EXPECT_FALSE(divisas.GetAttribute("xmlns:divisas").has_value());
  EXPECT_EQ(divisas.NamespaceUri(), kDivisas);
  Document reread;
  ASSERT_TRUE(reread.LoadXml(doc.Xml())) << doc.Xml();
  // From the wrapper to Comprobante, then Emisor, Conceptos and Complemento as siblings, and
  // Divisas as Complemento's first child.
  Node again = reread.DocumentElement().FirstChildElement().FirstChildElement().NextSiblingElement()
                   .NextSiblingElement().FirstChildElement();
  EXPECT_EQ(again.Name(), "divisas:Divisas");
  EXPECT_EQ(again.NamespaceUri(), kDivisas);
  // The declaration the root gains later makes the element's own one superfluous.
  comprobante.SetAttribute("xmlns:divisas", kDivisas);
  EXPECT_EQ(Count(doc.Xml(), "xmlns:divisas="), 1);
}

TEST_F(NamespaceTest, InnerElementSerialisesWithTheDeclarationsItUses) {
  Node concepto = conceptos.FirstChildElement();
  // Xml() of an inner element adds the inherited declarations it uses: cfdi for Concepto, and for
  // Divisas also xsi, which its xsi:schemaLocation needs.
  EXPECT_EQ(Canonical(concepto.Xml()),
            Canonical("<cfdi:Concepto xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\"><cfdi:Impuestos/></cfdi:Concepto>"));
  Node divisas = complemento.FirstChildElement();
  EXPECT_EQ(Canonical(divisas.Xml()),
            Canonical("<divisas:Divisas xmlns:divisas=\"http://www.sat.gob.mx/divisas\" "
                      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\""
                      "http://www.sat.gob.mx/divisas http://www.sat.gob.mx/sitio_internet/cfd/divisas/divisas.xsd\" "
                      "version=\"1.0\"/>"));
  // The root element without the wrapper, as the stamping pipeline takes it.
  Document alone;
  // The root's markup, declarations included, loads on its own and serialises back to the same
  // canonical form.
  ASSERT_TRUE(alone.LoadXml(comprobante.Xml()));
  EXPECT_EQ(Canonical(alone.Xml()), Canonical(comprobante.Xml()));
}

TEST_F(NamespaceTest, ElementMovedFromAnotherDocumentKeepsItsNamespacesAfterThatDocumentIsGone) {
  Node moved;
  {
    Document caller;
    ASSERT_TRUE(caller.LoadXml("<w:wrap xmlns:w=\"urn:w\" xmlns:d=\"urn:d\" xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\">"
                               "<d:item d:code=\"7\"><cfdi:Nota>x</cfdi:Nota></d:item></w:wrap>"));
    // AppendChild of another document's node moves it: its owner becomes doc, and the caller's
    // wrapper loses its child.
    moved = complemento.AppendChild(caller.DocumentElement().FirstChildElement());
    EXPECT_EQ(moved.OwnerDocument(), &doc);
    EXPECT_FALSE(caller.DocumentElement().FirstChildElement());
  }
  // After caller is destroyed, the moved node still knows its URIs. Serialised alone, it declares
  // d and cfdi but not the unused w.
  EXPECT_EQ(moved.NamespaceUri(), "urn:d");
  EXPECT_EQ(Canonical(moved.Xml()),
            Canonical("<d:item xmlns:d=\"urn:d\" d:code=\"7\"><cfdi:Nota xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\">x"
                      "</cfdi:Nota></d:item>"));
  const std::string xml = doc.Xml();
  EXPECT_EQ(Count(xml, "xmlns:cfdi="), 1) << xml;  // the root's declaration serves cfdi:Nota
  // d is declared once, on the moved element, since nothing above it binds that prefix.
  EXPECT_EQ(Count(xml, "xmlns:d="), 1) << xml;
}

TEST_F(NamespaceTest, WholeRootOfALoadedComplementMovesWithItsOwnDeclarations) {
  {
    Document caller;
    ASSERT_TRUE(caller.LoadXml("<?xml version=\"1.0\"?><leyendasFisc:LeyendasFiscales "
                               "xmlns:leyendasFisc=\"http://www.sat.gob.mx/leyendasFiscales\" "
                               "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"a b\" "
                               "version=\"1.0\"><leyendasFisc:Leyenda textoLeyenda=\"t\"/></leyendasFisc:LeyendasFiscales>"));
    // caller's whole document element moves, attributes and all, before caller is destroyed at the
    // end of the block.
    complemento.AppendChild(caller.DocumentElement());
  }
  EXPECT_EQ(Canonical(complemento.Xml()),
            Canonical("<cfdi:Complemento xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\"><divisas:Divisas "
                      "xmlns:divisas=\"http://www.sat.gob.mx/divisas\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                      "xsi:schemaLocation=\"http://www.sat.gob.mx/divisas http://www.sat.gob.mx/sitio_internet/cfd/divisas/divisas.xsd\" "
                      "version=\"1.0\"/><leyendasFisc:LeyendasFiscales xmlns:leyendasFisc=\"http://www.sat.gob.mx/leyendasFiscales\" "
                      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"a b\" version=\"1.0\"><leyendasFisc:Leyenda textoLeyenda=\"t\"/>"
                      "</leyendasFisc:LeyendasFiscales></cfdi:Complemento>"));
  // The loaded root's own xmlns:xsi is an attribute it keeps, as the caller wrote it.
  EXPECT_TRUE(complemento.LastChild().HasAttribute("xmlns:xsi"));
}

TEST_F(NamespaceTest, DetachedNodeOutlivesTheMoveOfItsFormerAncestor) {
  Node impuestos;
  {
    Document other;
    Node concepto = conceptos.FirstChildElement();
    // Impuestos is detached first, so it stays with doc while its former parent moves on.
    impuestos = concepto.RemoveChild(concepto.FirstChildElement());
    other.AsNode().AppendChild(concepto);  // the former parent leaves for a document that dies
    // As other's document element, the Concepto writes the cfdi declaration it needs.
    EXPECT_EQ(Canonical(other.Xml()), Canonical("<cfdi:Concepto xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\"/>"));
  }
  // The detached node is still owned by doc and usable after other is destroyed.
  EXPECT_EQ(impuestos.OwnerDocument(), &doc);
  EXPECT_EQ(Canonical(impuestos.Xml()), Canonical("<cfdi:Impuestos xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\"/>"));
  conceptos.AppendChild(impuestos);
  // Reinserted, Impuestos uses the root's declaration and adds none.
  EXPECT_EQ(Count(doc.Xml(), "xmlns:cfdi="), 1);
}

TEST_F(NamespaceTest, CloneCopiesDeclarationsAsAttributesAndChildrenOnlyWhenDeep) {
  Node divisas = complemento.FirstChildElement();
  Node shallow = conceptos.FirstChildElement().Clone(false);
  // A shallow clone has no children, while the deep one below keeps its single Impuestos.
  EXPECT_EQ(shallow.ChildCount(), 0u);
  EXPECT_FALSE(shallow.HasAttribute("xmlns:cfdi"));  // inherited, not an attribute of its own
  Node deep = conceptos.FirstChildElement().Clone(true);
  EXPECT_EQ(deep.ChildCount(), 1u);
  Node copy = divisas.Clone(false);
  std::vector<std::string> names;
  for (const Attribute& a : copy.Attributes()) names.push_back(a.name);
  // Only the declaration written on Divisas itself is copied, as an ordinary attribute in its
  // original place; xmlns:xsi from the root is not.
  EXPECT_EQ(names, (std::vector<std::string>{"xmlns:divisas", "xsi:schemaLocation", "version"}));
  EXPECT_FALSE(copy.Parent());
  EXPECT_EQ(copy.OwnerDocument(), &doc);
}

TEST_F(NamespaceTest, DeclarationsReadAndWrittenAsAttributes) {
  EXPECT_EQ(comprobante.GetAttribute("xmlns:cfdi"), kCfdi);
  EXPECT_EQ(comprobante.GetAttribute("xmlns:xsi"), kXsi);
  EXPECT_FALSE(comprobante.HasAttribute("xmlns"));
  EXPECT_FALSE(comprobante.HasAttribute("xmlns:CFDI"));
  // A declaration in use cannot be pointed elsewhere; an unused one can.
  EXPECT_THROW(comprobante.SetAttribute("xmlns:cfdi", "urn:other"), ComError);
  comprobante.SetAttribute("xmlns:extra", "urn:one");
  comprobante.SetAttribute("xmlns:extra", "urn:two");
  EXPECT_EQ(comprobante.GetAttribute("xmlns:extra"), "urn:two");
  comprobante.RemoveAttribute("xmlns:extra");
  EXPECT_FALSE(comprobante.HasAttribute("xmlns:extra"));
  // Once removed, the unused declaration is not written anywhere.
  EXPECT_EQ(Count(doc.Xml(), "xmlns:extra"), 0);
  // A prefixed attribute needs its prefix in scope.
  EXPECT_THROW(comprobante.SetAttribute("nope:x", "1"), ComError);
  // xsi is bound on the root, so a new attribute under that prefix is accepted.
  comprobante.SetAttribute("xsi:noNamespaceSchemaLocation", "x.xsd");
  EXPECT_EQ(comprobante.GetAttribute("xsi:noNamespaceSchemaLocation"), "x.xsd");
}

TEST(DefaultNamespace, ElementWithoutNamespaceMovedUnderADefaultNamespaceStaysWithout) {
  Document doc;
  ASSERT_TRUE(doc.LoadXml("<a xmlns=\"urn:a\"><b/></a>"));
  Document other;
  ASSERT_TRUE(other.LoadXml("<plain><inner/></plain>"));
  // <plain> has no namespace, while its new parent puts a default one in scope.
  Node moved = doc.DocumentElement().AppendChild(other.DocumentElement());
  EXPECT_EQ(moved.NamespaceUri(), "");
  // To keep <plain> out of urn:a, the serialiser writes xmlns="" on it, and <inner> inherits the
  // empty default.
  EXPECT_EQ(Canonical(doc.Xml()), Canonical("<a xmlns=\"urn:a\"><b/><plain xmlns=\"\"><inner/></plain></a>"));
  Document reread;
  ASSERT_TRUE(reread.LoadXml(doc.Xml()));
  EXPECT_EQ(reread.DocumentElement().LastChild().NamespaceUri(), "");
  EXPECT_EQ(reread.DocumentElement().FirstChild().NamespaceUri(), "urn:a");
}

TEST(CreatedElements, CarryTheirNamespaceWithoutAnAttribute) {
  Document doc;
  ASSERT_TRUE(doc.LoadXml("<r xmlns:p=\"urn:p\"/>"));
  // The element carries urn:p as its namespace but no xmlns:p attribute; a declaration appears
  // only in its serialised form.
  Node e = doc.CreateElement("p:e", "urn:p");
  EXPECT_FALSE(e.HasAttribute("xmlns:p"));
  EXPECT_EQ(Canonical(e.Xml()), Canonical("<p:e xmlns:p=\"urn:p\"/>"));
  doc.DocumentElement().AppendChild(e);
  // Under r, which already declares p, no declaration is written on the child.
  EXPECT_EQ(Canonical(doc.Xml()), Canonical("<r xmlns:p=\"urn:p\"><p:e/></r>"));
  // A prefix with an empty namespace URI is refused.
  EXPECT_THROW(doc.CreateElement("q:e", ""), ComError);
}

// A namespace URI holding "&" (parsed, or set on an element) is written escaped, so the markup
// reads back with the same URIs, also where an inner element borrows the declaration.
TEST(NamespaceUriMarkup, SerialisedDeclarationsReadBack) {
  Document doc;
  // The parsed declaration's &amp; becomes a plain & in the URI.
  ASSERT_TRUE(doc.LoadXml("<a:r xmlns:a=\"urn:a?b=1&amp;c='2'\"><a:k/></a:r>"));
  Node root = doc.DocumentElement();
  root.SetAttribute("xmlns:q", "urn:q?x=1&y='2'");
  Node inner = root.AppendChild(doc.CreateElement("q:i", "urn:q?x=1&y='2'"));
  // Each of the four serialisations must parse back, and its top element must carry the URI of its
  // prefix: q for the created inner element, a for the rest.
  for (const std::string& xml : {doc.Xml(), root.Xml(), root.FirstChildElement().Xml(), inner.Xml()}) {
    SCOPED_TRACE(xml);
    Document back;
    ASSERT_TRUE(back.LoadXml(xml));
    const Node top = back.DocumentElement();
    EXPECT_EQ(top.NamespaceUri(), top.Prefix() == "q" ? "urn:q?x=1&y='2'" : "urn:a?b=1&c='2'");
  }
  Document back;
  ASSERT_TRUE(back.LoadXml(doc.Xml()));
  // The declaration attribute also reads back unescaped.
  EXPECT_EQ(back.DocumentElement().GetAttribute("xmlns:q"), "urn:q?x=1&y='2'");
  // The document itself keeps its URIs as they were.
  EXPECT_EQ(root.NamespaceUri(), "urn:a?b=1&c='2'");
}

// A name the markup cannot carry is refused, and the element keeps XML that reads back.
TEST(AttributeNames, NamesXmlCannotCarryAreRefused) {
  Document doc;
  ASSERT_TRUE(doc.LoadXml("<a:r xmlns:a=\"urn:a\"/>"));
  Node root = doc.DocumentElement();
  // Each name holds something the markup can't carry where it stands: a '<', a space, an '=' or a
  // quote, or a leading digit in the name or the prefix.
  for (const char* name : {"xmlns<p", "a b", "1a", "a:b c", "a<:b", "xmlns:p q", "xmlns:1p", "x=y", "a\"b"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(root.SetAttribute(name, "urn:v"), ComError);
  }
  root.SetAttribute("xmlns:p", "urn:p");
  // p:ok is accepted only because xmlns:p was set just before. xml:lang needs no declaration,
  // since the xml prefix is always bound.
  root.SetAttribute("p:ok", "1");
  root.SetAttribute("xml:lang", "es");
  Document back;
  ASSERT_TRUE(back.LoadXml(doc.Xml())) << doc.Xml();
  // xmlns:a from the markup plus the three set here, so the refused names left nothing behind.
  EXPECT_EQ(back.DocumentElement().Attributes().size(), 4u);
}

}  // namespace
}  // namespace flnx::xml
