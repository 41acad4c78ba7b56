// The lines: the current Concepto, the schema order of its children whatever the call order, its
// own tax containers, parts with their customs numbers.
#include <gtest/gtest.h>

#include "builders_test_util.h"
#include "document/concepto_builders.h"
#include "document/tax_builders.h"

namespace flnx {
namespace {

using test::AttributeNames;
using test::ChildNames;
using namespace timbrado;
using Names = std::vector<std::string>;

void NewConcepto(TimbradoBase& doc, std::string_view clave = "01010101") {
  AddConcepto_cfdi40(doc, clave, "P-1", "2", "H87", "Pieza", "Cafe", "10.00", "20.00", "1.00",
                     "02");
}

// Both tax builders share one signature, so the conditional picks either as a plain function; only
// the Importe varies, which lets the tests tell the taxes apart.
void Tax(TimbradoBase& doc, bool traslado, std::string_view importe) {
  (traslado ? AddConceptoTraslado : AddConceptoRetencion)(doc, "20.00", "002", "Tasa", "0.160000",
                                                          importe);
}

// Collects the Importe of each child in document order, which is how the tests read back where
// each tax went.
std::vector<std::string> Importes(xml::Node container) {
  std::vector<std::string> out;
  for (xml::Node t = container.FirstChildElement(); t; t = t.NextSiblingElement())
    out.push_back(GetAttributeValue(t, "Importe"));
  return out;
}

TEST(Concepto, AppendedWithAttributesInArgumentOrderAndMadeCurrent) {
  auto doc = test::NewCfdi();
  NewConcepto(*doc, "A");
  // Kept to check later that taxes stop going to it once another Concepto exists.
  const xml::Node first = doc->CurrentConcepto;
  Tax(*doc, true, "3.20");
  NewConcepto(*doc, "B");
  EXPECT_EQ(ChildNames(doc->Conceptos), (Names{"cfdi:Concepto", "cfdi:Concepto"}));
  EXPECT_EQ(doc->Conceptos.LastChild(), doc->CurrentConcepto);
  EXPECT_NE(first, doc->CurrentConcepto);
  // Adding a Concepto resets the tax cursor, so the next tax creates a fresh Impuestos under the
  // new line.
  EXPECT_FALSE(doc->CurrentConceptoImpuestos) << "a new Concepto has no taxes yet";
  EXPECT_EQ(AttributeNames(doc->CurrentConcepto),
            (Names{"ClaveProdServ", "NoIdentificacion", "Cantidad", "ClaveUnidad", "Unidad",
                   "Descripcion", "ValorUnitario", "Importe", "Descuento", "ObjetoImp"}));

  // The next tax goes to the new Concepto, not to the first.
  Tax(*doc, true, "9.99");
  EXPECT_EQ(Importes(FindChildByName(FindChildByName(first, "cfdi:Impuestos"), "cfdi:Traslados")),
            (Names{"3.20"}));

  // All-empty arguments still append a Concepto, with no attributes, and make it current.
  AddConcepto_cfdi40(*doc, "", "", "", "", "", "", "", "", "", "");
  EXPECT_TRUE(doc->CurrentConcepto.Attributes().empty());
  EXPECT_EQ(doc->Conceptos.LastChild(), doc->CurrentConcepto);
}

TEST(Concepto, TaxesGoIntoOneImpuestosTrasladosFirst) {
  auto doc = test::NewCfdi();
  NewConcepto(*doc);
  // Alternating calls r1, t1, r2, t2 still give one Impuestos holding Traslados t1, t2 before
  // Retenciones r1, r2.
  Tax(*doc, false, "r1");
  Tax(*doc, true, "t1");
  Tax(*doc, false, "r2");
  Tax(*doc, true, "t2");
  const xml::Node impuestos = FindChildByName(doc->CurrentConcepto, "cfdi:Impuestos");
  EXPECT_EQ(doc->CurrentConceptoImpuestos, impuestos);
  // The Concepto's Impuestos carries no totals of its own.
  EXPECT_TRUE(impuestos.Attributes().empty());
  ASSERT_EQ(ChildNames(impuestos), (Names{"cfdi:Traslados", "cfdi:Retenciones"}));
  EXPECT_EQ(Importes(impuestos.FirstChildElement()), (Names{"t1", "t2"}));
  EXPECT_EQ(Importes(impuestos.LastChild()), (Names{"r1", "r2"}));
  EXPECT_EQ(AttributeNames(impuestos.FirstChildElement().FirstChildElement()),
            (Names{"Base", "Impuesto", "TipoFactor", "TasaOCuota", "Importe"}));
}

TEST(Concepto, ChildrenFollowTheSchemaWhateverTheCallOrder) {
  auto doc = test::NewCfdi();
  NewConcepto(*doc);
  // Arguments 8 and 11 of the part are customs numbers and the empty ones at 9 and 10 are skipped,
  // so the part gets two InformacionAduanera children, 11 then 55.
  AddConceptoParte(*doc, "01010101", "", "1", "Pieza", "Parte", "1.00", "1.00", "", "11", "", "",
                   "55");
  AddConceptoInformacionAduanera(*doc, "IA1");
  AddConceptoInformacionAduanera(*doc, "IA2");
  AddConceptoCuentaPredial_cfdi40(*doc, "CP1");
  SetConceptoACuentaTerceros_cfdi40(*doc, "JUFA7608212V6", "ADRIANA", "601", "29133");
  // A tax added after the other children still lands first, as Impuestos.
  AddConceptoRetencion(*doc, "20.00", "001", "Tasa", "0.100000", "2.00");
  AddConceptoCuentaPredial_cfdi40(*doc, "CP2");
  const xml::Node concepto = doc->CurrentConcepto;
  // Calls came in the order Parte, InformacionAduanera twice, CuentaPredial, ACuentaTerceros, tax,
  // CuentaPredial; the children follow the schema instead, with repeated kinds kept in call order,
  // which fixes the indexes 0 through 6 used below.
  EXPECT_EQ(ChildNames(concepto),
            (Names{"cfdi:Impuestos", "cfdi:ACuentaTerceros", "cfdi:InformacionAduanera",
                   "cfdi:InformacionAduanera", "cfdi:CuentaPredial", "cfdi:CuentaPredial",
                   "cfdi:Parte"}));
  const auto children = concepto.Children();
  EXPECT_EQ(GetAttributeValue(children[2], "NumeroPedimento"), "IA1");
  EXPECT_EQ(GetAttributeValue(children[3], "NumeroPedimento"), "IA2");
  EXPECT_EQ(GetAttributeValue(children[4], "Numero"), "CP1");
  EXPECT_EQ(GetAttributeValue(children[5], "Numero"), "CP2");
  EXPECT_EQ(AttributeNames(children[1]),
            (Names{"RfcACuentaTerceros", "NombreACuentaTerceros", "RegimenFiscalACuentaTerceros",
                   "DomicilioFiscalACuentaTerceros"}));

  const xml::Node parte = children[6];
  // Only non-empty arguments become attributes, so the part has six.
  EXPECT_EQ(AttributeNames(parte), (Names{"ClaveProdServ", "Cantidad", "Unidad", "Descripcion",
                                          "ValorUnitario", "Importe"}));
  std::vector<std::string> pedimentos;
  for (xml::Node ia = parte.FirstChildElement(); ia; ia = ia.NextSiblingElement())
    pedimentos.push_back(ia.Name() + "=" + GetAttributeValue(ia, "NumeroPedimento"));
  EXPECT_EQ(pedimentos,
            (Names{"cfdi:InformacionAduanera=11", "cfdi:InformacionAduanera=55"}));
  EXPECT_FALSE(doc->State.Aborted);
}

TEST(Concepto, PartWithoutCustomsNumbersHasNoChildren) {
  auto doc = test::NewCfdi();
  NewConcepto(*doc);
  AddConceptoParte(*doc, "1", "", "", "", "", "", "", "", "", "", "", "");
  // The part is the Concepto's only child, so FirstChildElement reaches it; with no customs
  // numbers it has no children.
  EXPECT_EQ(ChildNames(doc->CurrentConcepto.FirstChildElement()), Names{});
}

TEST(Concepto, OneACuentaTercerosPerConcepto) {
  auto doc = test::NewCfdi();
  NewConcepto(*doc);
  SetConceptoACuentaTerceros_cfdi40(*doc, "A", "", "", "");
  NewConcepto(*doc);
  // The first Concepto's ACuentaTerceros does not count against the second.
  SetConceptoACuentaTerceros_cfdi40(*doc, "B", "", "", "");
  EXPECT_FALSE(doc->State.Aborted);
  // A second one on the same Concepto aborts the document and leaves the first one as it was.
  SetConceptoACuentaTerceros_cfdi40(*doc, "C", "", "", "");
  EXPECT_TRUE(doc->State.Aborted);
  EXPECT_EQ(GetAttributeValue(doc->CurrentConcepto.FirstChildElement(), "RfcACuentaTerceros"), "B");
}

// The Concepto's containers are made from the document-level fields by name only: once those are
// live and full, a copy of them must still come out empty.
TEST(Concepto, OwnContainersNeverCopyTheDocumentTaxes) {
  auto doc = test::NewCfdi();
  // Document-level taxes made before any Concepto; the fourth argument of the Traslado and the
  // second of the Retencion are the Importes read back at the end.
  AddTraslado_cfdi40(*doc, "002", "Tasa", "0.160000", "DOC-T", "100.00");
  AddRetencion_cfdi40(*doc, "001", "DOC-R");
  NewConcepto(*doc);
  Tax(*doc, true, "own-t");   // first tax: Impuestos with Traslados
  Tax(*doc, false, "own-r");  // Retenciones added to an existing Impuestos
  const xml::Node impuestos = doc->CurrentConceptoImpuestos;
  EXPECT_EQ(Importes(FindChildByName(impuestos, "cfdi:Traslados")), (Names{"own-t"}));
  EXPECT_EQ(Importes(FindChildByName(impuestos, "cfdi:Retenciones")), (Names{"own-r"}));

  NewConcepto(*doc);
  // Both ways of creating Impuestos are covered: the first Concepto started from a Traslado, this
  // one starts from a Retencion.
  Tax(*doc, false, "own-r2");  // first tax: Impuestos with Retenciones
  Tax(*doc, true, "own-t2");   // Traslados inserted before them
  EXPECT_EQ(ChildNames(doc->CurrentConceptoImpuestos), (Names{"cfdi:Traslados", "cfdi:Retenciones"}));
  EXPECT_EQ(Importes(doc->CurrentConceptoImpuestos.FirstChildElement()), (Names{"own-t2"}));
  EXPECT_EQ(Importes(doc->CurrentConceptoImpuestos.LastChild()), (Names{"own-r2"}));

  // After both Conceptos the document-level containers still hold only their single entries.
  EXPECT_EQ(Importes(doc->DocumentTraslados), (Names{"DOC-T"}));
  EXPECT_EQ(Importes(doc->DocumentRetenciones), (Names{"DOC-R"}));
}

}  // namespace
}  // namespace flnx
