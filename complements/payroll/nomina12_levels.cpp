// The payment levels of the current Nómina: perceptions, deductions, other payments, incapacities.
#include "complements/payroll/nomina12.h"
#include "complements/payroll/nomina12_rows.h"

namespace flnx::complements {
namespace nomina12 {
namespace {

// Both guards look at the current Nómina: without a SetNomina12 call there is none, and its
// perceptions level must still be there. So this call only replaces the level SetNomina12 laid out
// and never creates one.
constexpr Check kSetPercepcionesChecks[] = {
    RefuseIfUnset(kNomina, "(Nomina12SetPercepciones) Operacion descartada. No se ha llamado al metodo SetNomina12"),
    RefuseIfNoChild(kNomina, "nomina12:Percepciones",
                    "(Nomina12SetPercepciones) Operacion descartada. No existe elemento <nomina12:Percepciones>")};
// Argument indexes follow the parameters of Nomina12SetPercepciones, 0 for TotalSueldos through 4
// for TotalExento. The brace list in the wrapper must keep that order.
constexpr Attr kPercepcionesAttrs[] = {
    FromArg("TotalSueldos", 0), FromArg("TotalSeparacionIndemnizacion", 1),
    FromArg("TotalJubilacionPensionRetiro", 2), FromArg("TotalGravado", 3), FromArg("TotalExento", 4)};
// With .child and ReplaceLevel, the new element takes the old level's place, so any Percepcion,
// retirement or severance entry added before this call is lost. Set the totals first, then add the
// entries.
constexpr Builder kSetPercepciones{
    .name = "Nomina12SetPercepciones",
    .checks = kSetPercepcionesChecks,
    .prototype = Proto<CfdiPrototype::nomina12_Percepciones>,
    .parent = kNomina,
    .child = "nomina12:Percepciones",
    .attributes = kPercepcionesAttrs,
    .hook = ReplaceLevel};

// Inside the perceptions: every Percepcion, then the retirement payments, then the severances.
constexpr auto kPercepciones = Level<"nomina12:Percepciones">;
// These are the names a Percepcion must stand ahead of. It goes in before the first retirement or
// severance entry already in the level, so a perception added late still lands before them.
constexpr std::string_view kAfterPercepcion[] = {"nomina12:JubilacionPensionRetiro",
                                                 "nomina12:SeparacionIndemnizacion"};
// A retirement entry only has to stay ahead of the severances. Perceptions are not named here, so
// it is not put before them.
constexpr std::string_view kAfterJubilacion[] = {"nomina12:SeparacionIndemnizacion"};

// These are the same two guards as the Set call, with the perceptions level as the required
// parent. Both resolve through kNomina, so an entry always goes to the current Nómina.
constexpr Check kPercepcionChecks[] = {
    RefuseIfUnset(kNomina, "(Nomina12AddPercepcion) Operacion descartada. No se ha llamado al metodo SetNomina12"),
    RefuseIfNoChild(kNomina, "nomina12:Percepciones",
                    "(Nomina12AddPercepcion) Operacion descartada. No existe elemento padre <nomina12:Percepciones>")};
// Values 0 to 4 fill the Percepcion itself, and 5 to 10 belong to its two optional children.
constexpr Attr kPercepcionAttrs[] = {FromArg("TipoPercepcion", 0), FromArg("Clave", 1),
                                     FromArg("Concepto", 2), FromArg("ImporteGravado", 3),
                                     FromArg("ImporteExento", 4)};
constexpr Attr kHorasExtraAttrs[] = {FromArg("Dias", 5), FromArg("TipoHoras", 6), FromArg("HorasExtra", 7),
                                     FromArg("ImportePagado", 8)};
// AnyOf(9, 2) below covers these two arguments, ValorMercado and PrecioAlOtorgarse, and AnyOf(5,
// 4) covers the four overtime ones, 5 to 8. Each child is tied to its own arguments, so a plain
// perception with 5 to 10 empty gets neither child.
constexpr Attr kAccionesAttrs[] = {FromArg("ValorMercado", 9), FromArg("PrecioAlOtorgarse", 10)};
// The schema's order, not the arguments': the shares before the overtime.
constexpr Child kPercepcionChildren[] = {
    {.prototype = Proto<CfdiPrototype::nomina12_AccionesOTitulos>, .attributes = kAccionesAttrs, .when = AnyOf(9, 2)},
    {.prototype = Proto<CfdiPrototype::nomina12_HorasExtra>, .attributes = kHorasExtraAttrs, .when = AnyOf(5, 4)}};
// The parent is looked up on each call as the first Percepciones of the current Nómina. Once
// Nomina12SetPercepciones has run, that is the replacement element.
constexpr Builder kAddPercepcion{
    .name = "Nomina12AddPercepcion",
    .checks = kPercepcionChecks,
    .prototype = Proto<CfdiPrototype::nomina12_Percepcion>,
    .parent = kPercepciones,
    .attributes = kPercepcionAttrs,
    .children = kPercepcionChildren,
    .before = kAfterPercepcion};

// The retirement entry needs a current Nómina with its perceptions level still in place.
constexpr Check kJubilacionChecks[] = {
    RefuseIfUnset(kNomina, "(Nomina12SetJubilacionPensionRetiro) Operacion descartada. No se ha llamado al metodo SetNomina12"),
    RefuseIfNoChild(kNomina, "nomina12:Percepciones",
                    "(Nomina12SetJubilacionPensionRetiro) Operacion descartada. No existe elemento padre <nomina12:Percepciones>")};
// Indexes 0 to 4 follow the order of the parameters of Nomina12SetJubilacionPensionRetiro.
constexpr Attr kJubilacionAttrs[] = {FromArg("TotalUnaExhibicion", 0), FromArg("TotalParcialidad", 1),
                                     FromArg("MontoDiario", 2), FromArg("IngresoAcumulable", 3),
                                     FromArg("IngresoNoAcumulable", 4)};
// There is no .child and no hook, so nothing is replaced. A second call adds a second element,
// again placed before any severance.
constexpr Builder kSetJubilacion{
    .name = "Nomina12SetJubilacionPensionRetiro",
    .checks = kJubilacionChecks,
    .prototype = Proto<CfdiPrototype::nomina12_JubilacionPensionRetiro>,
    .parent = kPercepciones,
    .attributes = kJubilacionAttrs,
    .before = kAfterJubilacion};

// The severance entry needs the same Nómina and perceptions level as the retirement entry.
constexpr Check kSeparacionChecks[] = {
    RefuseIfUnset(kNomina, "(Nomina12SetSeparacionIndemnizacion) Operacion descartada. No se ha llamado al metodo SetNomina12"),
    RefuseIfNoChild(kNomina, "nomina12:Percepciones",
                    "(Nomina12SetSeparacionIndemnizacion) Operacion descartada. No existe elemento padre <nomina12:Percepciones>")};
// The attribute is written NumAñosServicio while the parameter is NumAnosServicio. Only the
// attribute name reaches the document.
constexpr Attr kSeparacionAttrs[] = {FromArg("TotalPagado", 0), FromArg("NumAñosServicio", 1),
                                     FromArg("UltimoSueldoMensOrd", 2), FromArg("IngresoAcumulable", 3),
                                     FromArg("IngresoNoAcumulable", 4)};
// With no .before list, the element goes after everything the level already holds, the last place
// in the perceptions. Each call adds another one.
constexpr Builder kSetSeparacion{
    .name = "Nomina12SetSeparacionIndemnizacion",
    .checks = kSeparacionChecks,
    .prototype = Proto<CfdiPrototype::nomina12_SeparacionIndemnizacion>,
    .parent = kPercepciones,
    .attributes = kSeparacionAttrs};

// Like the perceptions pair, the call is refused without a current Nómina or without its
// deductions level.
constexpr Check kSetDeduccionesChecks[] = {
    RefuseIfUnset(kNomina, "(Nomina12SetDeducciones) Operacion descartada. No se ha llamado al metodo SetNomina12"),
    RefuseIfNoChild(kNomina, "nomina12:Deducciones",
                    "(Nomina12SetDeducciones) Operacion descartada. No existe elemento <nomina12:Deducciones>")};
// Index 0 is TotalOtrasDeducciones and index 1 is TotalImpuestosRetenidos, in the wrapper's order.
constexpr Attr kDeduccionesAttrs[] = {FromArg("TotalOtrasDeducciones", 0), FromArg("TotalImpuestosRetenidos", 1)};
// ReplaceLevel again: every Deduccion added before this call goes away with the old element, so
// the totals must be set first.
constexpr Builder kSetDeducciones{
    .name = "Nomina12SetDeducciones",
    .checks = kSetDeduccionesChecks,
    .prototype = Proto<CfdiPrototype::nomina12_Deducciones>,
    .parent = kNomina,
    .child = "nomina12:Deducciones",
    .attributes = kDeduccionesAttrs,
    .hook = ReplaceLevel};

constexpr Check kDeduccionChecks[] = {
    RefuseIfUnset(kNomina, "(Nomina12AddDeduccion) Operacion descartada. No se ha llamado al metodo SetNomina12"),
    RefuseIfNoChild(kNomina, "nomina12:Deducciones",
                    "(Nomina12AddDeduccion) Operacion descartada. No existe elemento padre <nomina12:Deducciones>")};
// There are four values, 0 to 3, and no children, so each Deduccion is a single element.
constexpr Attr kDeduccionAttrs[] = {FromArg("TipoDeduccion", 0), FromArg("Clave", 1), FromArg("Concepto", 2),
                                    FromArg("Importe", 3)};
// With no .before, a deduction follows those already in the level, so call order is kept.
constexpr Builder kAddDeduccion{
    .name = "Nomina12AddDeduccion",
    .checks = kDeduccionChecks,
    .prototype = Proto<CfdiPrototype::nomina12_Deduccion>,
    .parent = Level<"nomina12:Deducciones">,
    .attributes = kDeduccionAttrs};

// Other payments require the OtrosPagos level of the current Nómina to still be there.
constexpr Check kOtroPagoChecks[] = {
    RefuseIfUnset(kNomina, "(Nomina12AddOtroPago) Operacion descartada. No se ha llamado al metodo SetNomina12"),
    RefuseIfNoChild(kNomina, "nomina12:OtrosPagos",
                    "(Nomina12AddOtroPago) Operacion descartada. No existe elemento padre <nomina12:OtrosPagos>")};
constexpr Attr kOtroPagoAttrs[] = {FromArg("TipoOtroPago", 0), FromArg("Clave", 1), FromArg("Concepto", 2),
                                   FromArg("Importe", 3)};
// The year goes out as Año, taken from the Ano parameter. AnyOf(4, 3) below covers these three, so
// a compensation is tied to SaldoAFavor, Año and RemanenteSalFav.
constexpr Attr kCompensacionAttrs[] = {FromArg("SaldoAFavor", 4), FromArg("Año", 5), FromArg("RemanenteSalFav", 6)};
// AnyOf(7, 1) ties the subsidy to SubsidioCausado alone, argument 7.
constexpr Attr kSubsidioAttrs[] = {FromArg("SubsidioCausado", 7)};
// The schema's order, not the arguments': the employment subsidy before the compensation.
constexpr Child kOtroPagoChildren[] = {
    {.prototype = Proto<CfdiPrototype::nomina12_SubsidioAlEmpleo>, .attributes = kSubsidioAttrs, .when = AnyOf(7, 1)},
    {.prototype = Proto<CfdiPrototype::nomina12_CompensacionSaldosAFavor>, .attributes = kCompensacionAttrs,
     .when = AnyOf(4, 3)}};
// Each call adds one OtroPago after those already present, under the first OtrosPagos of the
// current Nómina.
constexpr Builder kAddOtroPago{
    .name = "Nomina12AddOtroPago",
    .checks = kOtroPagoChecks,
    .prototype = Proto<CfdiPrototype::nomina12_OtroPago>,
    .parent = Level<"nomina12:OtrosPagos">,
    .attributes = kOtroPagoAttrs,
    .children = kOtroPagoChildren};

constexpr Check kIncapacidadChecks[] = {
    RefuseIfUnset(kNomina, "(Nomina12AddIncapacidad) Operacion descartada. No se ha llamado al metodo SetNomina12"),
    RefuseIfNoChild(kNomina, "nomina12:Incapacidades",
                    "(Nomina12AddIncapacidad) Operacion descartada. No existe elemento padre <nomina12:Incapacidades>")};
// The element has no children; all three values come from arguments 0 to 2.
constexpr Attr kIncapacidadAttrs[] = {FromArg("DiasIncapacidad", 0), FromArg("TipoIncapacidad", 1),
                                      FromArg("ImporteMonetario", 2)};
// Each call adds one more Incapacidad after the earlier ones in the current Nómina's level.
constexpr Builder kAddIncapacidad{
    .name = "Nomina12AddIncapacidad",
    .checks = kIncapacidadChecks,
    .prototype = Proto<CfdiPrototype::nomina12_Incapacidad>,
    .parent = Level<"nomina12:Incapacidades">,
    .attributes = kIncapacidadAttrs};

}  // namespace
}  // namespace nomina12

using namespace nomina12;

void Nomina12SetPercepciones(TimbradoBase& doc, std::string_view TotalSueldos,
                             std::string_view TotalSeparacionIndemnizacion,
                             std::string_view TotalJubilacionPensionRetiro,
                             std::string_view TotalGravado, std::string_view TotalExento) {
  // The brace list is read by index, so its order, not the names, ties each value to its entry in
  // kPercepcionesAttrs.
  Build(doc, kSetPercepciones,
        {TotalSueldos, TotalSeparacionIndemnizacion, TotalJubilacionPensionRetiro, TotalGravado, TotalExento});
}

void Nomina12AddPercepcion(TimbradoBase& doc, std::string_view TipoPercepcion, std::string_view Clave,
                           std::string_view Concepto, std::string_view ImporteGravado,
                           std::string_view ImporteExento, std::string_view Dias,
                           std::string_view TipoHoras, std::string_view HorasExtra,
                           std::string_view ImportePagado, std::string_view ValorMercado,
                           std::string_view PrecioAlOtorgarse) {
  // The eleven values split as 0 to 4 for the perception, 5 to 8 for the overtime and 9 and 10 for
  // the shares. ValorMercado, for example, sits at index 9, the first index of AnyOf(9, 2).
  Build(doc, kAddPercepcion,
        {TipoPercepcion, Clave, Concepto, ImporteGravado, ImporteExento, Dias, TipoHoras, HorasExtra,
         ImportePagado, ValorMercado, PrecioAlOtorgarse});
}

void Nomina12SetJubilacionPensionRetiro(TimbradoBase& doc, std::string_view TotalUnaExhibicion,
                                        std::string_view TotalParcialidad, std::string_view MontoDiario,
                                        std::string_view IngresoAcumulable,
                                        std::string_view IngresoNoAcumulable) {
  // The five values map to kJubilacionAttrs indexes 0 to 4.
  Build(doc, kSetJubilacion,
        {TotalUnaExhibicion, TotalParcialidad, MontoDiario, IngresoAcumulable, IngresoNoAcumulable});
}

void Nomina12SetSeparacionIndemnizacion(TimbradoBase& doc, std::string_view TotalPagado,
                                        std::string_view NumAnosServicio,
                                        std::string_view UltimoSueldoMensOrd,
                                        std::string_view IngresoAcumulable,
                                        std::string_view IngresoNoAcumulable) {
  // NumAnosServicio lands at index 1, which kSeparacionAttrs writes as NumAñosServicio.
  Build(doc, kSetSeparacion,
        {TotalPagado, NumAnosServicio, UltimoSueldoMensOrd, IngresoAcumulable, IngresoNoAcumulable});
}

void Nomina12SetDeducciones(TimbradoBase& doc, std::string_view TotalOtrasDeducciones,
                            std::string_view TotalImpuestosRetenidos) {
  // After this call, every Deduccion added earlier to this Nómina is gone.
  Build(doc, kSetDeducciones, {TotalOtrasDeducciones, TotalImpuestosRetenidos});
}

void Nomina12AddDeduccion(TimbradoBase& doc, std::string_view TipoDeduccion, std::string_view Clave,
                          std::string_view Concepto, std::string_view Importe) {
  Build(doc, kAddDeduccion, {TipoDeduccion, Clave, Concepto, Importe});
}

void Nomina12AddOtroPago(TimbradoBase& doc, std::string_view TipoOtroPago, std::string_view Clave,
                         std::string_view Concepto, std::string_view Importe,
                         std::string_view SaldoAFavor, std::string_view Ano,
                         std::string_view RemanenteSalFav, std::string_view SubsidioCausado) {
  // Eight values: 0 to 3 for the payment, 4 to 6 for the compensation and 7 for the subsidy.
  Build(doc, kAddOtroPago,
        {TipoOtroPago, Clave, Concepto, Importe, SaldoAFavor, Ano, RemanenteSalFav, SubsidioCausado});
}

void Nomina12AddIncapacidad(TimbradoBase& doc, std::string_view DiasIncapacidad,
                            std::string_view TipoIncapacidad, std::string_view ImporteMonetario) {
  // The values map to kIncapacidadAttrs indexes 0 to 2.
  Build(doc, kAddIncapacidad, {DiasIncapacidad, TipoIncapacidad, ImporteMonetario});
}

}  // namespace flnx::complements
