// The taxes of a Pagos 2.0 payment and of its related documents.
#include <string>

#include "complements/payroll/pagos20.h"
#include "document/builder_kit.h"
#include "foundation/dom_helpers.h"

namespace flnx::complements {
namespace {

using namespace timbrado::kit;
using timbrado::CfdiDocument;
using timbrado::CfdiPrototype;

// Where a tax goes inside its owner: the group (made on first use, last in the owner) and, in it,
// the list of the tax's kind (made on first use, before the siblings named in `listBefore`).
struct TaxPlace {
  // Prototype of the tax group element, made only when the owner has no child named `group` yet.
  Locator groupPrototype;
  // Name the owner's children are searched for. It must match the element groupPrototype makes;
  // otherwise each call appends another group and the final lookup fails, refusing the call.
  std::string_view group;
  // Prototype of the list of this tax's kind, made inside the group on first use.
  Locator listPrototype;
  // Name matched inside the group, both to decide whether the list must be made and to find the
  // list the row goes into.
  std::string_view list;
  // Names of sibling lists the new list must precede in an existing group. The transfer places
  // leave it empty because they have no sibling to stay ahead of.
  std::span<const std::string_view> listBefore;
};

// Hook of the tax rows: the row's parent is the owner, its prototype the tax.
template <const TaxPlace& To>
void AddTax(TimbradoBase& doc, const Builder& row, Args args) {
  // The owner is the current related document or payment, read through the builder's parent
  // locator; the builder's checks name that cursor as required.
  xml::Node owner = row.parent(doc);
  // The tax row is made with its attributes before any container is looked up, and is attached
  // only at the end.
  xml::Node tax = Make(doc, row, args);
  // Existing group: the list is added only if missing, placed ahead of the listBefore siblings.
  // Example: a first TrasladoDR makes ImpuestosDR holding TrasladosDR. A later RetencionDR finds
  // the group without RetencionesDR and places it before TrasladosDR, so retentions end up ahead
  // of transfers.
  if (xml::Node group = FindChildByName(owner, To.group)) {
    if (!FindChildByName(group, To.list)) Place(group, NewElement(To.listPrototype(doc)), To.listBefore);
  } else {
    // No group yet: it is appended last in the owner with the list as its only child, so no
    // ordering inside it is needed.
    group = owner.AppendChild(NewElement(To.groupPrototype(doc)));
    group.AppendChild(NewElement(To.listPrototype(doc)));
  }
  // Looked up again by name for both branches. A second tax of the same kind finds the list made
  // by the first and reuses it.
  xml::Node list = FindChildByName(FindChildByName(owner, To.group), To.list);
  // Reached only if the name lookup misses the list that was just ensured; the row is then not
  // attached.
  if (!list) return Refuse(doc, "(" + std::string(row.name) + ") Operacion descartada. Error generando arbol");
  // Appended, so rows of one kind keep their call order within the list.
  list.AppendChild(tax);
}

// Locators of the two cursors set by Pagos20AddPago and Pagos20AddPagoDoctoRelacionado. Each
// serves as the row's parent and as the subject of a RefuseIfUnset check.
constexpr auto kPago = At<&CfdiDocument::CurrentPago20Pago>;
constexpr auto kDocto = At<&CfdiDocument::CurrentPago20DoctoRelacionado>;

// A retention list must precede the transfer list of the same group.
constexpr std::string_view kAfterRetencionesDR[] = {"pago20:TrasladosDR"};
constexpr std::string_view kAfterRetencionesP[] = {"pago20:TrasladosP"};
// Both DR places share the ImpuestosDR group, so a related document gets a single group holding at
// most one list of each kind.
constexpr TaxPlace kRetencionesDR{Proto<CfdiPrototype::pago20_ImpuestosDR>, "pago20:ImpuestosDR",
                                  Proto<CfdiPrototype::pago20_RetencionesDR>, "pago20:RetencionesDR",
                                  kAfterRetencionesDR};
constexpr TaxPlace kTrasladosDR{Proto<CfdiPrototype::pago20_ImpuestosDR>, "pago20:ImpuestosDR",
                                Proto<CfdiPrototype::pago20_TrasladosDR>, "pago20:TrasladosDR", {}};
// Payment taxes go in pago20:ImpuestosP, the element that pagos20.cpp keeps related documents
// ahead of.
constexpr TaxPlace kRetencionesP{Proto<CfdiPrototype::pago20_ImpuestosP>, "pago20:ImpuestosP",
                                 Proto<CfdiPrototype::pago20_RetencionesP>, "pago20:RetencionesP",
                                 kAfterRetencionesP};
constexpr TaxPlace kTrasladosP{Proto<CfdiPrototype::pago20_ImpuestosP>, "pago20:ImpuestosP",
                               Proto<CfdiPrototype::pago20_TrasladosP>, "pago20:TrasladosP", {}};

// Retention and transfer rows of a related document take the same five attributes, so both
// builders share this list, indexes 0 to 4.
constexpr Attr kTaxDRAttrs[] = {FromArg("BaseDR", 0), FromArg("ImpuestoDR", 1), FromArg("TipoFactorDR", 2),
                                FromArg("TasaOCuotaDR", 3), FromArg("ImporteDR", 4)};
// A payment-level retention carries only the tax and its amount.
constexpr Attr kRetencionPAttrs[] = {FromArg("ImpuestoP", 0), FromArg("ImporteP", 1)};
constexpr Attr kTrasladoPAttrs[] = {FromArg("BaseP", 0), FromArg("ImpuestoP", 1), FromArg("TipoFactorP", 2),
                                    FromArg("TasaOCuotaP", 3), FromArg("ImporteP", 4)};

// The checks are listed in call order: the Pagos root, a current payment, then a current related
// document. The last cursor is cleared by every new payment.
constexpr Check kRetencionDRChecks[] = {
    RefuseIfMissing("pago20:Pagos",
                    "(Pagos20AddPagoDoctoRelacionadoRetencionDR) Operacion descartada. Nodo <pago20:Pagos> no existe. Tip: antes llamar SetPagos20"),
    RefuseIfUnset(kPago, "(Pagos20AddPagoDoctoRelacionadoRetencionDR) Operacion descartada. Tip: antes llamar Pagos20AddPago"),
    RefuseIfUnset(kDocto,
                  "(Pagos20AddPagoDoctoRelacionadoRetencionDR) Operacion descartada. Tip: antes llamar Pagos20AddPagoDoctoRelacionado")};
// This builder sets no cursor, so adding a tax leaves the current payment and document as they
// were, and several taxes can follow one related document.
constexpr Builder kRetencionDR{
    .name = "Pagos20AddPagoDoctoRelacionadoRetencionDR",
    .checks = kRetencionDRChecks,
    .prototype = Proto<CfdiPrototype::pago20_RetencionDR>,
    .parent = kDocto,
    .attributes = kTaxDRAttrs,
    .hook = AddTax<kRetencionesDR>};

constexpr Check kTrasladoDRChecks[] = {
    RefuseIfMissing("pago20:Pagos",
                    "(Pagos20AddPagoDoctoRelacionadoTrasladoDR) Operacion descartada. Nodo <pago20:Pagos> no existe. Tip: antes llamar SetPagos20"),
    RefuseIfUnset(kPago, "(Pagos20AddPagoDoctoRelacionadoTrasladoDR) Operacion descartada. Tip: antes llamar Pagos20AddPago"),
    RefuseIfUnset(kDocto,
                  "(Pagos20AddPagoDoctoRelacionadoTrasladoDR) Operacion descartada. Tip: antes llamar Pagos20AddPagoDoctoRelacionado")};
constexpr Builder kTrasladoDR{
    .name = "Pagos20AddPagoDoctoRelacionadoTrasladoDR",
    .checks = kTrasladoDRChecks,
    .prototype = Proto<CfdiPrototype::pago20_TrasladoDR>,
    .parent = kDocto,
    .attributes = kTaxDRAttrs,
    .hook = AddTax<kTrasladosDR>};

// Payment-level taxes need only a current payment; no related document is required.
constexpr Check kRetencionPChecks[] = {
    RefuseIfMissing("pago20:Pagos",
                    "(Pagos20AddPagoImpuestosPRetencionP) Operacion descartada. Nodo <pago20:Pagos> no existe. Tip: antes llamar SetPagos20"),
    RefuseIfUnset(kPago, "(Pagos20AddPagoImpuestosPRetencionP) Operacion descartada. Tip: antes llamar Pagos20AddPago")};
// The row goes into RetencionesP under the current payment's ImpuestosP, ahead of any TrasladosP
// there.
constexpr Builder kRetencionP{
    .name = "Pagos20AddPagoImpuestosPRetencionP",
    .checks = kRetencionPChecks,
    .prototype = Proto<CfdiPrototype::pago20_RetencionP>,
    .parent = kPago,
    .attributes = kRetencionPAttrs,
    .hook = AddTax<kRetencionesP>};

constexpr Check kTrasladoPChecks[] = {
    RefuseIfMissing("pago20:Pagos",
                    "(Pagos20AddPagoImpuestosPTrasladoP) Operacion descartada. Nodo <pago20:Pagos> no existe. Tip: antes llamar SetPagos20"),
    RefuseIfUnset(kPago, "(Pagos20AddPagoImpuestosPTrasladoP) Operacion descartada. Tip: antes llamar Pagos20AddPago")};
// The row goes into TrasladosP under the current payment's ImpuestosP.
constexpr Builder kTrasladoP{
    .name = "Pagos20AddPagoImpuestosPTrasladoP",
    .checks = kTrasladoPChecks,
    .prototype = Proto<CfdiPrototype::pago20_TrasladoP>,
    .parent = kPago,
    .attributes = kTrasladoPAttrs,
    .hook = AddTax<kTrasladosP>};

}  // namespace

void Pagos20AddPagoDoctoRelacionadoRetencionDR(TimbradoBase& doc, std::string_view BaseDR,
                                               std::string_view ImpuestoDR, std::string_view TipoFactorDR,
                                               std::string_view TasaOCuotaDR, std::string_view ImporteDR) {
  // Five values in kTaxDRAttrs order; the transfer builder below takes the same layout.
  Build(doc, kRetencionDR, {BaseDR, ImpuestoDR, TipoFactorDR, TasaOCuotaDR, ImporteDR});
}

void Pagos20AddPagoDoctoRelacionadoTrasladoDR(TimbradoBase& doc, std::string_view BaseDR,
                                              std::string_view ImpuestoDR, std::string_view TipoFactorDR,
                                              std::string_view TasaOCuotaDR, std::string_view ImporteDR) {
  Build(doc, kTrasladoDR, {BaseDR, ImpuestoDR, TipoFactorDR, TasaOCuotaDR, ImporteDR});
}

void Pagos20AddPagoImpuestosPRetencionP(TimbradoBase& doc, std::string_view ImpuestoP, std::string_view ImporteP) {
  // Two values: index 0 is the tax and index 1 the amount.
  Build(doc, kRetencionP, {ImpuestoP, ImporteP});
}

void Pagos20AddPagoImpuestosPTrasladoP(TimbradoBase& doc, std::string_view BaseP, std::string_view ImpuestoP,
                                       std::string_view TipoFactorP, std::string_view TasaOCuotaP,
                                       std::string_view ImporteP) {
  Build(doc, kTrasladoP, {BaseP, ImpuestoP, TipoFactorP, TasaOCuotaP, ImporteP});
}

}  // namespace flnx::complements
