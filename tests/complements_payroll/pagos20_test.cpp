// Pagos 2.0: the single root with its totals, the payment and related-document cursors, and the
// tax groups made on demand in the schema's order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builders/builders_test_util.h"
#include "complements/payroll/pagos20.h"

namespace flnx::test {
namespace {

using namespace complements;
using timbrado::CfdiDocument;
using Names = std::vector<std::string>;

// All eleven arguments empty, so the root gets only what it always has.
void Pagos(CfdiDocument& d) { SetPagos20(d, "", "", "", "", "", "", "", "", "", "", ""); }
void Pago(CfdiDocument& d, const char* monto) {
  // Only the date, the payment form, the currency and the amount are given; the other arguments
  // stay empty.
  Pagos20AddPago(d, "2024-01-01T00:00:00", "01", "MXN", "", monto, "", "", "", "", "", "", "", "", "", "");
}
void Docto(CfdiDocument& d, const char* id) {
  // Each related document gets the given IdDocumento, currency MXN, three amounts, a partiality
  // and ObjetoImpDR "02".
  Pagos20AddPagoDoctoRelacionado(d, id, "", "", "MXN", "", "1", "1", "1", "0", "02");
}
// The tax helpers fix every argument but the base (or, for RetencionP, the amount), so the tests
// can tell entries apart by that value.
void TrasladoDR(CfdiDocument& d, const char* base) { Pagos20AddPagoDoctoRelacionadoTrasladoDR(d, base, "002", "Tasa", "0.16", "1"); }
void RetencionDR(CfdiDocument& d, const char* base) { Pagos20AddPagoDoctoRelacionadoRetencionDR(d, base, "001", "Tasa", "0.1", "1"); }
void TrasladoP(CfdiDocument& d, const char* base) { Pagos20AddPagoImpuestosPTrasladoP(d, base, "002", "Tasa", "0.16", "1"); }
void RetencionP(CfdiDocument& d, const char* importe) { Pagos20AddPagoImpuestosPRetencionP(d, "001", importe); }

std::string Attr(xml::Node e, const char* name) { return GetAttributeValue(e, name); }

// Even with every argument empty, the root carries Version 2.0 and an empty Totales child.
TEST(Pagos20, AnEmptyRootHasItsVersionAndAnEmptyTotales) {
  auto doc = NewCfdi();
  Pagos(*doc);
  xml::Node pagos = FindChildByName(doc->LiveComplemento, "pago20:Pagos");
  ASSERT_TRUE(pagos);
  EXPECT_EQ(doc->LiveComplemento.LastChild(), pagos);
  EXPECT_EQ(AttributeNames(pagos), Names{"Version"});
  EXPECT_EQ(Attr(pagos, "Version"), "2.0");
  EXPECT_EQ(ChildNames(pagos), Names{"pago20:Totales"});
  EXPECT_TRUE(AttributeNames(pagos.FirstChildElement()).empty());
  EXPECT_EQ(Attr(Root(*doc), "xmlns:pago20"), "http://www.sat.gob.mx/Pagos20");
  // No payment exists yet, so the payment cursor is empty.
  EXPECT_FALSE(doc->CurrentPago20Pago);
}

// A payment tax is added before the related documents, yet the documents stand ahead of
// ImpuestosP.
TEST(Pagos20, PaymentsAndRelatedDocumentsFollowTheCursors) {
  auto doc = NewCfdi();
  Pagos(*doc);
  Pago(*doc, "1");
  TrasladoP(*doc, "10");
  Docto(*doc, "A");
  Docto(*doc, "B");
  xml::Node first = doc->CurrentPago20Pago;
  // Related documents always stand ahead of the payment's taxes.
  EXPECT_EQ(ChildNames(first), (Names{"pago20:DoctoRelacionado", "pago20:DoctoRelacionado", "pago20:ImpuestosP"}));
  // The related-document cursor follows the latest one, "B".
  EXPECT_EQ(Attr(doc->CurrentPago20DoctoRelacionado, "IdDocumento"), "B");
  // A new payment moves the payment cursor and clears the related-document cursor.
  Pago(*doc, "2");
  EXPECT_NE(doc->CurrentPago20Pago, first);
  EXPECT_FALSE(doc->CurrentPago20DoctoRelacionado);
  TrasladoP(*doc, "20");
  EXPECT_EQ(ChildNames(doc->CurrentPago20Pago), Names{"pago20:ImpuestosP"});
  // The first payment is untouched by the calls made after the second one.
  EXPECT_EQ(ChildNames(first), (Names{"pago20:DoctoRelacionado", "pago20:DoctoRelacionado", "pago20:ImpuestosP"}));
  EXPECT_EQ(ChildNames(FindChildByName(doc->LiveComplemento, "pago20:Pagos")),
            (Names{"pago20:Totales", "pago20:Pago", "pago20:Pago"}));
  // Blanks give an empty attribute, an empty value none.
  Pagos20AddPagoDoctoRelacionado(*doc, "C", "  ", "", "MXN", "", "1", "1", "1", "0", "01");
  EXPECT_EQ(AttributeNames(doc->CurrentPago20DoctoRelacionado),
            (Names{"IdDocumento", "Serie", "MonedaDR", "NumParcialidad", "ImpSaldoAnt", "ImpPagado", "ImpSaldoInsoluto",
                   "ObjetoImpDR"}));
  EXPECT_EQ(Attr(doc->CurrentPago20DoctoRelacionado, "Serie"), "");
  EXPECT_FALSE(doc->State.Aborted);
}

// Withholdings and transfers are added alternately, both for the related document and for the
// payment.
TEST(Pagos20, TaxGroupsHoldWithholdingsBeforeTransfersWhateverTheCallOrder) {
  auto doc = NewCfdi();
  Pagos(*doc);
  Pago(*doc, "1");
  Docto(*doc, "A");
  TrasladoDR(*doc, "1");
  RetencionDR(*doc, "2");
  TrasladoDR(*doc, "3");
  RetencionDR(*doc, "4");
  TrasladoP(*doc, "5");
  RetencionP(*doc, "6");
  // An empty amount still adds a RetencionP, with only ImpuestoP.
  RetencionP(*doc, "");
  xml::Node docto = doc->CurrentPago20DoctoRelacionado;
  EXPECT_EQ(ChildNames(docto), Names{"pago20:ImpuestosDR"});
  xml::Node dr = docto.FirstChildElement();
  // Inside ImpuestosDR the withholdings group comes before the transfers group, whatever the call
  // order.
  EXPECT_EQ(ChildNames(dr), (Names{"pago20:RetencionesDR", "pago20:TrasladosDR"}));
  xml::Node retenciones = dr.FirstChildElement(), traslados = retenciones.NextSiblingElement();
  EXPECT_EQ(ChildNames(retenciones), (Names{"pago20:RetencionDR", "pago20:RetencionDR"}));
  // Within each group the entries keep call order: withholdings 2 then 4, transfers 1 then 3.
  EXPECT_EQ(Attr(retenciones.FirstChildElement(), "BaseDR"), "2");
  EXPECT_EQ(Attr(retenciones.LastChild(), "BaseDR"), "4");
  EXPECT_EQ(Attr(traslados.FirstChildElement(), "BaseDR"), "1");
  EXPECT_EQ(Attr(traslados.LastChild(), "BaseDR"), "3");
  EXPECT_EQ(AttributeNames(traslados.FirstChildElement()),
            (Names{"BaseDR", "ImpuestoDR", "TipoFactorDR", "TasaOCuotaDR", "ImporteDR"}));

  xml::Node p = FindChildByName(doc->CurrentPago20Pago, "pago20:ImpuestosP");
  EXPECT_EQ(ChildNames(p), (Names{"pago20:RetencionesP", "pago20:TrasladosP"}));
  xml::Node retencionesP = p.FirstChildElement();
  EXPECT_EQ(ChildNames(retencionesP), (Names{"pago20:RetencionP", "pago20:RetencionP"}));
  EXPECT_EQ(AttributeNames(retencionesP.FirstChildElement()), (Names{"ImpuestoP", "ImporteP"}));
  EXPECT_EQ(AttributeNames(retencionesP.LastChild()), Names{"ImpuestoP"});
  EXPECT_FALSE(doc->State.Aborted);
}

// With both values empty, ImpuestosP, RetencionesP and one RetencionP without attributes are still
// made.
TEST(Pagos20, AWithholdingWithNoValuesStillMakesItsContainers) {
  auto doc = NewCfdi();
  Pagos(*doc);
  Pago(*doc, "1");
  Pagos20AddPagoImpuestosPRetencionP(*doc, "", "");
  xml::Node p = FindChildByName(doc->CurrentPago20Pago, "pago20:ImpuestosP");
  ASSERT_TRUE(p);
  EXPECT_EQ(ChildNames(p), Names{"pago20:RetencionesP"});
  EXPECT_EQ(ChildNames(p.FirstChildElement()), Names{"pago20:RetencionP"});
  EXPECT_TRUE(AttributeNames(p.FirstChildElement().FirstChildElement()).empty());
}

}  // namespace
}  // namespace flnx::test
