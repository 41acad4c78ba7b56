// A new CFDI document: the live skeleton, the prototypes and references taken from the template,
// the refused version, and saving the XML and the PAC account.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "document/cfdi_document.h"
#include "document/document_settings.h"
#include "document_test_util.h"
#include "foundation/dom_helpers.h"
#include "support/test_support.h"

namespace flnx::timbrado {
namespace {

using test::Lines;
using test::NewDocument;
using test::ReadBytes;
using test::TempDir;

// Collects only the element children's qualified names in document order, skipping text and
// comment nodes, so a vector comparison checks both which children exist and their order.
std::vector<std::string> ChildNames(xml::Node node) {
  std::vector<std::string> names;
  for (xml::Node c = node.FirstChildElement(); c; c = c.NextSiblingElement()) names.push_back(c.Name());
  return names;
}

// Runs xmllint's C14N canonicalisation so that two files differing only in how they are
// serialised, such as attribute order or quote style, compare equal; EXPECT rather than ASSERT
// lets the test go on and compare whatever was printed.
std::string Canonical(const std::string& path) {
  // ShellQuote keeps a temporary path with blanks or shell characters as a single argument.
  const auto r = test::Run("xmllint --c14n " + test::ShellQuote(path));
  EXPECT_EQ(r.exitCode, 0) << path;
  return r.out;
}

// The loaded template's Comprobante has eight children, but a new document keeps only Emisor,
// Receptor, Conceptos and Complemento; Conceptos is emptied and Complemento keeps only the stamp,
// while the Addenda is held aside.
TEST(CfdiDocument, NewDocumentHoldsOnlyTheSkeleton) {
  auto doc = NewDocument("4.0", "");
  xml::Node templateRoot = doc->Dom->DocumentElement();
  ASSERT_EQ(ChildNames(templateRoot), std::vector<std::string>{"cfdi:Comprobante"});
  xml::Node comprobante = templateRoot.FirstChildElement();
  EXPECT_EQ(ChildNames(comprobante), (std::vector<std::string>{"cfdi:Emisor", "cfdi:Receptor",
                                                               "cfdi:Conceptos", "cfdi:Complemento"}));
  // Conceptos is already the live container inside the tree, so concepts added later land in the
  // saved Comprobante.
  EXPECT_EQ(doc->Conceptos.ChildCount(), 0u);
  EXPECT_EQ(doc->Conceptos.Parent(), comprobante);
  EXPECT_EQ(doc->LiveComplemento.Parent(), comprobante);
  EXPECT_EQ(ChildNames(doc->LiveComplemento), std::vector<std::string>{"tfd:TimbreFiscalDigital"});
  // The Addenda node is kept as an object with no parent, outside the tree until something
  // attaches it.
  EXPECT_FALSE(doc->AddendaElement.Parent()) << "the template's Addenda waits detached";
  EXPECT_EQ(doc->AddendaElement.Name(), "cfdi:Addenda");
  // After the header, workflow and trace lines, creation ends by logging that the instance is
  // loaded.
  EXPECT_EQ(Lines(doc->Log.GetLogText()).back(), "|*|Instance|Loaded|*|");
// The macro expands once per entry of the cursor list, so a cursor added to FLNX_CFDI_CURSORS is
// checked here without editing the test; the stringised name labels any failure.
#define FLNX_EXPECT_NULL_CURSOR(name) EXPECT_FALSE(doc->name) << #name;
  FLNX_CFDI_CURSORS(FLNX_EXPECT_NULL_CURSOR)
#undef FLNX_EXPECT_NULL_CURSOR
}

// Each prototype is a shallow copy of the first template element with its source name: it keeps
// the attributes, has no children and no parent, and belongs to the document's own DOM so it can
// be inserted without importing.
TEST(CfdiDocument, PrototypesAreChildlessCopiesOfTheFirstTemplateElement) {
  auto doc = NewDocument("4.0", "");
  // 260 indexed prototypes plus the two named ones make 262; changing the prototype enum must
  // change this count too.
  ASSERT_EQ(kCfdiPrototypeCount + 2, 262u) << "with DocumentImpuestos and TfdPrototype";
  // Raw node pointers go into a set, so two prototypes sharing one node would make the insert
  // fail.
  std::set<const void*> seen;
  for (std::size_t i = 0; i < kCfdiPrototypeCount; ++i) {
    // The cast walks the enum by value, which relies on its prototypes being numbered 0 to
    // kCfdiPrototypeCount minus 1 with no gaps.
    const auto p = static_cast<CfdiPrototype>(i);
    const xml::Node proto = doc->Prototype(p);
    SCOPED_TRACE(std::string(CfdiPrototypeSource(p)));
    ASSERT_TRUE(proto);
    EXPECT_EQ(proto.Name(), CfdiPrototypeSource(p));
    EXPECT_EQ(proto.ChildCount(), 0u);
    EXPECT_FALSE(proto.Parent());
    EXPECT_EQ(proto.OwnerDocument(), doc->Dom.get());
    EXPECT_TRUE(seen.insert(proto.Raw()).second) << "every prototype is an object of its own";
  }
  // Two nodes share the name cfdi:Impuestos, the per-concept prototype and the document-level
  // container, and they must stay separate objects.
  EXPECT_EQ(doc->Prototype(CfdiPrototype::ConceptoImpuestos).Name(), "cfdi:Impuestos");
  EXPECT_EQ(doc->DocumentImpuestos.Name(), "cfdi:Impuestos");
  EXPECT_NE(doc->DocumentImpuestos, doc->Prototype(CfdiPrototype::ConceptoImpuestos));

  // A childless copy still carries every root attribute: namespace declaration, schema location,
  // version and the leyenda text.
  const xml::Node donat = doc->Prototype(CfdiPrototype::donat_Donatarias);
  EXPECT_EQ(donat.GetAttribute("xmlns:donat"), "http://www.sat.gob.mx/donat");
  EXPECT_TRUE(donat.HasAttribute("xsi:schemaLocation"));
  EXPECT_EQ(donat.GetAttribute("version"), "1.1");
  EXPECT_TRUE(donat.HasAttribute("leyenda"));
  EXPECT_TRUE(doc->Prototype(CfdiPrototype::Concepto).Attributes().empty());
  // The stamp prototype keeps the attribute values written in the template, ready to be
  // overwritten when a stamp is built.
  EXPECT_EQ(doc->TfdPrototype.GetAttribute("UUID"), "00000000-0000-0000-0000-000000000000");
  EXPECT_EQ(doc->TfdPrototype.GetAttribute("NoCertificadoSAT"), "12345678901234567890");
  EXPECT_EQ(doc->TfdPrototype.ChildCount(), 0u);
  // The template's detallista element holds comments; a child count of zero shows that comment
  // nodes are dropped along with elements.
  EXPECT_EQ(doc->Prototype(CfdiPrototype::detallista_detallista).ChildCount(), 0u)
      << "no Detallista comment reaches a copy";
}

// One template element can fill several role slots; each slot gets its own copy, so writing Calle
// on the Emisor copy leaves Receptor and Destinatario unchanged.
TEST(CfdiDocument, RolePrototypesAreIndependentCopies) {
  auto doc = NewDocument("4.0", "");
  xml::Node emisor = doc->Prototype(CfdiPrototype::cce20_Domicilio_Emisor);
  const xml::Node receptor = doc->Prototype(CfdiPrototype::cce20_Domicilio_Receptor);
  emisor.SetAttribute("Calle", "Reforma");
  EXPECT_FALSE(receptor.HasAttribute("Calle"));
  EXPECT_FALSE(doc->Prototype(CfdiPrototype::cce20_Domicilio_Destinatario).HasAttribute("Calle"));
  // The enum name carries a role suffix, but the node keeps the plain element name from the
  // template.
  EXPECT_EQ(doc->Prototype(CfdiPrototype::cartaporte30_Contenedor_Carro).Name(), "cartaporte30:Contenedor");
  EXPECT_EQ(doc->Prototype(CfdiPrototype::decreto_VehiculoNuvoSemEnajenadoFabAlPerm_Sustit).Name(),
            "decreto:VehiculoNuvoSemEnajenadoFabAlPerm");
}

// Unlike the prototypes, the tax containers keep one sample child each, and the local-taxes node
// keeps both of its sections while staying outside the tree.
TEST(CfdiDocument, TaxContainersKeepTheirSampleChildrenDetached) {
  auto doc = NewDocument("4.0", "");
  EXPECT_EQ(ChildNames(doc->DocumentTraslados), std::vector<std::string>{"cfdi:Traslado"});
  EXPECT_EQ(ChildNames(doc->DocumentRetenciones), std::vector<std::string>{"cfdi:Retencion"});
  EXPECT_EQ(ChildNames(doc->ImpuestosLocales),
            (std::vector<std::string>{"implocal:RetencionesLocales", "implocal:TrasladosLocales"}));
  EXPECT_FALSE(doc->ImpuestosLocales.Parent());
  EXPECT_EQ(doc->DocumentImpuestos.ChildCount(), 0u);
}

// With version 3.3 creation builds no DOM at all, so every cursor, prototype and the Addenda stay
// null; code reading them must handle that case.
TEST(CfdiDocument, RefusedVersionHasNoDomAndNoTail) {
  auto doc = NewDocument("3.3", "");
  EXPECT_EQ(doc->Dom, nullptr);
  EXPECT_FALSE(doc->LiveComplemento);
  EXPECT_FALSE(doc->AddendaElement);
  EXPECT_FALSE(doc->TfdPrototype);
  for (const auto& p : doc->Prototypes) EXPECT_FALSE(p);
  EXPECT_FALSE(doc->Conceptos);
}

// Only the Comprobante subtree is written, with no XML declaration and without the TemplateRoot
// wrapper, which is why the usuario attribute that SetUserInfo put on TemplateRoot never appears
// in the file.
TEST(SaveCurrentXml, NewDocumentWritesTheComprobanteOfTheTemplate) {
  TempDir dir;
  auto doc = NewDocument("4.0", "");
  SetUserInfo(*doc, "usuario", "demo");
  SaveCurrentXML(*doc, dir / "new.xml");
  const std::string saved = ReadBytes(dir / "new.xml");
  // rfind with position 0 is a starts-with test: a match can only begin at offset 0.
  EXPECT_EQ(saved.rfind("<cfdi:Comprobante ", 0), 0u) << "no declaration, no TemplateRoot";
  EXPECT_EQ(saved.find("usuario"), std::string::npos);
  EXPECT_EQ(Canonical(dir / "new.xml"), Canonical(test::TestsDir() + "/document/data/new_cfdi40.xml"));
  EXPECT_EQ(Lines(doc->Log.GetLogText()).back(), "|>|FLNX_SaveCurrentXML|" + (dir / "new.xml") + "|<|");
}

// Both a refused and an aborted document reject the call with an Error.Abort log line, create no
// file, and keep the abort text they had before.
TEST(SaveCurrentXml, RefusedAndAbortedDocumentsWriteNothing) {
  TempDir dir;
  auto refused = NewDocument("3.3", "");
  auto aborted = NewDocument("4.0", "");
  aborted->SetErrorAbort("(X) Operacion descartada. prueba");
  for (CfdiDocument* doc : {refused.get(), aborted.get()}) {
    // The text is copied before the call so the check can show that the rejection's own log line
    // does not overwrite the stored abort text.
    const std::string abortText = doc->State.AbortText.Text();
    SaveCurrentXML(*doc, dir / "never.xml");
    EXPECT_FALSE(test::PathExists(dir / "never.xml"));
    EXPECT_EQ(Lines(doc->Log.GetLogText()).back(),
              "|*|Error.Abort|(SaveCurrentXML) Funcion invalida en este contexto|*|");
    EXPECT_EQ(doc->State.AbortText, abortText);
  }
}

// OnError records a failed result without aborting, so the gate stays open and the XML is still
// written.
TEST(SaveCurrentXml, FailedStampingRunStillSaves) {
  TempDir dir;
  auto doc = NewDocument("4.0", "");
  doc->OnError(-2, "no valida");
  SaveCurrentXML(*doc, dir / "x.xml");
  EXPECT_TRUE(test::PathExists(dir / "x.xml"));
}

// A missing directory is logged as a plain Error, not as Error.Abort, and the document is not
// gated.
TEST(SaveCurrentXml, UnwritablePathIsLogged) {
  TempDir dir;
  auto doc = NewDocument("4.0", "");
  SaveCurrentXML(*doc, dir / "missing/x.xml");
  EXPECT_EQ(Lines(doc->Log.GetLogText()).back(),
            "|*|Error|(SaveCurrentXML) Unable to save the file: " + (dir / "missing/x.xml") + "|*|");
}

// The user name is trimmed of blanks and tabs, and an empty name removes the attribute while the
// server is still replaced; once the document is aborted the call is only traced and changes
// nothing.
TEST(SetUserInfo, TrimsRemovesAndRespectsTheGate) {
  auto doc = NewDocument("4.0", "");
  xml::Node templateRoot = doc->Dom->DocumentElement();
  SetUserInfo(*doc, "  usuario1 \t", "demo");
  EXPECT_EQ(templateRoot.GetAttribute("usuario"), "usuario1");
  EXPECT_EQ(templateRoot.GetAttribute("servidor"), "demo");
  SetUserInfo(*doc, "", "prod");
  EXPECT_FALSE(templateRoot.HasAttribute("usuario"));
  EXPECT_EQ(templateRoot.GetAttribute("servidor"), "prod");
  doc->SetErrorAbort("(X) Operacion descartada. prueba");
  SetUserInfo(*doc, "otro", "demo");
  EXPECT_FALSE(templateRoot.HasAttribute("usuario"));
  // The trace line records the arguments as passed, before any trimming or refusal.
  EXPECT_EQ(Lines(doc->Log.GetLogText()).back(), "|>|FLNX_SetUserInfo|otro|demo|<|");

  // A refused document has no DOM, yet the call is still traced and does not fail.
  auto refused = NewDocument("3.3", "");
  SetUserInfo(*refused, "u", "s");
  EXPECT_EQ(Lines(refused->Log.GetLogText()).back(), "|>|FLNX_SetUserInfo|u|s|<|");
}

}  // namespace
}  // namespace flnx::timbrado
