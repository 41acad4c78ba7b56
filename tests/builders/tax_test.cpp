// The document taxes: one cfdi:Impuestos before cfdi:Complemento, Retenciones before Traslados,
// the totals as given, the template's sample children never in the document.
#include <gtest/gtest.h>

#include "builders_test_util.h"
#include "document/concepto_builders.h"
#include "document/tax_builders.h"

namespace flnx {
namespace {

using test::AttributeNames;
using test::ChildNames;
using test::Root;
using namespace timbrado;
using Names = std::vector<std::string>;

// Checks the document-level tax block written by AddTraslado_cfdi40, AddRetencion_cfdi40 and
// SetImpuestosInfo_cfdi40 on a fresh cfdi document. It checks where the block sits among the
// root's children, the order of its child groups and attributes, and the handles
// DocumentImpuestos, DocumentTraslados and DocumentRetenciones that the document keeps to those
// nodes. It also checks that the template's sample children never reach the output.
TEST(DocumentTaxes, BlockSitsBeforeComplementoAndLaterConceptosBeforeIt) {
  auto doc = test::NewCfdi();
  AddTraslado_cfdi40(*doc, "002", "Tasa", "0.160000", "16.00", "100.00");
  // The block is inserted between cfdi:Conceptos and cfdi:Complemento, not appended after the last
  // child.
  EXPECT_EQ(ChildNames(Root(*doc)), (Names{"cfdi:Emisor", "cfdi:Receptor", "cfdi:Conceptos",
                                           "cfdi:Impuestos", "cfdi:Complemento"}));
  const xml::Node impuestos = FindChildByName(Root(*doc), "cfdi:Impuestos");
  EXPECT_EQ(doc->DocumentImpuestos, impuestos);
  // The block has no totals until SetImpuestosInfo_cfdi40 sets them.
  EXPECT_TRUE(impuestos.Attributes().empty());
  ASSERT_EQ(ChildNames(impuestos), (Names{"cfdi:Traslados"}));
  const xml::Node traslado = impuestos.FirstChildElement().FirstChildElement();
  // Base comes first in the attributes even though it is the last argument of the call.
  EXPECT_EQ(AttributeNames(traslado), (Names{"Base", "Impuesto", "TipoFactor", "TasaOCuota", "Importe"}));
  EXPECT_EQ(GetAttributeValue(traslado, "Base"), "100.00");
  EXPECT_EQ(ChildNames(impuestos.FirstChildElement()), (Names{"cfdi:Traslado"}))
      << "the template's sample Traslado stays out";

  AddConcepto_cfdi40(*doc, "1", "", "1", "H87", "", "x", "1", "1", "", "01");
  EXPECT_EQ(ChildNames(doc->Conceptos), (Names{"cfdi:Concepto"}));
  // A Concepto added after the taxes goes into the existing cfdi:Conceptos, which therefore stays
  // third among the root's children, ahead of cfdi:Impuestos.
  EXPECT_EQ(ChildNames(Root(*doc))[2], "cfdi:Conceptos");
}

TEST(DocumentTaxes, RetencionesBeforeTrasladosInCallOrder) {
  auto doc = test::NewCfdi();
  AddTraslado_cfdi40(*doc, "002", "Tasa", "0.160000", "T1", "1");
  AddRetencion_cfdi40(*doc, "001", "R1");
  AddTraslado_cfdi40(*doc, "003", "Tasa", "0.080000", "T2", "2");
  const xml::Node impuestos = doc->DocumentImpuestos;
  // Retenciones is placed first even though a Traslado was added before it.
  ASSERT_EQ(ChildNames(impuestos), (Names{"cfdi:Retenciones", "cfdi:Traslados"}));
  const xml::Node retencion = impuestos.FirstChildElement().FirstChildElement();
  EXPECT_EQ(AttributeNames(retencion), (Names{"Impuesto", "Importe"}));
  EXPECT_EQ(ChildNames(impuestos.FirstChildElement()), (Names{"cfdi:Retencion"}));
  const xml::Node traslados = impuestos.LastChild();
  // Traslados keeps call order: T1 is the first child and T2 is the last.
  EXPECT_EQ(GetAttributeValue(traslados.FirstChildElement(), "Importe"), "T1");
  EXPECT_EQ(GetAttributeValue(traslados.LastChild(), "Importe"), "T2");
  EXPECT_EQ(doc->DocumentTraslados, traslados);
  EXPECT_EQ(doc->DocumentRetenciones, impuestos.FirstChildElement());
}

TEST(DocumentTaxes, TotalsAsGivenAndRemovedByEmptyValues) {
  auto doc = test::NewCfdi();
  SetImpuestosInfo_cfdi40(*doc, "16.00", "4.00");
  const xml::Node impuestos = FindChildByName(Root(*doc), "cfdi:Impuestos");
  // The first argument gives the transferred total and the second the withheld one, yet the
  // withheld total is written first.
  EXPECT_EQ(AttributeNames(impuestos), (Names{"TotalImpuestosRetenidos", "TotalImpuestosTrasladados"}));
  SetImpuestosInfo_cfdi40(*doc, "16.00", "");
  // An empty value removes only its own attribute.
  EXPECT_EQ(AttributeNames(impuestos), (Names{"TotalImpuestosTrasladados"}));
  SetImpuestosInfo_cfdi40(*doc, "", "");
  EXPECT_TRUE(impuestos.Attributes().empty());
  // Clearing both totals leaves the same node in place, and the markup still holds exactly one
  // cfdi:Impuestos.
  EXPECT_EQ(FindChildByName(Root(*doc), "cfdi:Impuestos"), impuestos) << "the block stays";
  EXPECT_EQ(test::Occurrences(test::Markup(*doc), "<cfdi:Impuestos"), 1u);
}

TEST(DocumentTaxes, ExemptTrasladoHasNoRateOrAmount) {
  auto doc = test::NewCfdi();
  // With TipoFactor "Exento", the empty rate and amount are left out instead of being written as
  // empty attributes.
  AddTraslado_cfdi40(*doc, "002", "Exento", "", "", "100.00");
  EXPECT_EQ(AttributeNames(doc->DocumentTraslados.FirstChildElement()),
            (Names{"Base", "Impuesto", "TipoFactor"}));
}

}  // namespace
}  // namespace flnx
