/*
 * Defines the CFDI 4.0 header builders as constexpr kit::Builder tables, and each public function
 * passes its arguments, in parameter order, to kit::Build. Each Attr entry ties an attribute name
 * either to an index in that argument list or to a fixed value, so a table's attribute order can
 * differ from the parameter order. A builder names its parent, an optional child element, a
 * prototype, checks, and the sibling names that must follow the new element.
 * AddCfdiRelacionados_cfdi40 stores its element in the CurrentCfdiRelacionados cursor, which
 * AddCfdiRelacionado_cfdi40 checks and uses as its parent, so the plural call must come first.
 */
#include "document/comprobante_builders.h"

#include "document/builder_kit.h"

namespace flnx::timbrado {
namespace {

using namespace kit;

// The seal placeholders every accepted call writes again; stamping overwrites them.
constexpr Attr kComprobanteAttrs[] = {
    FromArg("Serie", 0),          FromArg("Folio", 1),
    FromArg("Fecha", 2),          Fixed("Sello", "."),
    FromArg("FormaPago", 3),      Fixed("NoCertificado", "12345678901234567890"),
    Fixed("Certificado", "."),    FromArg("CondicionesDePago", 4),
    FromArg("SubTotal", 5),       FromArg("Descuento", 6),
    FromArg("Moneda", 7),         FromArg("TipoCambio", 8),
    FromArg("Total", 9),          FromArg("TipoDeComprobante", 10),
    FromArg("Exportacion", 14),   FromArg("MetodoPago", 11),
    FromArg("LugarExpedicion", 12), FromArg("Confirmacion", 13)};
// With no child named, this builder works on Root. dateArg 2 points at Fecha, the third argument
// passed at the call below.
constexpr Builder kComprobante{
    .name = "SetComprobanteInfo_cfdi40",
    .version = Only("4.0", "(SetComprobanteInfo_cfdi40) Operacion descartada. Metodo valido unicamente para version cfdi40"),
    .dateArg = 2,
    .parent = Root,
    .attributes = kComprobanteAttrs};

// Indices follow the wrapper's parameter order exactly: Rfc 0 through FacAtrAdquirente 3.
constexpr Attr kEmisorAttrs[] = {FromArg("Rfc", 0), FromArg("Nombre", 1),
                                 FromArg("RegimenFiscal", 2), FromArg("FacAtrAdquirente", 3)};
constexpr Builder kEmisor{
    .name = "SetEmisorInfo_cfdi40",
    .version = Only("4.0", "(SetEmisorInfo_cfdi40) Operacion descartada. Metodo valido unicamente para version cfdi40"),
    .parent = Root,
    .child = "cfdi:Emisor",
    .attributes = kEmisorAttrs};

// The indices differ from the table order. DomicilioFiscalReceptor is read from index 5 and
// RegimenFiscalReceptor from index 6, the last two parameters, while UsoCFDI comes from index 4.
constexpr Attr kReceptorAttrs[] = {
    FromArg("Rfc", 0),          FromArg("Nombre", 1),       FromArg("DomicilioFiscalReceptor", 5),
    FromArg("ResidenciaFiscal", 2), FromArg("NumRegIdTrib", 3), FromArg("RegimenFiscalReceptor", 6),
    FromArg("UsoCFDI", 4)};
constexpr Builder kReceptor{
    .name = "SetReceptorInfo_cfdi40",
    .version = Only("4.0", "(SetReceptorInfo_cfdi40) Operacion descartada. Metodo valido unicamente para version cfdi40"),
    .parent = Root,
    .child = "cfdi:Receptor",
    .attributes = kReceptorAttrs};

// A second call is refused while the root already holds a cfdi:InformacionGlobal.
constexpr Check kInformacionGlobalChecks[] = {RefuseIfChild(
    Root, "cfdi:InformacionGlobal",
    "(SetInformacionGlobal_cfdi40) Operacion descartada. Solo 1 complemento InformacionGlobal es permitido")};
// The attribute is written as "Año" while the parameter is Anio; its value is taken from index 2.
constexpr Attr kInformacionGlobalAttrs[] = {FromArg("Periodicidad", 0), FromArg("Meses", 1),
                                            FromArg("Año", 2)};
// InformacionGlobal must come before every element listed here, including CfdiRelacionados, so it
// lands ahead of them regardless of the order in which the calls are made.
constexpr std::string_view kAfterInformacionGlobal[] = {
    "cfdi:CfdiRelacionados", "cfdi:Emisor", "cfdi:Receptor", "cfdi:Conceptos", "cfdi:Impuestos",
    "cfdi:Complemento"};
constexpr Builder kInformacionGlobal{
    .name = "SetInformacionGlobal_cfdi40",
    .version = Only("4.0", "(SetInformacionGlobal_cfdi40) Operacion descartada. Metodo valido unicamente para version cfdi40"),
    .checks = kInformacionGlobalChecks,
    .prototype = Proto<CfdiPrototype::InformacionGlobal>,
    .parent = Root,
    .attributes = kInformacionGlobalAttrs,
    .before = kAfterInformacionGlobal};

// Only TipoRelacion, index 0, becomes an attribute of CfdiRelacionados itself.
constexpr Attr kCfdiRelacionadosAttrs[] = {FromArg("TipoRelacion", 0)};
// Unlike the InformacionGlobal list, this one omits cfdi:InformacionGlobal, so an existing
// InformacionGlobal stays ahead of the new CfdiRelacionados.
constexpr std::string_view kAfterCfdiRelacionados[] = {
    "cfdi:Emisor", "cfdi:Receptor", "cfdi:Conceptos", "cfdi:Impuestos", "cfdi:Complemento"};
// The each entry spans argument indices 1 through 10, that is, UUID1 to UUID10, and builds
// CfdiRelacionado elements with a UUID attribute. Each call adds another CfdiRelacionados, and the
// cursor moves to the newest one.
constexpr Builder kCfdiRelacionados{
    .name = "AddCfdiRelacionados_cfdi40",
    .version = Only("4.0", "(AddCfdiRelacionados_cfdi40) Operacion descartada. Metodo valido unicamente para version cfdi40"),
    .prototype = Proto<CfdiPrototype::CfdiRelacionados>,
    .parent = Root,
    .attributes = kCfdiRelacionadosAttrs,
    .before = kAfterCfdiRelacionados,
    .each = {Proto<CfdiPrototype::CfdiRelacionado>, "UUID", 1, 10},
    .cursor = Ref<&CfdiDocument::CurrentCfdiRelacionados>};

// The cursor is set by AddCfdiRelacionados_cfdi40, or by SetCompleteXML to the last
// CfdiRelacionados of a replaced root; without it the call is refused.
constexpr Check kCfdiRelacionadoChecks[] = {RefuseIfUnset(
    At<&CfdiDocument::CurrentCfdiRelacionados>,
    "(AddCfdiRelacionado_cfdi40) Operacion descartada. No se ha llamado al metodo AddCfdiRelacionados_cfdi40")};
constexpr Attr kCfdiRelacionadoAttrs[] = {FromArg("UUID", 0)};
// The parent is the cursor, so the UUID goes under the most recent CfdiRelacionados.
constexpr Builder kCfdiRelacionado{
    .name = "AddCfdiRelacionado_cfdi40",
    .version = Only("4.0", "(AddCfdiRelacionado_cfdi40) Operacion descartada. Metodo valido unicamente para version cfdi40"),
    .checks = kCfdiRelacionadoChecks,
    .prototype = Proto<CfdiPrototype::CfdiRelacionado>,
    .parent = At<&CfdiDocument::CurrentCfdiRelacionados>,
    .attributes = kCfdiRelacionadoAttrs};

}  // namespace

void SetComprobanteInfo_cfdi40(TimbradoBase& doc, std::string_view Serie, std::string_view Folio,
                               std::string_view Fecha, std::string_view FormaPago,
                               std::string_view CondicionesDePago, std::string_view SubTotal,
                               std::string_view Descuento, std::string_view Moneda,
                               std::string_view TipoCambio, std::string_view Total,
                               std::string_view TipoDeComprobante, std::string_view MetodoPago,
                               std::string_view LugarExpedicion, std::string_view Confirmacion,
                               std::string_view Exportacion) {
  // Exportacion, the last parameter, is index 14, matching its FromArg entry even though the table
  // lists it before MetodoPago.
  Build(doc, kComprobante,
        {Serie, Folio, Fecha, FormaPago, CondicionesDePago, SubTotal, Descuento, Moneda, TipoCambio,
         Total, TipoDeComprobante, MetodoPago, LugarExpedicion, Confirmacion, Exportacion});
}

void SetEmisorInfo_cfdi40(TimbradoBase& doc, std::string_view Rfc, std::string_view Nombre,
                          std::string_view RegimenFiscal, std::string_view FacAtrAdquirente) {
  Build(doc, kEmisor, {Rfc, Nombre, RegimenFiscal, FacAtrAdquirente});
}

void SetReceptorInfo_cfdi40(TimbradoBase& doc, std::string_view Rfc, std::string_view Nombre,
                            std::string_view ResidenciaFiscal, std::string_view NumRegIdTrib,
                            std::string_view UsoCFDI, std::string_view DomicilioFiscalReceptor,
                            std::string_view RegimenFiscalReceptor) {
  // The argument order here is the parameter order, not the table order; DomicilioFiscalReceptor
  // is at index 5.
  Build(doc, kReceptor,
        {Rfc, Nombre, ResidenciaFiscal, NumRegIdTrib, UsoCFDI, DomicilioFiscalReceptor,
         RegimenFiscalReceptor});
}

void SetInformacionGlobal_cfdi40(TimbradoBase& doc, std::string_view Periodicidad,
                                 std::string_view Meses, std::string_view Anio) {
  Build(doc, kInformacionGlobal, {Periodicidad, Meses, Anio});
}

void AddCfdiRelacionados_cfdi40(TimbradoBase& doc, std::string_view TipoRelacion,
                                std::string_view UUID1, std::string_view UUID2,
                                std::string_view UUID3, std::string_view UUID4,
                                std::string_view UUID5, std::string_view UUID6,
                                std::string_view UUID7, std::string_view UUID8,
                                std::string_view UUID9, std::string_view UUID10) {
  // TipoRelacion is index 0, followed by ten UUIDs at indices 1 to 10, as the each entry expects.
  Build(doc, kCfdiRelacionados,
        {TipoRelacion, UUID1, UUID2, UUID3, UUID4, UUID5, UUID6, UUID7, UUID8, UUID9, UUID10});
}

void AddCfdiRelacionado_cfdi40(TimbradoBase& doc, std::string_view UUID) {
  // A single UUID at index 0, appended under the current CfdiRelacionados.
  Build(doc, kCfdiRelacionado, {UUID});
}

}  // namespace flnx::timbrado
