// Every refusal of the payroll, payments and concept-level builders: the exact message, the
// document aborted, nothing of the call left in the tree (the vehicle builder's namespace
// declaration excepted), the call's trace line written; and the refusal of a withholding handle.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "builders/builders_test_util.h"
#include "complements/payroll/concepto_complementos.h"
#include "complements/payroll/nomina12.h"
#include "complements/payroll/pagos20.h"
#include "document/complete_xml.h"
#include "document/concepto_builders.h"
#include "document/document_registry.h"
#include "flnx/payroll.h"
#include "flnx/retenciones.h"

namespace flnx::test {
namespace {

using namespace complements;
using timbrado::TimbradoBase;
using Step = std::function<void(TimbradoBase&)>;

// Gives a Nómina with only TipoNomina "O".
void Nomina(TimbradoBase& d) { SetNomina12(d, "O", "", "", "", "", "", "", ""); }
// Only the last of the eleven arguments is given.
void Pagos(TimbradoBase& d) { SetPagos20(d, "", "", "", "", "", "", "", "", "", "", "1"); }
// Creates the Pagos root first, so callers need no separate setup to add the payment.
void Pago(TimbradoBase& d) {
  Pagos(d);
  Pagos20AddPago(d, "2024-01-01T00:00:00", "01", "MXN", "", "1", "", "", "", "", "", "", "", "", "", "");
}
void Docto(TimbradoBase& d) { Pagos20AddPagoDoctoRelacionado(d, "x", "", "", "MXN", "", "1", "1", "1", "0", "01"); }
// Adds one Concepto so that the concept-level builders have a target.
void Concepto(TimbradoBase& d) { timbrado::AddConcepto_cfdi40(d, "1", "", "1", "H87", "", "x", "1", "1", "", "01"); }
void Iedu(TimbradoBase& d) { AddConceptoComplementoIedu10(d, "A", "B", "Primaria", "1", ""); }
void Vehiculo(TimbradoBase& d) { AddConceptoComplementoVentaVehiculos11(d, "1", "N", "", "", ""); }
// A setup step that does nothing, for calls that must be refused on a bare document.
void Nothing(TimbradoBase&) {}

// The children of the document root as markup: the tree without the root's own attributes.
std::vector<std::string> Body(const TimbradoBase& doc) {
  std::vector<std::string> parts;
  // Each child of the root is serialised on its own, so a change to the root's attributes does not
  // show here.
  for (xml::Node c = Root(doc).FirstChildElement(); c; c = c.NextSiblingElement()) parts.push_back(c.Xml());
  return parts;
}

// One refusal: setup builds the state the call needs (and must not abort), call is the step to be
// refused.
struct Refusal {
  std::string message;
  Step setup, call;
  std::string trace;  // the call's trace line
  // Set when the refused call still declares the vehicle namespace on the root, so only the body,
  // not the whole markup, can stay unchanged.
  bool declaresVehicles = false;
};

TEST(PayrollRefusals, EachAbortsWithItsMessageAndLeavesTheTreeAsItWas) {
  // The shared endings of the messages; each case puts the builder's name in parentheses before
  // them.
  const std::string kNoNomina = ") Operacion descartada. No se ha llamado al metodo SetNomina12";
  const std::string kNoPagos = ") Operacion descartada. Nodo <pago20:Pagos> no existe. Tip: antes llamar SetPagos20";
  // The checks follow the tree's depth: with no Pagos root the root is reported, with a root but
  // no payment the payment, and with a payment but no related document the document.
  const std::vector<Refusal> cases = {
      {"(Nomina12SetEmisor" + kNoNomina, Nothing, [](TimbradoBase& d) { Nomina12SetEmisor(d, "a", "b", "c", "d", "e"); },
       "|>|FLNX_Nomina12SetEmisor|a|b|c|d|e|<|"},
      {"(Nomina12SetReceptor" + kNoNomina, Nothing,
       [](TimbradoBase& d) {
         // The trace line lists all eighteen arguments in order.
         Nomina12SetReceptor(d, "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16",
                             "17", "18");
       },
       "|>|FLNX_Nomina12SetReceptor|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|18|<|"},
      {"(Nomina12AddSubContratacion" + kNoNomina, Nothing, [](TimbradoBase& d) { Nomina12AddSubContratacion(d, "R", "1"); },
       "|>|FLNX_Nomina12AddSubContratacion|R|1|<|"},
      {"(Nomina12SetPercepciones" + kNoNomina, Nothing,
       [](TimbradoBase& d) { Nomina12SetPercepciones(d, "1", "", "", "1", "0"); },
       "|>|FLNX_Nomina12SetPercepciones|1|||1|0|<|"},
      {"(Nomina12AddPercepcion" + kNoNomina, Nothing,
       [](TimbradoBase& d) { Nomina12AddPercepcion(d, "001", "1", "c", "1", "0", "", "", "", "", "", ""); },
       "|>|FLNX_Nomina12AddPercepcion|001|1|c|1|0|||||||<|"},
      {"(Nomina12SetJubilacionPensionRetiro" + kNoNomina, Nothing,
       [](TimbradoBase& d) { Nomina12SetJubilacionPensionRetiro(d, "1", "", "", "1", "0"); },
       "|>|FLNX_Nomina12SetJubilacionPensionRetiro|1|||1|0|<|"},
      {"(Nomina12SetSeparacionIndemnizacion" + kNoNomina, Nothing,
       [](TimbradoBase& d) { Nomina12SetSeparacionIndemnizacion(d, "1", "2", "3", "4", "5"); },
       "|>|FLNX_Nomina12SetSeparacionIndemnizacion|1|2|3|4|5|<|"},
      {"(Nomina12SetDeducciones" + kNoNomina, Nothing, [](TimbradoBase& d) { Nomina12SetDeducciones(d, "1", "2"); },
       "|>|FLNX_Nomina12SetDeducciones|1|2|<|"},
      {"(Nomina12AddDeduccion" + kNoNomina, Nothing, [](TimbradoBase& d) { Nomina12AddDeduccion(d, "002", "1", "c", "1"); },
       "|>|FLNX_Nomina12AddDeduccion|002|1|c|1|<|"},
      {"(Nomina12AddOtroPago" + kNoNomina, Nothing,
       [](TimbradoBase& d) { Nomina12AddOtroPago(d, "002", "1", "c", "1", "", "", "", "0"); },
       "|>|FLNX_Nomina12AddOtroPago|002|1|c|1||||0|<|"},
      {"(Nomina12AddIncapacidad" + kNoNomina, Nothing, [](TimbradoBase& d) { Nomina12AddIncapacidad(d, "1", "01", ""); },
       "|>|FLNX_Nomina12AddIncapacidad|1|01||<|"},
      {"(SetPagos20) Operacion descartada. Solo 1 complemento pago20:Pagos es permitido", Pagos, Pagos,
       "|>|FLNX_SetPagos20|||||||||||1|<|"},
      {"(Pagos20AddPago" + kNoPagos, Nothing,
       [](TimbradoBase& d) {
         // With no Pagos root, the payment is refused even with a date "f" as its first argument.
         Pagos20AddPago(d, "f", "01", "MXN", "", "1", "", "", "", "", "", "", "", "", "", "");
       },
       "|>|FLNX_Pagos20AddPago|f|01|MXN||1|||||||||||<|"},
      {"(Pagos20AddPagoDoctoRelacionado" + kNoPagos, Nothing, Docto,
       "|>|FLNX_Pagos20AddPagoDoctoRelacionado|x|||MXN||1|1|1|0|01|<|"},
      {"(Pagos20AddPagoDoctoRelacionado) Operacion descartada. Tip: antes llamar Pagos20AddPago", Pagos, Docto,
       "|>|FLNX_Pagos20AddPagoDoctoRelacionado|x|||MXN||1|1|1|0|01|<|"},
      {"(Pagos20AddPagoDoctoRelacionadoRetencionDR" + kNoPagos, Nothing,
       [](TimbradoBase& d) { Pagos20AddPagoDoctoRelacionadoRetencionDR(d, "1", "002", "Tasa", "0.16", "0.16"); },
       "|>|FLNX_Pagos20AddPagoDoctoRelacionadoRetencionDR|1|002|Tasa|0.16|0.16|<|"},
      {"(Pagos20AddPagoDoctoRelacionadoRetencionDR) Operacion descartada. Tip: antes llamar Pagos20AddPago", Pagos,
       [](TimbradoBase& d) { Pagos20AddPagoDoctoRelacionadoRetencionDR(d, "1", "", "", "", ""); },
       "|>|FLNX_Pagos20AddPagoDoctoRelacionadoRetencionDR|1|||||<|"},
      {"(Pagos20AddPagoDoctoRelacionadoRetencionDR) Operacion descartada. Tip: antes llamar Pagos20AddPagoDoctoRelacionado",
       Pago, [](TimbradoBase& d) { Pagos20AddPagoDoctoRelacionadoRetencionDR(d, "1", "", "", "", ""); },
       "|>|FLNX_Pagos20AddPagoDoctoRelacionadoRetencionDR|1|||||<|"},
      {"(Pagos20AddPagoDoctoRelacionadoTrasladoDR" + kNoPagos, Nothing,
       [](TimbradoBase& d) { Pagos20AddPagoDoctoRelacionadoTrasladoDR(d, "1", "", "", "", ""); },
       "|>|FLNX_Pagos20AddPagoDoctoRelacionadoTrasladoDR|1|||||<|"},
      {"(Pagos20AddPagoDoctoRelacionadoTrasladoDR) Operacion descartada. Tip: antes llamar Pagos20AddPago", Pagos,
       [](TimbradoBase& d) { Pagos20AddPagoDoctoRelacionadoTrasladoDR(d, "1", "", "", "", ""); },
       "|>|FLNX_Pagos20AddPagoDoctoRelacionadoTrasladoDR|1|||||<|"},
      // A second payment has no related document yet, whatever the first one had.
      {"(Pagos20AddPagoDoctoRelacionadoTrasladoDR) Operacion descartada. Tip: antes llamar Pagos20AddPagoDoctoRelacionado",
       [](TimbradoBase& d) {
         // The first payment's related document does not carry over to the second payment made
         // below.
         Pago(d);
         Docto(d);
         Pagos20AddPago(d, "2024-01-02T00:00:00", "01", "MXN", "", "1", "", "", "", "", "", "", "", "", "", "");
       },
       [](TimbradoBase& d) { Pagos20AddPagoDoctoRelacionadoTrasladoDR(d, "1", "", "", "", ""); },
       "|>|FLNX_Pagos20AddPagoDoctoRelacionadoTrasladoDR|1|||||<|"},
      {"(Pagos20AddPagoImpuestosPRetencionP" + kNoPagos, Nothing,
       [](TimbradoBase& d) { Pagos20AddPagoImpuestosPRetencionP(d, "002", "1"); },
       "|>|FLNX_Pagos20AddPagoImpuestosPRetencionP|002|1|<|"},
      {"(Pagos20AddPagoImpuestosPRetencionP) Operacion descartada. Tip: antes llamar Pagos20AddPago", Pagos,
       [](TimbradoBase& d) { Pagos20AddPagoImpuestosPRetencionP(d, "002", "1"); },
       "|>|FLNX_Pagos20AddPagoImpuestosPRetencionP|002|1|<|"},
      {"(Pagos20AddPagoImpuestosPTrasladoP" + kNoPagos, Nothing,
       [](TimbradoBase& d) { Pagos20AddPagoImpuestosPTrasladoP(d, "1", "002", "Tasa", "0.16", "0.16"); },
       "|>|FLNX_Pagos20AddPagoImpuestosPTrasladoP|1|002|Tasa|0.16|0.16|<|"},
      {"(Pagos20AddPagoImpuestosPTrasladoP) Operacion descartada. Tip: antes llamar Pagos20AddPago", Pagos,
       [](TimbradoBase& d) { Pagos20AddPagoImpuestosPTrasladoP(d, "1", "002", "Tasa", "0.16", "0.16"); },
       "|>|FLNX_Pagos20AddPagoImpuestosPTrasladoP|1|002|Tasa|0.16|0.16|<|"},
      {"(AddConceptoComplementoIedu10) No se ha definido ningun concepto. Utilice AddConcepto_cfdiXX antes", Nothing, Iedu,
       "|>|FLNX_AddConceptoComplementoIedu10|A|B|Primaria|1||<|"},
      {"(AddConceptoComplementoIedu10) Operacion descartada. Por Concepto, solo un ComplementoConcepto es permitido",
       [](TimbradoBase& d) { Concepto(d); Vehiculo(d); }, Iedu, "|>|FLNX_AddConceptoComplementoIedu10|A|B|Primaria|1||<|"},
      {"(AddConceptoComplementoVentaVehiculos11) No se ha definido ningun concepto. Tip: Utilice AddConcepto_cfdiXX antes",
       Nothing, Vehiculo, "|>|FLNX_AddConceptoComplementoVentaVehiculos11|1|N||||<|", true},
      {"(AddConceptoComplementoVentaVehiculos11) Operacion descartada. Por Concepto, solo un ComplementoConcepto es permitido",
       [](TimbradoBase& d) { Concepto(d); Iedu(d); }, Vehiculo, "|>|FLNX_AddConceptoComplementoVentaVehiculos11|1|N||||<|"},
  };
  // A fresh document per case, so no earlier abort blocks the next one.
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.message);
    auto doc = NewCfdi();
    c.setup(*doc);
    // The setup must succeed on its own, or the refusal checked later would not be this call's.
    ASSERT_FALSE(doc->State.Aborted) << doc->State.AbortText.Text();
    const std::string before = Markup(*doc);
    const std::vector<std::string> body = Body(*doc);
    // The log length before the call, so only the lines it writes are read.
    const std::size_t mark = doc->Log.GetLogText().size();
    c.call(*doc);
    EXPECT_TRUE(doc->State.Aborted);
    EXPECT_EQ(doc->State.AbortText.Text(), c.message);
    const std::vector<std::string> lines = LogLinesSince(*doc, mark);
    ASSERT_FALSE(lines.empty());
    // The call's own trace line comes first, then whatever the call writes, and the abort line
    // last.
    EXPECT_EQ(lines.front(), c.trace);
    EXPECT_EQ(lines.back(), "|*|Error.Abort|" + c.message + "|*|");
    // The root's children stay exactly as they were in every case.
    EXPECT_EQ(Body(*doc), body);
    if (c.declaresVehicles) {
      EXPECT_EQ(GetAttributeValue(Root(*doc), "xmlns:ventavehiculos"), "http://www.sat.gob.mx/ventavehiculos");
      // For the vehicle case the namespace line sits between the trace line and the abort line.
      EXPECT_EQ(lines[1], "|>|FLNX_AddNameSpace|xmlns:ventavehiculos|http://www.sat.gob.mx/ventavehiculos|"
                          "http://www.sat.gob.mx/sitio_internet/cfd/ventavehiculos/ventavehiculos11.xsd|<|");
    } else {
      // In every other case the whole markup, root attributes included, is unchanged.
      EXPECT_EQ(Markup(*doc), before);
    }
    // Aborted, the document only records later calls.
    const std::string after = Markup(*doc);
    c.setup(*doc);
    Nomina(*doc);
    EXPECT_EQ(Markup(*doc), after);
  }
}

