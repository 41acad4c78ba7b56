/*
 * Defines Nómina 1.2 as builder tables run by Build. SetNomina12 makes a Nómina under the live
 * complemento with six empty level elements, and its cursor field makes that Nómina the current
 * one. Nomina12SetEmisor and Nomina12SetReceptor build a fresh level element and swap it in for
 * the existing one through ReplaceLevel. Nomina12AddSubContratacion adds under the Receptor level.
 * Because the Receptor is replaced whole, subcontrataciones must be added after
 * Nomina12SetReceptor.
 */
#include "complements/payroll/nomina12.h"

#include "complements/payroll/nomina12_rows.h"

namespace flnx::complements {
namespace nomina12 {

void ReplaceLevel(TimbradoBase& doc, const Builder& row, Args args) {
  // The row's parent resolver gives the current Nómina, which owns the level elements.
  xml::Node owner = row.parent(doc);
  // Make builds the element without attaching it, and ReplaceChild swaps it in for the level named
  // by row.child. The old level's children go with it. Each table's RefuseIfNoChild check ensures
  // that level exists.
  owner.ReplaceChild(Make(doc, row, args), FindChildByName(owner, row.child));
}

namespace {

// These are the eight root attributes, arguments 0 to 7, in the order SetNomina12 lists them.
constexpr Attr kNominaAttrs[] = {
    FromArg("TipoNomina", 0),        FromArg("FechaPago", 1),         FromArg("FechaInicialPago", 2),
    FromArg("FechaFinalPago", 3),    FromArg("NumDiasPagados", 4),    FromArg("TotalPercepciones", 5),
    FromArg("TotalDeducciones", 6),  FromArg("TotalOtrosPagos", 7)};
// Every Nómina starts with its six levels, empty; the builders below fill or replace them.
constexpr Child kNominaLevels[] = {
    {.prototype = Proto<CfdiPrototype::nomina12_Emisor>},
    {.prototype = Proto<CfdiPrototype::nomina12_Receptor>},
    {.prototype = Proto<CfdiPrototype::nomina12_Percepciones>},
    {.prototype = Proto<CfdiPrototype::nomina12_Deducciones>},
    {.prototype = Proto<CfdiPrototype::nomina12_OtrosPagos>},
    {.prototype = Proto<CfdiPrototype::nomina12_Incapacidades>}};
// This table lists no checks of its own. Its cursor field moves CurrentNomina12 to the Nómina each
// call makes, and the other builders act on that Nómina.
constexpr Builder kSetNomina{
    .name = "SetNomina12",
    .prototype = Proto<CfdiPrototype::nomina12_Nomina>,
    .parent = LiveComplemento,
    .declares = {"nomina12", "/nomina12", "/sitio_internet/cfd/nomina/nomina12.xsd"},
    .attributes = kNominaAttrs,
    .children = kNominaLevels,
    .cursor = Ref<&CfdiDocument::CurrentNomina12>};

// The first check requires a current Nómina. The second requires that the Nómina still has an
// Emisor level to replace.
constexpr Check kEmisorChecks[] = {
    RefuseIfUnset(kNomina, "(Nomina12SetEmisor) Operacion descartada. No se ha llamado al metodo SetNomina12"),
    RefuseIfNoChild(kNomina, "nomina12:Emisor", "(Nomina12SetEmisor) No existe elemento <nomina12:Emisor>")};
constexpr Attr kEmisorAttrs[] = {FromArg("Curp", 0), FromArg("RegistroPatronal", 1),
                                 FromArg("RfcPatronOrigen", 2)};
// EntidadSNCF reads arguments 3 and 4.
constexpr Attr kEntidadSncfAttrs[] = {FromArg("OrigenRecurso", 3), FromArg("MontoRecursoPropio", 4)};
// AnyOf(3, 2) tests OrigenRecurso and MontoRecursoPropio. If only MontoRecursoPropio is given,
// EntidadSNCF is still made.
constexpr Child kEmisorChildren[] = {{.prototype = Proto<CfdiPrototype::nomina12_EntidadSNCF>,
                                      .attributes = kEntidadSncfAttrs,
                                      .when = AnyOf(3, 2)}};
// The child field names the level that ReplaceLevel swaps out. Calling this again replaces the
// Emisor written earlier.
constexpr Builder kSetEmisor{
    .name = "Nomina12SetEmisor",
    .checks = kEmisorChecks,
    .prototype = Proto<CfdiPrototype::nomina12_Emisor>,
    .parent = kNomina,
    .child = "nomina12:Emisor",
    .attributes = kEmisorAttrs,
    .children = kEmisorChildren,
    .hook = ReplaceLevel};

// The same two rules apply as for the Emisor, with the Receptor level in its place.
constexpr Check kReceptorChecks[] = {
    RefuseIfUnset(kNomina, "(Nomina12SetReceptor) Operacion descartada. No se ha llamado al metodo SetNomina12"),
    RefuseIfNoChild(kNomina, "nomina12:Receptor",
                    "(Nomina12SetReceptor) Operacion descartada. No existe elemento <nomina12:Receptor>")};
// The attribute is written as Antigüedad, taken from argument 3, which the function receives as
// Antiguedad.
constexpr Attr kReceptorAttrs[] = {
    FromArg("Curp", 0),              FromArg("NumSeguridadSocial", 1),  FromArg("FechaInicioRelLaboral", 2),
    FromArg("Antigüedad", 3),        FromArg("TipoContrato", 4),        FromArg("Sindicalizado", 5),
    FromArg("TipoJornada", 6),       FromArg("TipoRegimen", 7),         FromArg("NumEmpleado", 8),
    FromArg("Departamento", 9),      FromArg("Puesto", 10),             FromArg("RiesgoPuesto", 11),
    FromArg("PeriodicidadPago", 12), FromArg("Banco", 13),              FromArg("CuentaBancaria", 14),
    FromArg("SalarioBaseCotApor", 15), FromArg("SalarioDiarioIntegrado", 16), FromArg("ClaveEntFed", 17)};
// This table has no child rows, so the new Receptor is bare. Any SubContratacion under the old
// Receptor is lost.
constexpr Builder kSetReceptor{
    .name = "Nomina12SetReceptor",
    .checks = kReceptorChecks,
    .prototype = Proto<CfdiPrototype::nomina12_Receptor>,
    .parent = kNomina,
    .child = "nomina12:Receptor",
    .attributes = kReceptorAttrs,
    .hook = ReplaceLevel};

// The empty Receptor placeholder from SetNomina12 passes these checks. A subcontratación can
// therefore be added before Nomina12SetReceptor, but that later call then drops it.
constexpr Check kSubContratacionChecks[] = {
    RefuseIfUnset(kNomina, "(Nomina12AddSubContratacion) Operacion descartada. No se ha llamado al metodo SetNomina12"),
    RefuseIfNoChild(kNomina, "nomina12:Receptor",
                    "(Nomina12AddSubContratacion) Operacion descartada. No existe elemento padre <nomina12:Receptor>")};
constexpr Attr kSubContratacionAttrs[] = {FromArg("RfcLabora", 0), FromArg("PorcentajeTiempo", 1)};
// The parent is resolved by level name, so the subcontratación goes under whichever Receptor the
// current Nómina holds at the time of the call.
constexpr Builder kAddSubContratacion{
    .name = "Nomina12AddSubContratacion",
    .checks = kSubContratacionChecks,
    .prototype = Proto<CfdiPrototype::nomina12_SubContratacion>,
    .parent = Level<"nomina12:Receptor">,
    .attributes = kSubContratacionAttrs};

}  // namespace
}  // namespace nomina12

using namespace nomina12;

void SetNomina12(TimbradoBase& doc, std::string_view TipoNomina, std::string_view FechaPago,
                 std::string_view FechaInicialPago, std::string_view FechaFinalPago,
                 std::string_view NumDiasPagados, std::string_view TotalPercepciones,
                 std::string_view TotalDeducciones, std::string_view TotalOtrosPagos) {
  // The order of this list sets indexes 0 to 7 for kNominaAttrs.
  Build(doc, kSetNomina,
        {TipoNomina, FechaPago, FechaInicialPago, FechaFinalPago, NumDiasPagados, TotalPercepciones,
         TotalDeducciones, TotalOtrosPagos});
}

void Nomina12SetEmisor(TimbradoBase& doc, std::string_view Curp, std::string_view RegistroPatronal,
                       std::string_view RfcPatronOrigen, std::string_view OrigenRecurso,
                       std::string_view MontoRecursoPropio) {
  // Indexes 0 to 2 fill the Emisor; indexes 3 and 4 fill its EntidadSNCF child.
  Build(doc, kSetEmisor, {Curp, RegistroPatronal, RfcPatronOrigen, OrigenRecurso, MontoRecursoPropio});
}

void Nomina12SetReceptor(TimbradoBase& doc, std::string_view Curp, std::string_view NumSeguridadSocial,
                         std::string_view FechaInicioRelLaboral, std::string_view Antiguedad,
                         std::string_view TipoContrato, std::string_view Sindicalizado,
                         std::string_view TipoJornada, std::string_view TipoRegimen,
                         std::string_view NumEmpleado, std::string_view Departamento,
                         std::string_view Puesto, std::string_view RiesgoPuesto,
                         std::string_view PeriodicidadPago, std::string_view Banco,
                         std::string_view CuentaBancaria, std::string_view SalarioBaseCotApor,
                         std::string_view SalarioDiarioIntegrado, std::string_view ClaveEntFed) {
  // The eighteen values are indexed 0 to 17, matching kReceptorAttrs.
  Build(doc, kSetReceptor,
        {Curp, NumSeguridadSocial, FechaInicioRelLaboral, Antiguedad, TipoContrato, Sindicalizado,
         TipoJornada, TipoRegimen, NumEmpleado, Departamento, Puesto, RiesgoPuesto, PeriodicidadPago,
         Banco, CuentaBancaria, SalarioBaseCotApor, SalarioDiarioIntegrado, ClaveEntFed});
}

void Nomina12AddSubContratacion(TimbradoBase& doc, std::string_view RfcLabora,
                                std::string_view PorcentajeTiempo) {
  // RfcLabora is index 0 and PorcentajeTiempo is index 1.
  Build(doc, kAddSubContratacion, {RfcLabora, PorcentajeTiempo});
}

}  // namespace flnx::complements
