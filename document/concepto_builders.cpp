/*
 * Defines the builders that add a CFDI 4.0 Concepto and the nodes beneath it, each as a constant
 * Builder table run by Build with the call's arguments in order. AddConcepto_cfdi40 sets the
 * CurrentConcepto cursor and clears the Concepto-level Impuestos and ComplementoConcepto cursors;
 * every other builder checks CurrentConcepto before adding beneath it. Each before list names the
 * siblings a new node must precede, which keeps a Concepto's children in schema order. Taxes go
 * through ConceptoTaxes, which makes the Concepto's Impuestos and its containers on first use.
 */
#include "document/concepto_builders.h"

#include "document/builder_kit.h"
#include "foundation/dom_helpers.h"

namespace flnx::timbrado {
namespace {

using namespace kit;

// Resolves to the current Concepto; used in the checks of every builder but AddConcepto_cfdi40,
// and as the parent of those that add no tax.
constexpr auto kConcepto = At<&CfdiDocument::CurrentConcepto>;

// The current Concepto's container of one kind of tax. The Concepto's first tax makes its
// cfdi:Impuestos too; the containers are empty copies of the document-level ones by name only.
xml::Node ConceptoTaxes(TimbradoBase& doc, std::string_view container, const xml::Node& source,
                        std::span<const std::string_view> containerBefore) {
  // The siblings an Impuestos must precede: the same names as kAfterACuentaTerceros plus
  // cfdi:ACuentaTerceros itself.
  static constexpr std::string_view kAfterImpuestos[] = {
      "cfdi:ACuentaTerceros", "cfdi:InformacionAduanera", "cfdi:CuentaPredial",
      "cfdi:ComplementoConcepto", "cfdi:Parte"};
  auto& d = static_cast<CfdiDocument&>(doc);
  // Once the Concepto has an Impuestos, an existing container is reused, else a new one goes
  // before the first of containerBefore; e.g. after a Retencion, the first Traslado's
  // cfdi:Traslados lands before cfdi:Retenciones.
  if (d.CurrentConceptoImpuestos) {
    if (xml::Node existing = FindChildByName(d.CurrentConceptoImpuestos, container)) return existing;
    return InsertBeforeFirst(d.CurrentConceptoImpuestos, NewElement(source), containerBefore);
  }
  // First tax of this Concepto: a fresh Impuestos from the prototype, already holding the new
  // container, is placed in the Concepto and kept as CurrentConceptoImpuestos so the next tax
  // finds it.
  xml::Node impuestos = NewElement(d.Prototype(CfdiPrototype::ConceptoImpuestos));
  xml::Node taxes = impuestos.AppendChild(NewElement(source));
  d.CurrentConceptoImpuestos = InsertBeforeFirst(d.CurrentConcepto, impuestos, kAfterImpuestos);
  return taxes;
}

// Inside a Concepto's Impuestos, Traslados come first.
xml::Node ConceptoTraslados(TimbradoBase& doc) {
  static constexpr std::string_view kAfterTraslados[] = {"cfdi:Retenciones"};
  return ConceptoTaxes(doc, "cfdi:Traslados", static_cast<CfdiDocument&>(doc).DocumentTraslados,
                       kAfterTraslados);
}

// An empty list: cfdi:Retenciones has no sibling it must precede.
xml::Node ConceptoRetenciones(TimbradoBase& doc) {
  return ConceptoTaxes(doc, "cfdi:Retenciones",
                       static_cast<CfdiDocument&>(doc).DocumentRetenciones, {});
}

// Index i takes the i-th value passed to Build in AddConcepto_cfdi40, so both must keep the same
// order.
constexpr Attr kConceptoAttrs[] = {
    FromArg("ClaveProdServ", 0), FromArg("NoIdentificacion", 1), FromArg("Cantidad", 2),
    FromArg("ClaveUnidad", 3),   FromArg("Unidad", 4),           FromArg("Descripcion", 5),
    FromArg("ValorUnitario", 6), FromArg("Importe", 7),          FromArg("Descuento", 8),
    FromArg("ObjetoImp", 9)};
// Without clearing CurrentConceptoImpuestos, ConceptoTaxes would put a new Concepto's taxes into
// the previous Concepto's Impuestos.
constexpr NodeRef kNewConceptoClears[] = {Ref<&CfdiDocument::CurrentComplementoConcepto>,
                                          Ref<&CfdiDocument::CurrentConceptoImpuestos>};
// Adds the Concepto under the cfdi:Conceptos node held in Conceptos and makes it CurrentConcepto
// for the builders below.
constexpr Builder kAddConcepto{
    .name = "AddConcepto_cfdi40",
    .version = Only("4.0", "(AddConcepto_cfdi40) Operacion descartada. Metodo valido unicamente para version cfdi40"),
    .prototype = Proto<CfdiPrototype::Concepto>,
    .parent = Held<&CfdiDocument::Conceptos, "cfdi:Conceptos">,
    .attributes = kConceptoAttrs,
    .cursor = Ref<&CfdiDocument::CurrentConcepto>,
    .clear = kNewConceptoClears};

// A Concepto must exist and must not already hold an ACuentaTerceros, so a second call for the
// same Concepto is refused.
constexpr Check kACuentaTercerosChecks[] = {
    RefuseIfUnset(kConcepto, "(SetConceptoACuentaTerceros_cfdi40) Operacion descartada. No se ha llamado al metodo AddConcepto_cfdi40"),
    RefuseIfChild(kConcepto, "cfdi:ACuentaTerceros", "(SetConceptoACuentaTerceros_cfdi40) Operacion descartada. Solo 1 nodo ACuentaTerceros es permitido")};
constexpr Attr kACuentaTercerosAttrs[] = {
    FromArg("RfcACuentaTerceros", 0), FromArg("NombreACuentaTerceros", 1),
    FromArg("RegimenFiscalACuentaTerceros", 2), FromArg("DomicilioFiscalACuentaTerceros", 3)};
// cfdi:Impuestos is not in this list, so an Impuestos already present stays ahead of the new node.
constexpr std::string_view kAfterACuentaTerceros[] = {
    "cfdi:InformacionAduanera", "cfdi:CuentaPredial", "cfdi:ComplementoConcepto", "cfdi:Parte"};
constexpr Builder kACuentaTerceros{
    .name = "SetConceptoACuentaTerceros_cfdi40",
    .version = Only("4.0", "(SetConceptoACuentaTerceros_cfdi40) Operacion descartada. Metodo valido unicamente para version cfdi40"),
    .checks = kACuentaTercerosChecks,
    .prototype = Proto<CfdiPrototype::ACuentaTerceros>,
    .parent = kConcepto,
    .attributes = kACuentaTercerosAttrs,
    .before = kAfterACuentaTerceros};

// Only the Concepto is checked; with no child check, one Concepto may take several CuentaPredial.
constexpr Check kCuentaPredialChecks[] = {RefuseIfUnset(
    kConcepto, "(AddConceptoCuentaPredial_cfdi40) Operacion descartada. No se ha llamado al metodo AddConcepto_cfdi40")};
constexpr Attr kCuentaPredialAttrs[] = {FromArg("Numero", 0)};
constexpr std::string_view kAfterCuentaPredial[] = {"cfdi:ComplementoConcepto", "cfdi:Parte"};
constexpr Builder kCuentaPredial{
    .name = "AddConceptoCuentaPredial_cfdi40",
    .version = Only("4.0", "(AddConceptoCuentaPredial_cfdi40) Operacion descartada. Metodo valido unicamente para version cfdi40"),
    .checks = kCuentaPredialChecks,
    .prototype = Proto<CfdiPrototype::CuentaPredial>,
    .parent = kConcepto,
    .attributes = kCuentaPredialAttrs,
    .before = kAfterCuentaPredial};

// One attribute list for both tax kinds: a change here changes Traslado and Retencion alike.
constexpr Attr kTaxAttrs[] = {FromArg("Base", 0), FromArg("Impuesto", 1), FromArg("TipoFactor", 2),
                              FromArg("TasaOCuota", 3), FromArg("Importe", 4)};

constexpr Check kTrasladoChecks[] = {RefuseIfUnset(
    kConcepto, "(AddConceptoTraslado) Operacion descartada. No se ha llamado al metodo AddConcepto_cfdiXX")};
// The parent is the function ConceptoTraslados rather than a stored node, so the Concepto's
// Impuestos and Traslados appear only when a Traslado is added.
constexpr Builder kTraslado{
    .name = "AddConceptoTraslado",
    .version = OnlyNaming("4.0", "(AddConceptoTraslado) Operacion descartada. Metodo no valido para version cfdi"),
    .checks = kTrasladoChecks,
    .prototype = Proto<CfdiPrototype::Traslado>,
    .parent = ConceptoTraslados,
    .attributes = kTaxAttrs};

constexpr Check kRetencionChecks[] = {RefuseIfUnset(
    kConcepto, "(AddConceptoRetencion) Operacion descartada. No se ha llamado al metodo AddConcepto_cfdiXX")};
// Like kTraslado but through ConceptoRetenciones; both kinds share the one Impuestos of their
// Concepto.
constexpr Builder kRetencion{
    .name = "AddConceptoRetencion",
    .version = OnlyNaming("4.0", "(AddConceptoRetencion) Operacion descartada. Metodo no valido para version cfdi"),
    .checks = kRetencionChecks,
    .prototype = Proto<CfdiPrototype::Retencion>,
    .parent = ConceptoRetenciones,
    .attributes = kTaxAttrs};

constexpr Check kInformacionAduaneraChecks[] = {RefuseIfUnset(
    kConcepto, "(AddConceptoInformacionAduanera) Operacion descartada. No se ha llamado al metodo AddConcepto_cfdiXX")};
constexpr Attr kInformacionAduaneraAttrs[] = {FromArg("NumeroPedimento", 0)};
// Siblings an InformacionAduanera must precede; with no child check, several may be added to one
// Concepto.
constexpr std::string_view kAfterInformacionAduanera[] = {"cfdi:CuentaPredial",
                                                          "cfdi:ComplementoConcepto", "cfdi:Parte"};
constexpr Builder kInformacionAduanera{
    .name = "AddConceptoInformacionAduanera",
    .version = OnlyNaming("4.0", "(AddConceptoInformacionAduanera) Operacion descartada. Metodo no valido para version cfdi"),
    .checks = kInformacionAduaneraChecks,
    .prototype = Proto<CfdiPrototype::InformacionAduanera>,
    .parent = kConcepto,
    .attributes = kInformacionAduaneraAttrs,
    .before = kAfterInformacionAduanera};

constexpr Check kParteChecks[] = {RefuseIfUnset(
    kConcepto, "(AddConceptoParte) Operacion descartada. No se ha llamado al metodo AddConcepto_cfdiXX")};
constexpr Attr kParteAttrs[] = {
    FromArg("ClaveProdServ", 0), FromArg("NoIdentificacion", 1), FromArg("Cantidad", 2),
    FromArg("Unidad", 3),        FromArg("Descripcion", 4),      FromArg("ValorUnitario", 5),
    FromArg("Importe", 6)};
// No before list: Parte is the last name the other lists place after. The each entry matches the
// argument list, where NumeroPedimento1 to NumeroPedimento5 sit at indices 7 to 11, five values
// from index 7.
constexpr Builder kParte{
    .name = "AddConceptoParte",
    .version = Only("4.0", "(AddConceptoParte) Operacion descartada. Metodo no valido para version cfdiXX"),
    .checks = kParteChecks,
    .prototype = Proto<CfdiPrototype::Parte>,
    .parent = kConcepto,
    .attributes = kParteAttrs,
    .each = {Proto<CfdiPrototype::InformacionAduanera>, "NumeroPedimento", 7, 5}};

}  // namespace

void AddConcepto_cfdi40(TimbradoBase& doc, std::string_view ClaveProdServ,
                        std::string_view NoIdentificacion, std::string_view Cantidad,
                        std::string_view ClaveUnidad, std::string_view Unidad,
                        std::string_view Descripcion, std::string_view ValorUnitario,
                        std::string_view Importe, std::string_view Descuento,
                        std::string_view ObjetoImp) {
  // Values are positional; their order is the index order of kConceptoAttrs.
  Build(doc, kAddConcepto,
        {ClaveProdServ, NoIdentificacion, Cantidad, ClaveUnidad, Unidad, Descripcion,
         ValorUnitario, Importe, Descuento, ObjetoImp});
}

void SetConceptoACuentaTerceros_cfdi40(TimbradoBase& doc, std::string_view RfcACuentaTerceros,
                                       std::string_view NombreACuentaTerceros,
                                       std::string_view RegimenFiscalACuentaTerceros,
                                       std::string_view DomicilioFiscalACuentaTerceros) {
  Build(doc, kACuentaTerceros,
        {RfcACuentaTerceros, NombreACuentaTerceros, RegimenFiscalACuentaTerceros,
         DomicilioFiscalACuentaTerceros});
}

void AddConceptoCuentaPredial_cfdi40(TimbradoBase& doc, std::string_view Numero) {
  Build(doc, kCuentaPredial, {Numero});
}

void AddConceptoTraslado(TimbradoBase& doc, std::string_view Base, std::string_view Impuesto,
                         std::string_view TipoFactor, std::string_view TasaOCuota,
                         std::string_view Importe) {
  Build(doc, kTraslado, {Base, Impuesto, TipoFactor, TasaOCuota, Importe});
}

void AddConceptoRetencion(TimbradoBase& doc, std::string_view Base, std::string_view Impuesto,
                          std::string_view TipoFactor, std::string_view TasaOCuota,
                          std::string_view Importe) {
  Build(doc, kRetencion, {Base, Impuesto, TipoFactor, TasaOCuota, Importe});
}

void AddConceptoInformacionAduanera(TimbradoBase& doc, std::string_view NumeroPedimento) {
  Build(doc, kInformacionAduanera, {NumeroPedimento});
}

void AddConceptoParte(TimbradoBase& doc, std::string_view ClaveProdServ,
                      std::string_view NoIdentificacion, std::string_view Cantidad,
                      std::string_view Unidad, std::string_view Descripcion,
                      std::string_view ValorUnitario, std::string_view Importe,
                      std::string_view NumeroPedimento1, std::string_view NumeroPedimento2,
                      std::string_view NumeroPedimento3, std::string_view NumeroPedimento4,
                      std::string_view NumeroPedimento5) {
  // Indices 0 to 6 fill the Parte's own attributes; 7 to 11 feed the each entry.
  Build(doc, kParte,
        {ClaveProdServ, NoIdentificacion, Cantidad, Unidad, Descripcion, ValorUnitario, Importe,
         NumeroPedimento1, NumeroPedimento2, NumeroPedimento3, NumeroPedimento4,
         NumeroPedimento5});
}

}  // namespace flnx::timbrado