// Each call goes through an exported entry point on a document made through the withholding API,
// version 2.0; each is refused without touching its markup.
TEST(PayrollRefusals, AWithholdingHandleIsRefusedAndKeptAsItWas) {
  struct Case {
    std::function<void(FLNX_HANDLE)> call;
    std::string message;
  } cases[] = {
      {[](FLNX_HANDLE h) { FLNX_SetPagos20(h, "", "", "", "", "", "", "", "", "", "", "1"); },
       "(SetPagos20) Operacion descartada. Metodo invalido para cfdi v2.0"},
      {[](FLNX_HANDLE h) { FLNX_Pagos20AddPago(h, "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""); },
       "(Pagos20AddPago) Operacion descartada. Nodo <pago20:Pagos> no existe. Tip: antes llamar SetPagos20"},
      {[](FLNX_HANDLE h) { FLNX_SetNomina12(h, "O", "", "", "", "", "", "", ""); },
       "(SetNomina12) Operacion descartada. Metodo valido unicamente para version cfdi40"},
      {[](FLNX_HANDLE h) { FLNX_Nomina12AddDeduccion(h, "", "", "", ""); },
       "(Nomina12AddDeduccion) Operacion descartada. Metodo valido unicamente para version cfdi40"},
      {[](FLNX_HANDLE h) { Folionix_AddVentaVehiculos11(h, "1", "N", "", "", ""); },
       "(AddConceptoComplementoVentaVehiculos11) Operacion descartada. Metodo valido unicamente para version cfdi40"},
      {[](FLNX_HANDLE h) { FLNX_AddinstEducativas(h, "B", "1", "Primaria", "A", ""); },
       "(AddConceptoComplementoIedu10) Operacion descartada. Metodo valido unicamente para version cfdi40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    FLNX_HANDLE h = FLNXRET_NewWithLog("2.0", "");
    // The refusal is read on the document registered under the handle.
    const timbrado::TimbradoBase& head = *timbrado::FindDocument(h);
    const std::string before = Markup(head);
    c.call(h);
    EXPECT_TRUE(head.State.Aborted);
    EXPECT_EQ(head.State.AbortText.Text(), c.message);
    EXPECT_EQ(Markup(head), before);
    // Each case frees its own handle.
    FLNXRET_Free(h);
  }
}

// A whole-document replacement starts the Nómina and Pagos cursors over: their builders refuse with
// their own messages; the concept-level builders work on the new last Concepto's container.
TEST(PayrollRefusals, AfterAWholeDocumentReplacementTheCursorBuildersStartOver) {
  // The source document holds a Concepto with an iedu complement, a Nómina, and a payment with one
  // related document.
  auto built = NewCfdi();
  Concepto(*built);
  Iedu(*built);
  Nomina(*built);
  Pago(*built);
  Docto(*built);
  // The whole markup is loaded into each fresh document, so it starts from the same tree but with
  // no cursors.
  const std::string whole = Markup(*built);
  struct Case {
    Step call;
    // An empty message means the call was carried out with no abort.
    std::string message;  // empty: carried out
  } cases[] = {
      {[](TimbradoBase& d) { Nomina12AddDeduccion(d, "002", "1", "c", "1"); },
       "(Nomina12AddDeduccion) Operacion descartada. No se ha llamado al metodo SetNomina12"},
      {Docto, "(Pagos20AddPagoDoctoRelacionado) Operacion descartada. Tip: antes llamar Pagos20AddPago"},
      {[](TimbradoBase& d) { Pagos20AddPagoImpuestosPTrasladoP(d, "1", "", "", "", ""); },
       "(Pagos20AddPagoImpuestosPTrasladoP) Operacion descartada. Tip: antes llamar Pagos20AddPago"},
      {Pagos, "(SetPagos20) Operacion descartada. Solo 1 complemento pago20:Pagos es permitido"},
      {Vehiculo,
       "(AddConceptoComplementoVentaVehiculos11) Operacion descartada. Por Concepto, solo un ComplementoConcepto es permitido"},
      {Iedu, ""},
      {Nomina, ""},
  };
  // The Nómina exists in the loaded XML, yet adding a deduction reports that SetNomina12 was never
  // called; the payment cursors are empty too, while the Pagos root is still found, so a second
  // SetPagos20 is refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto doc = NewCfdi();
    timbrado::SetCompleteXML(*doc, whole);
    ASSERT_FALSE(doc->State.Aborted) << doc->State.AbortText.Text();
    c.call(*doc);
    // The vehicle complement is refused because the last Concepto's container already holds iedu,
    // while another iedu is accepted.
    EXPECT_EQ(doc->State.AbortText.Text(), c.message);
  }
  auto doc = NewCfdi();
  timbrado::SetCompleteXML(*doc, whole);
  Iedu(*doc);
  // The new iedu lands beside the loaded one in the same ComplementoConcepto.
  EXPECT_EQ(ChildNames(doc->CurrentComplementoConcepto), (std::vector<std::string>{"iedu:instEducativas", "iedu:instEducativas"}));
  Nomina(*doc);
  // The new Nómina is appended last, into the loaded document's cfdi:Complemento, which
  // LiveComplemento now points to.
  EXPECT_EQ(doc->CurrentNomina12, doc->LiveComplemento.LastChild());
  EXPECT_EQ(doc->LiveComplemento, FindElementByName("cfdi:Complemento", doc->Dom.get()));
}

}  // namespace
}  // namespace flnx::test
