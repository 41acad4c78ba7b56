// Namespace declarations on the root, the Complemento container and complements given as XML:
// a real complement through AddNameSpace + AddComplemento gives canonical declarations and a
// document the SAT's schemas accept.
#include <gtest/gtest.h>

#include <string>

#include "document/addenda.h"
#include "document/complemento.h"
#include "document/concepto_builders.h"
#include "document/complete_xml.h"
#include "document/namespaces.h"
#include "ops_test_util.h"

namespace flnx::timbrado {
namespace {

using test::ChildNames;
using test::Fixture;
using test::LastLogLine;
using test::LogHas;
using test::NewDocument;
using test::RootOf;
using test::TempDir;

// The xsi:schemaLocation a new 4.0 document starts with; AddNameSpace appends a URI and an XSD to
// it.
constexpr const char* kTemplateSchemaLocation =
    "http://www.sat.gob.mx/cfd/4 http://www.sat.gob.mx/sitio_internet/cfd/4/cfdv40.xsd";
constexpr const char* kImplocalUri = "http://www.sat.gob.mx/implocal";
constexpr const char* kImplocalXsd = "http://www.sat.gob.mx/sitio_internet/cfd/implocal/implocal.xsd";
// A complement that declares its own prefix on its root element, and AddComplemento keeps the
// declaration there.
constexpr const char* kImplocal =
    R"(<implocal:ImpuestosLocales xmlns:implocal="http://www.sat.gob.mx/implocal" version="1.0" )"
    R"(TotaldeRetenciones="0.00" TotaldeTraslados="30.00"><implocal:TrasladosLocales ImpLocTrasladado="ISH" )"
    R"(TasadeTraslado="3.00" Importe="30.00"/></implocal:ImpuestosLocales>)";
constexpr const char* kLeyendas =
    R"(<leyendasFisc:LeyendasFiscales xmlns:leyendasFisc="http://www.sat.gob.mx/leyendasFiscales" version="1.0">)"
    R"(<leyendasFisc:Leyenda disposicionFiscal="RMF" norma="Regla 2.7.1.11" textoLeyenda="Efectos fiscales al pago"/>)"
    R"(</leyendasFisc:LeyendasFiscales>)";

// Gives "<absent>" when the root has no xsi:schemaLocation, so a missing attribute fails the
// comparisons with a readable value.
std::string SchemaLocation(const TimbradoBase& doc) {
  return RootOf(doc).GetAttribute("xsi:schemaLocation").value_or("<absent>");
}

TEST(AddNameSpace, DeclaresOnceAndExtendsTheSchemaLocation) {
  auto doc = NewDocument("4.0", "");
  AddNameSpace(*doc, "xmlns:divisas", "http://www.sat.gob.mx/divisas", "divisas.xsd");
  EXPECT_EQ(LastLogLine(*doc), "|>|FLNX_AddNameSpace|xmlns:divisas|http://www.sat.gob.mx/divisas|divisas.xsd|<|");
  EXPECT_EQ(RootOf(*doc).GetAttribute("xmlns:divisas"), "http://www.sat.gob.mx/divisas");
  // Each AddNameSpace appends a space, the URI, a space and the XSD to the value.
  const std::string once = std::string(kTemplateSchemaLocation) + " http://www.sat.gob.mx/divisas divisas.xsd";
  EXPECT_EQ(SchemaLocation(*doc), once);

  AddNameSpace(*doc, "xmlns:divisas", "http://www.sat.gob.mx/divisas", "divisas.xsd");
  // The check is by prefix alone: repeating it, even with another URI and XSD, neither redeclares
  // it nor extends the schemaLocation.
  AddNameSpace(*doc, "xmlns:divisas", "urn:other", "other.xsd");
  EXPECT_EQ(RootOf(*doc).GetAttribute("xmlns:divisas"), "http://www.sat.gob.mx/divisas");
  EXPECT_EQ(SchemaLocation(*doc), once) << "a declared prefix changes nothing";
  EXPECT_FALSE(doc->State.Aborted);
}

TEST(AddNameSpace, EmptyUriAndBlanks) {
  auto doc = NewDocument("4.0", "");
  // An empty URI declares nothing but still extends the schemaLocation, leaving two spaces before
  // "a.xsd" where the URI would be.
  AddNameSpace(*doc, "xmlns:a", "", "a.xsd");
  EXPECT_FALSE(RootOf(*doc).HasAttribute("xmlns:a"));
  EXPECT_EQ(SchemaLocation(*doc), std::string(kTemplateSchemaLocation) + "  a.xsd");

  // The declared URI is trimmed to "urn:b", while blanks inside the arguments remain in the
  // schemaLocation, as the expected value shows.
  AddNameSpace(*doc, "xmlns:b", "  urn:b ", " b.xsd  ");
  EXPECT_EQ(RootOf(*doc).GetAttribute("xmlns:b"), "urn:b");
  EXPECT_EQ(SchemaLocation(*doc), std::string(kTemplateSchemaLocation) + "  a.xsd   urn:b   b.xsd");
}

TEST(AddNameSpace, GatedDocumentOnlyTraces) {
  auto doc = NewDocument("4.0", "");
  // Once aborted, the call only writes its trace line; neither the declaration nor the
  // schemaLocation changes.
  doc->SetErrorAbort("earlier refusal");
  AddNameSpace(*doc, "xmlns:divisas", "urn:d", "d.xsd");
  EXPECT_EQ(LastLogLine(*doc), "|>|FLNX_AddNameSpace|xmlns:divisas|urn:d|d.xsd|<|");
  EXPECT_FALSE(RootOf(*doc).HasAttribute("xmlns:divisas"));
  EXPECT_EQ(SchemaLocation(*doc), kTemplateSchemaLocation);

  auto refused = NewDocument("3.3", "");
  // A 3.3 document also ends its log with the bare trace.
  AddNameSpace(*refused, "xmlns:divisas", "urn:d", "d.xsd");
  EXPECT_EQ(LastLogLine(*refused), "|>|FLNX_AddNameSpace|xmlns:divisas|urn:d|d.xsd|<|");
}

// The road a caller takes to a complement the library has no builder for: the whole document is
// compared in canonical form with the expected one, and validated by the SAT's schemas once the
// placeholder stamp and the Addenda are gone.
TEST(AddComplemento, RealComplementsGiveCanonicalDeclarationsAndAValidDocument) {
  TempDir dir;
  auto doc = NewDocument("4.0", "");
  SetCompleteXML(*doc, Fixture("complete_cfdi40.xml"));
  // Each prefix is declared on the root before its complement is added, because AddComplemento
  // declares nothing on the root.
  AddNameSpace(*doc, "xmlns:implocal", kImplocalUri, kImplocalXsd);
  AddComplemento(*doc, kImplocal);
  AddNameSpace(*doc, "xmlns:leyendasFisc", "http://www.sat.gob.mx/leyendasFiscales",
               "http://www.sat.gob.mx/sitio_internet/cfd/leyendasFiscales/leyendasFisc.xsd");
  AddComplemento(*doc, kLeyendas);
  SetAddendaXml(*doc, R"(<pedido xmlns="urn:cliente:pedidos" numero="4471">Entrega en almacén 3 €</pedido>)");
  // Stops here with the abort text, rather than comparing a document that a refused call left
  // incomplete.
  ASSERT_FALSE(doc->State.Aborted) << doc->State.AbortText.Text();

  const std::string saved = test::SavedXml(*doc, dir);
  EXPECT_EQ(test::Canonical(saved), test::Canonical(test::ReadBytes(Fixture("expected_complements.xml"))));
  // The complement keeps its own declaration as the caller wrote it; canonical form drops it.
  EXPECT_NE(saved.find(R"(<implocal:ImpuestosLocales xmlns:implocal=)"), std::string::npos);

  xml::Node complemento = FindElementByName("cfdi:Complemento", doc->Dom.get());
  // The stamp is found anywhere in the tree but removed from the Complemento, which is its parent
  // in this document.
  complemento.RemoveChild(FindElementByName("tfd:TimbreFiscalDigital", doc->Dom.get()));
  RootOf(*doc).RemoveChild(FindElementByName("cfdi:Addenda", doc->Dom.get()));
  const std::string path = dir / "valid.xml";
  SaveCurrentXML(*doc, path);
  const auto verdict = test::ValidateCfdi40(dir, path);
  // A zero exit code means the schemas accepted the file; otherwise the validator's output is
  // printed.
  EXPECT_EQ(verdict.exitCode, 0) << verdict.out;
}

TEST(AddComplemento, AppendsAfterWhatTheComplementoHolds) {
  auto doc = NewDocument("4.0", "");
  // A new document's Complemento already holds the placeholder stamp, and the same complement
  // added twice is appended twice, each after the last.
  AddComplemento(*doc, kImplocal);
  AddComplemento(*doc, kImplocal);
  EXPECT_EQ(LastLogLine(*doc), std::string("|>|FLNX_AddComplemento|") + kImplocal + "|<|");
  EXPECT_EQ(ChildNames(doc->LiveComplemento),
            (std::vector<std::string>{"tfd:TimbreFiscalDigital", "implocal:ImpuestosLocales",
                                      "implocal:ImpuestosLocales"}));
  // The appended complement keeps the xmlns:implocal declaration on its own element.
  EXPECT_EQ(doc->LiveComplemento.LastChild().GetAttribute("xmlns:implocal"), kImplocalUri);
  EXPECT_FALSE(RootOf(*doc).HasAttribute("xmlns:implocal")) << "AddComplemento declares nothing on the root";
}

// One refusing call: the operation, the text passed to it and the abort message it must leave.
struct Refusal {
  const char* name;
  void (*call)(TimbradoBase&, std::string_view);
  const char* text;
  const char* message;
};

TEST(AddComplemento, RefusalsAbortAndAppendNothing) {
  // AddComplementoConcepto checks for a current Concepto before parsing, so a new document refuses
  // even "<<<" for the missing Concepto, not for the XML.
  const Refusal cases[] = {
      {"not well-formed", AddComplemento, "<a><b></a>",
       "(AddComplemento) XML invalido. No fue posible cargar el Complemento"},
      {"empty", AddComplemento, "", "(AddComplemento) XML invalido. No fue posible cargar el Complemento"},
      {"no Concepto, even for text that is no XML", AddComplementoConcepto, "<<<",
       "(AddComplementoConcepto) No se ha definido ningun concepto. Utilice AddConcepto_cfdiXX antes"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = NewDocument("4.0", "");
    // The serialized tree before the call; a refusal must leave it byte for byte the same.
    const std::string before = doc->Dom->Xml();
    c.call(*doc, c.text);
    EXPECT_TRUE(doc->State.Aborted);
    EXPECT_EQ(doc->State.AbortText, c.message);
    EXPECT_EQ(LastLogLine(*doc), std::string("|*|Error.Abort|") + c.message + "|*|");
    EXPECT_EQ(doc->Dom->Xml(), before);
  }
}

TEST(AddComplemento, AnotherVersionIsRefusedWithItsVersion) {
  for (auto call : {AddComplemento, AddComplementoConcepto}) {
    auto doc = NewDocument("4.0", "");
    doc->State.Version = "2.0";  // what a withholding document carries
    call(*doc, kImplocal);
    EXPECT_TRUE(doc->State.Aborted);
    // The expected name is picked by comparing the function pointer; the message ends with "cfdi"
    // followed by the document's version.
    const std::string name = call == AddComplemento ? "AddComplemento" : "AddComplementoConcepto";
    EXPECT_EQ(doc->State.AbortText,
              "(" + name + ") Operacion descartada. Metodo invalido para version cfdi2.0");
  }
}

TEST(AddComplementoConcepto, OneContainerPerConceptoAfterItsChildren) {
  auto doc = NewDocument("4.0", "");
  SetCompleteXML(*doc, Fixture("complete_cfdi40.xml"));
  // The loaded Concepto is current and holds only cfdi:Impuestos, so the container is appended
  // after it.
  ASSERT_TRUE(doc->CurrentConcepto);
  AddComplementoConcepto(*doc, kLeyendas);
  EXPECT_TRUE(LogHas(*doc, "|*|Info|XML ComplementoConcepto leyendasFisc:LeyendasFiscales cargado exitosamente|*|"));
  // A second call reuses the container the first one made rather than adding another.
  AddComplementoConcepto(*doc, kImplocal);
  EXPECT_EQ(ChildNames(doc->CurrentConcepto),
            (std::vector<std::string>{"cfdi:Impuestos", "cfdi:ComplementoConcepto"}));
  EXPECT_EQ(doc->CurrentComplementoConcepto, doc->CurrentConcepto.LastChild());
  EXPECT_EQ(ChildNames(doc->CurrentComplementoConcepto),
            (std::vector<std::string>{"leyendasFisc:LeyendasFiscales", "implocal:ImpuestosLocales"}));

  // A new Concepto starts a new container.
  doc->CurrentConcepto = doc->Conceptos.AppendChild(doc->Prototype(CfdiPrototype::Concepto).Clone(false));
  // Clearing the container cursor together with the new Concepto makes the next call create a
  // container inside that Concepto.
  doc->CurrentComplementoConcepto = {};
  AddComplementoConcepto(*doc, kLeyendas);
  EXPECT_EQ(ChildNames(doc->CurrentConcepto), std::vector<std::string>{"cfdi:ComplementoConcepto"});

  // With a Concepto present, text that is no XML is refused with a message naming the
  // ComplementoConcepto.
  AddComplementoConcepto(*doc, "no xml");
  EXPECT_EQ(doc->State.AbortText,
            "(AddComplementoConcepto) XML invalido. No fue posible cargar el ComplementoConcepto");
}

// The schema puts a Concepto's ComplementoConcepto before its Partes.
TEST(AddComplementoConcepto, TheContainerGoesBeforeTheConceptosPartes) {
  auto doc = NewDocument("4.0", "");
  AddConcepto_cfdi40(*doc, "1", "", "1", "H87", "", "x", "1", "1", "", "01");
  AddConceptoParte(*doc, "1", "", "1", "", "p", "1", "1", "", "", "", "", "");
  // The Concepto already holds a cfdi:Parte, so the container is inserted before it instead of
  // appended.
  AddComplementoConcepto(*doc, kLeyendas);
  EXPECT_EQ(ChildNames(doc->CurrentConcepto),
            (std::vector<std::string>{"cfdi:ComplementoConcepto", "cfdi:Parte"}));
  EXPECT_FALSE(doc->State.Aborted);
}

constexpr const char* kRetencionesUri = "http://www.sat.gob.mx/esquemas/retencionpago/2";

// A withholding-style head: the Complemento is made on demand, before the Addenda.
struct RetencionesHead : TimbradoBase {
  // Builds a withholding document by hand: the root sits inside a TemplateRoot wrapper with no
  // xsi:schemaLocation, and the Complemento and Addenda sources are created but not put in the
  // tree.
  RetencionesHead() {
    Construct(2, "2.0", "", kKindRetenciones);
    Dom = std::make_unique<xml::Document>();
    EXPECT_TRUE(Dom->LoadXml(R"(<TemplateRoot><retenciones:Retenciones xmlns:retenciones="http://www.sat.gob.mx/esquemas/retencionpago/2" Version="2.0"><retenciones:Emisor/></retenciones:Retenciones></TemplateRoot>)"));
    LiveComplemento = Dom->CreateElement("retenciones:Complemento", kRetencionesUri);
    AddendaElement = Dom->CreateElement("retenciones:Addenda", kRetencionesUri);
  }
};

TEST(GetOrCreateComplemento, CreatesOnceBeforeTheAddenda) {
  RetencionesHead appended;
  // With no Addenda in the tree, the Complemento is appended as the root's last child and starts
  // empty.
  const xml::Node made = GetOrCreateComplemento(appended);
  EXPECT_EQ(ChildNames(RootOf(appended)), (std::vector<std::string>{"retenciones:Emisor", "retenciones:Complemento"}));
  EXPECT_EQ(made.ChildCount(), 0u);
  // A second call returns the node it made instead of creating another.
  EXPECT_EQ(GetOrCreateComplemento(appended), made);
  // The node in the tree is not LiveComplemento itself, which stays without a parent.
  EXPECT_EQ(appended.LiveComplemento.Parent(), xml::Node()) << "the source stays outside the document";

  RetencionesHead beforeAddenda;
  // Here the Addenda is in the tree first, so the Complemento is inserted before it; withholding
  // documents trace with the FLNXRET_ prefix.
  SetAddendaText(beforeAddenda, "nota");
  GetOrCreateComplemento(beforeAddenda);
  EXPECT_EQ(ChildNames(RootOf(beforeAddenda)),
            (std::vector<std::string>{"retenciones:Emisor", "retenciones:Complemento", "retenciones:Addenda"}));
  EXPECT_EQ(LastLogLine(beforeAddenda), "|>|FLNXRET_SetAddendaText|nota|<|");

  AddNameSpace(beforeAddenda, "xmlns:dividendos", "urn:div", "div.xsd");
  EXPECT_EQ(LastLogLine(beforeAddenda), "|>|FLNXRET_AddNameSpace|xmlns:dividendos|urn:div|div.xsd|<|");
  EXPECT_FALSE(RootOf(beforeAddenda).HasAttribute("xsi:schemaLocation")) << "never created, only extended";

  auto cfdi = NewDocument("4.0", "");
  // On a CFDI document the Complemento is already in the tree, and the call returns that same
  // node.
  EXPECT_EQ(GetOrCreateComplemento(*cfdi), cfdi->LiveComplemento);
}

}  // namespace
}  // namespace flnx::timbrado
