/*
 * Builds the Pagos 2.0 root, payments and related documents from three static descriptors run by
 * Build. Two cursor fields of CfdiDocument, CurrentPago20Pago and CurrentPago20DoctoRelacionado,
 * carry state between calls. Adding a payment sets the first cursor and clears the second, and
 * adding a related document sets the second. The tax builders read both cursors to find their
 * owner, so every call depends on the ones before it having run.
 */
#include "complements/payroll/pagos20.h"

#include "document/builder_kit.h"

namespace flnx::complements {
namespace {

using namespace timbrado::kit;
using timbrado::CfdiDocument;
using timbrado::CfdiPrototype;

// Only one pago20:Pagos per document; a second SetPagos20 is refused with this text.
constexpr Check kSetPagosChecks[] = {
    RefuseIfExists("pago20:Pagos", "(SetPagos20) Operacion descartada. Solo 1 complemento pago20:Pagos es permitido")};
// Indexes 0 to 10 follow the parameter order of SetPagos20. All eleven go on pago20:Totales, since
// the pago20:Pagos descriptor itself lists no attributes.
constexpr Attr kTotalesAttrs[] = {
    FromArg("TotalRetencionesIVA", 0),         FromArg("TotalRetencionesISR", 1),
    FromArg("TotalRetencionesIEPS", 2),        FromArg("TotalTrasladosBaseIVA16", 3),
    FromArg("TotalTrasladosImpuestoIVA16", 4), FromArg("TotalTrasladosBaseIVA8", 5),
    FromArg("TotalTrasladosImpuestoIVA8", 6),  FromArg("TotalTrasladosBaseIVA0", 7),
    FromArg("TotalTrasladosImpuestoIVA0", 8),  FromArg("TotalTrasladosBaseIVAExento", 9),
    FromArg("MontoTotalPagos", 10)};
// The totals are made even when every value is empty.
constexpr Child kPagosChildren[] = {{.prototype = Proto<CfdiPrototype::pago20_Totales>, .attributes = kTotalesAttrs}};
// Accepted only when the comprobante version is 4.0. The element goes under the live Complemento
// and declares the pago20 prefix with its namespace and schema location.
constexpr Builder kSetPagos{
    .name = "SetPagos20",
    .version = OnlyNaming("4.0", "(SetPagos20) Operacion descartada. Metodo invalido para cfdi v"),
    .checks = kSetPagosChecks,
    .prototype = Proto<CfdiPrototype::pago20_Pagos>,
    .parent = LiveComplemento,
    .declares = {"pago20", "/Pagos20", "/sitio_internet/cfd/Pagos/Pagos20.xsd"},
    .children = kPagosChildren};

// Without the Pagos root there is nothing to append to, so the payment is refused.
constexpr Check kAddPagoChecks[] = {RefuseIfMissing(
    "pago20:Pagos", "(Pagos20AddPago) Operacion descartada. Nodo <pago20:Pagos> no existe. Tip: antes llamar SetPagos20")};
constexpr Attr kPagoAttrs[] = {
    FromArg("FechaPago", 0),        FromArg("FormaDePagoP", 1),     FromArg("MonedaP", 2),
    FromArg("TipoCambioP", 3),      FromArg("Monto", 4),            FromArg("NumOperacion", 5),
    FromArg("RfcEmisorCtaOrd", 6),  FromArg("NomBancoOrdExt", 7),   FromArg("CtaOrdenante", 8),
    FromArg("RfcEmisorCtaBen", 9),  FromArg("CtaBeneficiario", 10), FromArg("TipoCadPago", 11),
    FromArg("CertPago", 12),        FromArg("CadPago", 13),         FromArg("SelloPago", 14)};
// A new payment resets the related-document cursor. A DR tax call made right after Pagos20AddPago
// is then refused until a related document of this payment exists, instead of landing on a
// document of the previous payment.
constexpr NodeRef kNewPagoClears[] = {Ref<&CfdiDocument::CurrentPago20DoctoRelacionado>};
// Each call appends a pago20:Pago under the first pago20:Pagos, which is the only one, and points
// CurrentPago20Pago at it. Earlier payments stay in the tree but no longer receive related
// documents or taxes, since those builders follow the cursor.
constexpr Builder kAddPago{
    .name = "Pagos20AddPago",
    .checks = kAddPagoChecks,
    .prototype = Proto<CfdiPrototype::pago20_Pago>,
    .parent = First<"pago20:Pagos">,
    .attributes = kPagoAttrs,
    .cursor = Ref<&CfdiDocument::CurrentPago20Pago>,
    .clear = kNewPagoClears};

// The checks are listed in the order the calls must be made: first the Pagos root, then a current
// payment set by Pagos20AddPago.
constexpr Check kAddDoctoChecks[] = {
    RefuseIfMissing("pago20:Pagos",
                    "(Pagos20AddPagoDoctoRelacionado) Operacion descartada. Nodo <pago20:Pagos> no existe. Tip: antes llamar SetPagos20"),
    RefuseIfUnset(At<&CfdiDocument::CurrentPago20Pago>,
                  "(Pagos20AddPagoDoctoRelacionado) Operacion descartada. Tip: antes llamar Pagos20AddPago")};
constexpr Attr kDoctoAttrs[] = {
    FromArg("IdDocumento", 0),    FromArg("Serie", 1),          FromArg("Folio", 2),
    FromArg("MonedaDR", 3),       FromArg("EquivalenciaDR", 4), FromArg("NumParcialidad", 5),
    FromArg("ImpSaldoAnt", 6),    FromArg("ImpPagado", 7),      FromArg("ImpSaldoInsoluto", 8),
    FromArg("ObjetoImpDR", 9)};
// A payment lists its related documents first and its taxes last.
constexpr std::string_view kAfterDocto[] = {"pago20:ImpuestosP"};
// Inserted under the current payment ahead of any pago20:ImpuestosP already there. Payment taxes
// added earlier append their group last, so without this a related document added later would
// follow the taxes. The new node becomes CurrentPago20DoctoRelacionado.
constexpr Builder kAddDocto{
    .name = "Pagos20AddPagoDoctoRelacionado",
    .checks = kAddDoctoChecks,
    .prototype = Proto<CfdiPrototype::pago20_DoctoRelacionado>,
    .parent = At<&CfdiDocument::CurrentPago20Pago>,
    .attributes = kDoctoAttrs,
    .before = kAfterDocto,
    .cursor = Ref<&CfdiDocument::CurrentPago20DoctoRelacionado>};

}  // namespace

void SetPagos20(TimbradoBase& doc, std::string_view TotalRetencionesIVA, std::string_view TotalRetencionesISR,
                std::string_view TotalRetencionesIEPS, std::string_view TotalTrasladosBaseIVA16,
                std::string_view TotalTrasladosImpuestoIVA16, std::string_view TotalTrasladosBaseIVA8,
                std::string_view TotalTrasladosImpuestoIVA8, std::string_view TotalTrasladosBaseIVA0,
                std::string_view TotalTrasladosImpuestoIVA0, std::string_view TotalTrasladosBaseIVAExento,
                std::string_view MontoTotalPagos) {
  Build(doc, kSetPagos,
        {TotalRetencionesIVA, TotalRetencionesISR, TotalRetencionesIEPS, TotalTrasladosBaseIVA16,
         TotalTrasladosImpuestoIVA16, TotalTrasladosBaseIVA8, TotalTrasladosImpuestoIVA8, TotalTrasladosBaseIVA0,
         TotalTrasladosImpuestoIVA0, TotalTrasladosBaseIVAExento, MontoTotalPagos});
}

void Pagos20AddPago(TimbradoBase& doc, std::string_view FechaPago, std::string_view FormaDePagoP,
                    std::string_view MonedaP, std::string_view TipoCambioP, std::string_view Monto,
                    std::string_view NumOperacion, std::string_view RfcEmisorCtaOrd,
                    std::string_view NomBancoOrdExt, std::string_view CtaOrdenante,
                    std::string_view RfcEmisorCtaBen, std::string_view CtaBeneficiario,
                    std::string_view TipoCadPago, std::string_view CertPago, std::string_view CadPago,
                    std::string_view SelloPago) {
  // Fifteen values in the index order of kPagoAttrs; a parameter moved here moves its value to
  // another attribute.
  Build(doc, kAddPago,
        {FechaPago, FormaDePagoP, MonedaP, TipoCambioP, Monto, NumOperacion, RfcEmisorCtaOrd, NomBancoOrdExt,
         CtaOrdenante, RfcEmisorCtaBen, CtaBeneficiario, TipoCadPago, CertPago, CadPago, SelloPago});
}

void Pagos20AddPagoDoctoRelacionado(TimbradoBase& doc, std::string_view IdDocumento, std::string_view Serie,
                                    std::string_view Folio, std::string_view MonedaDR,
                                    std::string_view EquivalenciaDR, std::string_view NumParcialidad,
                                    std::string_view ImpSaldoAnt, std::string_view ImpPagado,
                                    std::string_view ImpSaldoInsoluto, std::string_view ObjetoImpDR) {
  // Ten values in kDoctoAttrs order, indexes 0 to 9.
  Build(doc, kAddDocto,
        {IdDocumento, Serie, Folio, MonedaDR, EquivalenciaDR, NumParcialidad, ImpSaldoAnt, ImpPagado,
         ImpSaldoInsoluto, ObjetoImpDR});
}

}  // namespace flnx::complements
