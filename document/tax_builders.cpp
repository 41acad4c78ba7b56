/*
 * Builds the document-level tax block of a CFDI 4.0 through the kit's generic Build, each builder
 * being a constant description: its name, version gate, optional prototype, parent resolver and
 * attributes taken from argument positions. The parent resolvers create cfdi:Impuestos,
 * cfdi:Traslados and cfdi:Retenciones the first time they are needed. Each resolver re-checks the
 * live DOM on every call, so repeated calls reuse the same containers.
 */
#include "document/tax_builders.h"

#include "document/builder_kit.h"
#include "foundation/dom_helpers.h"

namespace flnx::timbrado {
namespace {

using namespace kit;

// The document's Impuestos, made before the live Complemento when the root has none. From then on
// the document's field designates the live element.
xml::Node LiveImpuestos(TimbradoBase& doc) {
  // The existence test looks for the child in the DOM rather than at the field. Before creation,
  // the field's node serves as the source for NewElement, and inserting before LiveComplemento
  // keeps Impuestos ahead of Complemento.
  auto& d = static_cast<CfdiDocument&>(doc);
  xml::Node root = Root(doc);
  if (!FindChildByName(root, "cfdi:Impuestos"))
    d.DocumentImpuestos = root.InsertBefore(NewElement(d.DocumentImpuestos), d.LiveComplemento);
  return d.DocumentImpuestos;
}

xml::Node LiveTraslados(TimbradoBase& doc) {
  auto& d = static_cast<CfdiDocument&>(doc);
  xml::Node impuestos = LiveImpuestos(doc);
  // Appended at the end of Impuestos, after any Retenciones already present.
  if (!FindChildByName(impuestos, "cfdi:Traslados"))
    d.DocumentTraslados = impuestos.AppendChild(NewElement(d.DocumentTraslados));
  return d.DocumentTraslados;
}

// At document level Retenciones come first.
xml::Node LiveRetenciones(TimbradoBase& doc) {
  // Retenciones goes ahead of an existing cfdi:Traslados, so the schema order holds even when
  // AddTraslado ran first.
  static constexpr std::string_view kAfterRetenciones[] = {"cfdi:Traslados"};
  auto& d = static_cast<CfdiDocument&>(doc);
  xml::Node impuestos = LiveImpuestos(doc);
  if (!FindChildByName(impuestos, "cfdi:Retenciones"))
    d.DocumentRetenciones =
        InsertBeforeFirst(impuestos, NewElement(d.DocumentRetenciones), kAfterRetenciones);
  return d.DocumentRetenciones;
}

// The index is the position in the argument list Build receives. SetImpuestosInfo passes
// {Trasladados, Retenidos}, so Retenidos reads index 1 and is listed first.
constexpr Attr kTotalsAttrs[] = {FromArg("TotalImpuestosRetenidos", 1),
                                 FromArg("TotalImpuestosTrasladados", 0)};
// No prototype and LiveImpuestos as parent, so the totals land on the Impuestos element itself
// rather than on a new child.
constexpr Builder kTotals{
    .name = "SetImpuestosInfo_cfdi40",
    .version = OnlyNaming("4.0", "(SetImpuestosInfo_cfdi40) Operacion descartada. Metodo no valido para version cfdi"),
    .parent = LiveImpuestos,
    .attributes = kTotalsAttrs};

// AddTraslado passes Base last (index 4), while the attribute list puts Base first.
constexpr Attr kTrasladoAttrs[] = {FromArg("Base", 4), FromArg("Impuesto", 0),
                                   FromArg("TipoFactor", 1), FromArg("TasaOCuota", 2),
                                   FromArg("Importe", 3)};
constexpr Builder kTraslado{
    .name = "AddTraslado_cfdi40",
    .version = Only("4.0", "(AddTraslado_cfdi40) Operacion descartada. Metodo valido unicamente para version cfdi40"),
    .prototype = Proto<CfdiPrototype::Traslado>,
    .parent = LiveTraslados,
    .attributes = kTrasladoAttrs};

constexpr Attr kRetencionAttrs[] = {FromArg("Impuesto", 0), FromArg("Importe", 1)};
// The three gates differ: Only and OnlyNaming carry different messages, and OnlyLogging does not
// abort.
constexpr Builder kRetencion{
    .name = "AddRetencion_cfdi40",
    .version = OnlyLogging("4.0", "Operacion descartada. Metodo valido unicamente para version cfdi40"),
    .prototype = Proto<CfdiPrototype::Retencion>,
    .parent = LiveRetenciones,
    .attributes = kRetencionAttrs};

}  // namespace

void SetImpuestosInfo_cfdi40(TimbradoBase& doc, std::string_view TotalImpuestosTrasladados,
                             std::string_view TotalImpuestosRetenidos) {
  // The brace list order must match the FromArg indexes in kTotalsAttrs; swapping the arguments
  // swaps the totals.
  Build(doc, kTotals, {TotalImpuestosTrasladados, TotalImpuestosRetenidos});
}

void AddTraslado_cfdi40(TimbradoBase& doc, std::string_view Impuesto, std::string_view TipoFactor,
                        std::string_view TasaOCuota, std::string_view Importe,
                        std::string_view Base) {
  // Position 4 here is Base, which kTrasladoAttrs reads first.
  Build(doc, kTraslado, {Impuesto, TipoFactor, TasaOCuota, Importe, Base});
}

void AddRetencion_cfdi40(TimbradoBase& doc, std::string_view Impuesto, std::string_view Importe) {
  Build(doc, kRetencion, {Impuesto, Importe});
}

}  // namespace flnx::timbrado
