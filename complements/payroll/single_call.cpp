/*
 * Builds six CFDI 4.0 complements, each from one constant Builder table that Build runs with the
 * caller's values in order. A table holds an optional once-only check, the complement's prototype,
 * its parent (LiveComplemento), the namespace and schema it declares, attributes taken from
 * argument positions, and, for two of them, child elements. Donatarias has no check, so each call
 * adds one more element. The older AddDonatarias entry reuses the Donatarias 1.1 table and fills
 * the legend from the document template through a string that is built once and cached.
 */
#include "complements/payroll/single_call.h"

#include <string>

#include "document/builder_kit.h"
#include "document/templates.h"
#include "foundation/dom_helpers.h"
#include "platform/xml/document.h"

namespace flnx::complements {
namespace {

using namespace timbrado;
using namespace timbrado::kit;

// RefuseIfExists stops any call made after the root is already in the document, and carries the
// refusal text that names the operation.
constexpr Check kDivisasChecks[] = {RefuseIfExists(
    "divisas:Divisas", "(SetDivisas10) Operacion descartada. Nodo <divisas:Divisas> creado previamente")};
// FromArg(name, i) binds an attribute to the i-th value of the list handed to Build, so positions
// here must follow the order in which the wrapper passes its arguments.
constexpr Attr kDivisasAttrs[] = {FromArg("tipoOperacion", 0)};
// The declares triple gives the prefix, the namespace path and the schema path that come with the
// root; every builder in this file has the same shape.
constexpr Builder kDivisas{
    .name = "SetDivisas10",
    .checks = kDivisasChecks,
    .prototype = Proto<CfdiPrototype::divisas_Divisas>,
    .parent = LiveComplemento,
    .declares = {"divisas", "/divisas", "/sitio_internet/cfd/divisas/divisas.xsd"},
    .attributes = kDivisasAttrs};

// No once-only rule. The prototype's standard legend is replaced by the caller's, or removed.
constexpr Attr kDonatariasAttrs[] = {FromArg("noAutorizacion", 0), FromArg("fechaAutorizacion", 1),
                                     FromArg("leyenda", 2)};
// With no checks list, nothing stops a repeat, so AddDonatarias11 and AddDonatarias each add a new
// element on every call.
constexpr Builder kDonatarias{
    .name = "AddDonatarias11",
    .prototype = Proto<CfdiPrototype::donat_Donatarias>,
    .parent = LiveComplemento,
    .declares = {"donat", "/donat", "/sitio_internet/cfd/donat/donat11.xsd"},
    .attributes = kDonatariasAttrs};

// Its refusals name the operation otherwise than its trace line does.
constexpr Check kPficChecks[] = {RefuseIfExists(
    "pfic:PFintegranteCoordinado",
    "(pfic10Set) Operacion descartada. Nodo <pfic:PFintegranteCoordinado> creado previamente")};
// Positions 0 to 2 follow the parameter order of SetPFintegranteCoordinado10.
constexpr Attr kPficAttrs[] = {FromArg("ClaveVehicular", 0), FromArg("Placa", 1), FromArg("RFCPF", 2)};
constexpr Builder kPfic{
    .name = "SetPFintegranteCoordinado10",
    .operation = "pfic10Set",
    .checks = kPficChecks,
    .prototype = Proto<CfdiPrototype::pfic_PFintegranteCoordinado>,
    .parent = LiveComplemento,
    .declares = {"pfic", "/pfic", "/sitio_internet/cfd/pfic/pfic.xsd"},
    .attributes = kPficAttrs};

constexpr Check kRegistroFiscalChecks[] = {RefuseIfExists(
    "registrofiscal:CFDIRegistroFiscal",
    "(SetRegistroFiscal10) Operacion descartada. Nodo <registrofiscal:CFDIRegistroFiscal> creado previamente")};
// Folio, at position 0, is the only value this complement takes.
constexpr Attr kRegistroFiscalAttrs[] = {FromArg("Folio", 0)};
constexpr Builder kRegistroFiscal{
    .name = "SetRegistroFiscal10",
    .checks = kRegistroFiscalChecks,
    .prototype = Proto<CfdiPrototype::registrofiscal_CFDIRegistroFiscal>,
    .parent = LiveComplemento,
    .declares = {"registrofiscal", "/registrofiscal",
                 "/sitio_internet/cfd/cfdiregistrofiscal/cfdiregistrofiscal.xsd"},
    .attributes = kRegistroFiscalAttrs};

constexpr Check kServicioParcialChecks[] = {RefuseIfExists(
    "servicioparcial:parcialesconstruccion",
    "(SetServicioParcial10) Operacion descartada. Nodo <servicioparcial:parcialesconstruccion> creado previamente")};
// Only position 0 goes on the root; positions 1 to 9 belong to the child below.
constexpr Attr kServicioParcialAttrs[] = {FromArg("NumPerLicoAut", 0)};
// The Inmueble reads from position 1 on, so Calle is the second value passed and CodigoPostal the
// tenth.
constexpr Attr kInmuebleAttrs[] = {FromArg("Calle", 1),      FromArg("NoExterior", 2),
                                   FromArg("NoInterior", 3), FromArg("Colonia", 4),
                                   FromArg("Localidad", 5),  FromArg("Referencia", 6),
                                   FromArg("Municipio", 7),  FromArg("Estado", 8),
                                   FromArg("CodigoPostal", 9)};
// This child has no .when, unlike kTransito, so every accepted call makes it.
constexpr Child kInmueble[] = {
    {.prototype = Proto<CfdiPrototype::servicioparcial_Inmueble>, .attributes = kInmuebleAttrs}};
constexpr Builder kServicioParcial{
    .name = "SetServicioParcial10",
    .checks = kServicioParcialChecks,
    .prototype = Proto<CfdiPrototype::servicioparcial_parcialesconstruccion>,
    .parent = LiveComplemento,
    .declares = {"servicioparcial", "/servicioparcialconstruccion",
                 "/sitio_internet/cfd/servicioparcialconstruccion/servicioparcialconstruccion.xsd"},
    .attributes = kServicioParcialAttrs,
    .children = kInmueble};

constexpr Check kTuristaChecks[] = {RefuseIfExists(
    "tpe:TuristaPasajeroExtranjero",
    "(SetTuristaPasajeroExtranjero10) Operacion descartada. Nodo <tpe:TuristaPasajeroExtranjero> creado previamente")};
// Positions 0 and 1 go on the root; the rest feed the datosTransito.
constexpr Attr kTuristaAttrs[] = {FromArg("fechadeTransito", 0), FromArg("tipoTransito", 1)};
constexpr Attr kTransitoAttrs[] = {FromArg("Via", 2),          FromArg("TipoId", 3),
                                   FromArg("NumeroId", 4),     FromArg("Nacionalidad", 5),
                                   FromArg("EmpresaTransporte", 6), FromArg("IdTransporte", 7)};
// AnyOf(2, 6) spans positions 2 to 7, Via to IdTransporte; e.g. a call that gives only NumeroId,
// at position 4, still makes the element.
constexpr Child kTransito[] = {{.prototype = Proto<CfdiPrototype::tpe_datosTransito>,
                                .attributes = kTransitoAttrs,
                                .when = AnyOf(2, 6)}};
constexpr Builder kTurista{
    .name = "SetTuristaPasajeroExtranjero10",
    .checks = kTuristaChecks,
    .prototype = Proto<CfdiPrototype::tpe_TuristaPasajeroExtranjero>,
    .parent = LiveComplemento,
    .declares = {"tpe", "/TuristaPasajeroExtranjero",
                 "/sitio_internet/cfd/TuristaPasajeroExtranjero/TuristaPasajeroExtranjero.xsd"},
    .attributes = kTuristaAttrs,
    .children = kTransito};

// The legend the template's Donatarias carries, read once from the template itself.
const std::string& StandardDonationLegend() {
  // A function-local static is initialised on first use only, so the template is parsed at most
  // once per process and later calls return the same string; C++ runs this one-time initialisation
  // once even if first calls are concurrent.
  static const std::string legend = [] {
    // A throwaway document, used only to read the legend and then dropped.
    xml::Document donor;
    donor.LoadXml(BuildCfdi40Template("4.0"));
    return GetAttributeValue(FindElementByName("donat:Donatarias", &donor), "leyenda");
  }();
  return legend;
}

}  // namespace

void SetDivisas10(TimbradoBase& doc, std::string_view tipoOperacion) {
  // Build receives the single value at the position that kDivisasAttrs reads.
  Build(doc, kDivisas, {tipoOperacion});
}

void AddDonatarias11(TimbradoBase& doc, std::string_view noAutorizacion,
                     std::string_view fechaAutorizacion, std::string_view leyenda) {
  // Order must match kDonatariasAttrs: number at 0, date at 1, legend at 2.
  Build(doc, kDonatarias, {noAutorizacion, fechaAutorizacion, leyenda});
}

// The older parameter order is date first, number second.
void AddDonatarias(TimbradoBase& doc, std::string_view fechaAutorizacion,
                   std::string_view noAutorizacion) {
  // Swaps the two values for AddDonatarias11; e.g. a call with ("F", "N") passes noAutorizacion
  // "N" and fechaAutorizacion "F".
  AddDonatarias11(doc, noAutorizacion, fechaAutorizacion, StandardDonationLegend());
}

void SetPFintegranteCoordinado10(TimbradoBase& doc, std::string_view ClaveVehicular,
                                 std::string_view Placa, std::string_view RFCPF) {
  Build(doc, kPfic, {ClaveVehicular, Placa, RFCPF});
}

void SetRegistroFiscal10(TimbradoBase& doc, std::string_view Folio) {
  Build(doc, kRegistroFiscal, {Folio});
}

void SetServicioParcial10(TimbradoBase& doc, std::string_view NumPerLicoAut, std::string_view Calle,
                          std::string_view NoExterior, std::string_view NoInterior,
                          std::string_view Colonia, std::string_view Localidad,
                          std::string_view Referencia, std::string_view Municipio,
                          std::string_view Estado, std::string_view CodigoPostal) {
  // Ten values: position 0 goes to the root and positions 1 to 9 to the Inmueble, in
  // kInmuebleAttrs order.
  Build(doc, kServicioParcial,
        {NumPerLicoAut, Calle, NoExterior, NoInterior, Colonia, Localidad, Referencia, Municipio,
         Estado, CodigoPostal});
}

void SetTuristaPasajeroExtranjero10(TimbradoBase& doc, std::string_view fechadeTransito,
                                    std::string_view tipoTransito, std::string_view Via,
                                    std::string_view TipoId, std::string_view NumeroId,
                                    std::string_view Nacionalidad,
                                    std::string_view EmpresaTransporte,
                                    std::string_view IdTransporte) {
  // Eight values: positions 0 and 1 go to the root and positions 2 to 7 to the datosTransito.
  Build(doc, kTurista,
        {fechadeTransito, tipoTransito, Via, TipoId, NumeroId, Nacionalidad, EmpresaTransporte,
         IdTransporte});
}

}  // namespace flnx::complements
