/*
 * Builds three complements that each hold a repeatable child: aerolineas Cargo rows,
 * valesdedespensa Concepto rows and vehiculousado InformacionAduanera rows. Each Set call makes
 * the root once and can also make the first child from its trailing arguments. The matching Add
 * call appends more children of the same kind. AnyOf(start, count) spans arguments start to
 * start+count-1, and a child or row guarded by it is made only when one of those values is
 * non-empty.
 */
#include "complements/payroll/repeatable_child.h"

#include "document/builder_kit.h"

namespace flnx::complements {
namespace {

using namespace timbrado;
using namespace timbrado::kit;

// An adder reaches its parent first (Vales makes its Conceptos there) and adds nothing when every
// value is empty.
constexpr auto kCargo = Proto<CfdiPrototype::aerolineas_Cargo>;
// Like kCargo, these prototypes are shared by the first child made in a Set call and by the rows
// of the matching Add call, so both paths produce the same element.
constexpr auto kValesConcepto = Proto<CfdiPrototype::valesdedespensa_Concepto>;
constexpr auto kInformacionAduanera = Proto<CfdiPrototype::vehiculousado_InformacionAduanera>;

// Refuses a second Aerolineas root.
constexpr Check kAerolineasChecks[] = {RefuseIfExists(
    "aerolineas:Aerolineas",
    "(SetAerolineas10) Operacion descartada. Nodo <aerolineas:Aerolineas> creado previamente")};
// Argument 0 is the root's only attribute. Argument 1 goes to OtrosCargos, and arguments 2 and 3
// go to the first Cargo.
constexpr Attr kAerolineasAttrs[] = {FromArg("TUA", 0)};
constexpr Attr kOtrosCargosAttrs[] = {FromArg("TotalCargos", 1)};
constexpr Attr kFirstCargoAttrs[] = {FromArg("CodigoCargo", 2), FromArg("Importe", 3)};
// OtrosCargos is made only when TotalCargos (argument 1) is non-empty. The first Cargo, whose
// parent is entry 0 of this list, is made only when CodigoCargo or Importe (arguments 2 and 3) is.
constexpr Child kOtrosCargos[] = {
    {.prototype = Proto<CfdiPrototype::aerolineas_OtrosCargos>, .attributes = kOtrosCargosAttrs,
     .when = AnyOf(1, 1)},
    {.prototype = kCargo, .parent = 0, .attributes = kFirstCargoAttrs, .when = AnyOf(2, 2)}};
// Only a 4.0 comprobante takes this complement.
constexpr Builder kAerolineas{
    .name = "SetAerolineas10",
    .version = Only("4.0", "(SetAerolineas10) Operacion descartada. Metodo valido unicamente para version cfdi40"),
    .checks = kAerolineasChecks,
    .prototype = Proto<CfdiPrototype::aerolineas_Aerolineas>,
    .parent = LiveComplemento,
    .declares = {"aerolineas", "/aerolineas", "/sitio_internet/cfd/aerolineas/aerolineas.xsd"},
    .attributes = kAerolineasAttrs,
    .children = kOtrosCargos};

// Both the root and its OtrosCargos must exist. The second check fails when SetAerolineas10 got an
// empty TotalCargos, because OtrosCargos is then never made.
constexpr Check kCargoChecks[] = {
    RefuseIfMissing("aerolineas:Aerolineas",
                    "(Aerolineas10AddCargo) Operacion descartada. Nodo <aerolineas:Aerolineas> no existe. No se ha llamado a la funcion SetAerolineas10"),
    RefuseIfMissing("aerolineas:OtrosCargos",
                    "(Aerolineas10AddCargo) Operacion descartada. Nodo <aerolineas:OtrosCargos> no existe")};
constexpr Attr kCargoAttrs[] = {FromArg("CodigoCargo", 0), FromArg("Importe", 1)};
// Appends under the first OtrosCargos found. With a single Aerolineas root, that is the one made
// by SetAerolineas10.
constexpr Builder kAddCargo{
    .name = "Aerolineas10AddCargo",
    .checks = kCargoChecks,
    .prototype = kCargo,
    .parent = First<"aerolineas:OtrosCargos">,
    .attributes = kCargoAttrs,
    .when = AnyOf(0, 2)};

constexpr Check kValesChecks[] = {RefuseIfExists(
    "valesdedespensa:ValesDeDespensa",
    "(SetValesDeDespensa10) Operacion descartada. Nodo <valesdedespensa:ValesDeDespensa> creado previamente")};
// Root attributes come from arguments 0 to 2. Arguments 3 to 9 fill the first Concepto, matching
// indexes 0 to 6 of the Add call.
constexpr Attr kValesAttrs[] = {FromArg("registroPatronal", 0), FromArg("numeroDeCuenta", 1),
                                FromArg("total", 2)};
constexpr Attr kFirstValesConceptoAttrs[] = {
    FromArg("identificador", 3), FromArg("fecha", 4), FromArg("rfc", 5), FromArg("curp", 6),
    FromArg("nombre", 7), FromArg("numSeguridadSocial", 8), FromArg("importe", 9)};
// Conceptos carries no condition, unlike the Concepto entry. The first Concepto goes inside it
// (entry 0) when any of arguments 3 to 9 is non-empty.
constexpr Child kValesConceptos[] = {
    {.prototype = Proto<CfdiPrototype::valesdedespensa_Conceptos>},
    {.prototype = kValesConcepto, .parent = 0, .attributes = kFirstValesConceptoAttrs, .when = AnyOf(3, 7)}};
constexpr Builder kVales{
    .name = "SetValesDeDespensa10",
    .checks = kValesChecks,
    .prototype = Proto<CfdiPrototype::valesdedespensa_ValesDeDespensa>,
    .parent = LiveComplemento,
    .declares = {"valesdedespensa", "/valesdedespensa",
                 "/sitio_internet/cfd/valesdedespensa/valesdedespensa.xsd"},
    .attributes = kValesAttrs,
    .children = kValesConceptos};

// The document's Conceptos of the wallet, made in the first root when there is none.
xml::Node ValesConceptos(TimbradoBase& doc) {
  // Reuses the first Conceptos anywhere in the document, normally the one SetValesDeDespensa10
  // made.
  if (xml::Node conceptos = FirstNamed(doc, "valesdedespensa:Conceptos")) return conceptos;
  // Fallback when no Conceptos exists: one is appended to the first ValesDeDespensa root and
  // returned as the parent.
  return FirstNamed(doc, "valesdedespensa:ValesDeDespensa")
      .AppendChild(NewElement(Proto<CfdiPrototype::valesdedespensa_Conceptos>(doc)));
}

constexpr Check kValesConceptoChecks[] = {RefuseIfMissing(
    "valesdedespensa:ValesDeDespensa",
    "(ValesDeDespensa10AddConcepto) Operacion descartada. Nodo <valesdedespensa:ValesDeDespensa> no existe. No se ha llamado a la funcion SetValesDeDespensa10")};
constexpr Attr kValesConceptoAttrs[] = {
    FromArg("identificador", 0), FromArg("fecha", 1), FromArg("rfc", 2), FromArg("curp", 3),
    FromArg("nombre", 4), FromArg("numSeguridadSocial", 5), FromArg("importe", 6)};
// Seven values, indexes 0 to 6. AnyOf(0, 7) spans all of them, so any single non-empty value is
// enough for a row.
constexpr Builder kAddValesConcepto{
    .name = "ValesDeDespensa10AddConcepto",
    .checks = kValesConceptoChecks,
    .prototype = kValesConcepto,
    .parent = ValesConceptos,
    .attributes = kValesConceptoAttrs,
    .when = AnyOf(0, 7)};

constexpr Check kVehiculoChecks[] = {RefuseIfExists(
    "vehiculousado:VehiculoUsado",
    "(SetVehiculoUsado10) Operacion descartada. Nodo <vehiculousado:VehiculoUsado> creado previamente")};
// Arguments 0 to 9 go on the root; arguments 10 to 12 describe the first customs record.
constexpr Attr kVehiculoAttrs[] = {
    FromArg("montoAdquisicion", 0), FromArg("montoEnajenacion", 1), FromArg("claveVehicular", 2),
    FromArg("marca", 3),            FromArg("tipo", 4),             FromArg("modelo", 5),
    FromArg("numeroMotor", 6),      FromArg("numeroSerie", 7),      FromArg("NIV", 8),
    FromArg("valor", 9)};
constexpr Attr kFirstAduanaAttrs[] = {FromArg("numero", 10), FromArg("fecha", 11), FromArg("aduana", 12)};
// With no parent index, the first InformacionAduanera goes directly under the root. It is made
// only when numero, fecha or aduana (arguments 10 to 12) is non-empty.
constexpr Child kFirstAduana[] = {
    {.prototype = kInformacionAduanera, .attributes = kFirstAduanaAttrs, .when = AnyOf(10, 3)}};
constexpr Builder kVehiculo{
    .name = "SetVehiculoUsado10",
    .checks = kVehiculoChecks,
    .prototype = Proto<CfdiPrototype::vehiculousado_VehiculoUsado>,
    .parent = LiveComplemento,
    .declares = {"vehiculousado", "/vehiculousado", "/sitio_internet/cfd/vehiculousado/vehiculousado.xsd"},
    .attributes = kVehiculoAttrs,
    .children = kFirstAduana};

constexpr Check kAduanaChecks[] = {RefuseIfMissing(
    "vehiculousado:VehiculoUsado",
    "(VehiculoUsado10AddInformacionAduanera) Operacion descartada. Nodo <vehiculousado:VehiculoUsado> no existe. No se ha llamado a la funcion SetVehiculoUsado10")};
constexpr Attr kAduanaAttrs[] = {FromArg("numero", 0), FromArg("fecha", 1), FromArg("aduana", 2)};
// Customs rows sit directly in the first VehiculoUsado root, with no list element in between,
// unlike Cargo and Concepto rows.
constexpr Builder kAddAduana{
    .name = "VehiculoUsado10AddInformacionAduanera",
    .checks = kAduanaChecks,
    .prototype = kInformacionAduanera,
    .parent = First<"vehiculousado:VehiculoUsado">,
    .attributes = kAduanaAttrs,
    .when = AnyOf(0, 3)};

}  // namespace

void SetAerolineas10(TimbradoBase& doc, std::string_view TUA, std::string_view TotalCargos,
                     std::string_view CodigoCargo, std::string_view Importe) {
  // Four values. A Cargo given here needs a non-empty TotalCargos as well, since its parent is
  // OtrosCargos.
  Build(doc, kAerolineas, {TUA, TotalCargos, CodigoCargo, Importe});
}

void Aerolineas10AddCargo(TimbradoBase& doc, std::string_view CodigoCargo, std::string_view Importe) {
  Build(doc, kAddCargo, {CodigoCargo, Importe});
}

void SetValesDeDespensa10(TimbradoBase& doc, std::string_view registroPatronal,
                          std::string_view numeroDeCuenta, std::string_view total,
                          std::string_view identificador, std::string_view fecha,
                          std::string_view rfc, std::string_view curp, std::string_view nombre,
                          std::string_view numSeguridadSocial, std::string_view importe) {
  // Ten values; the last seven become the first Concepto, in the same order
  // ValesDeDespensa10AddConcepto takes them.
  Build(doc, kVales,
        {registroPatronal, numeroDeCuenta, total, identificador, fecha, rfc, curp, nombre,
         numSeguridadSocial, importe});
}

void ValesDeDespensa10AddConcepto(TimbradoBase& doc, std::string_view identificador,
                                  std::string_view fecha, std::string_view rfc,
                                  std::string_view curp, std::string_view nombre,
                                  std::string_view numSeguridadSocial, std::string_view importe) {
  Build(doc, kAddValesConcepto, {identificador, fecha, rfc, curp, nombre, numSeguridadSocial, importe});
}

void SetVehiculoUsado10(TimbradoBase& doc, std::string_view montoAdquisicion,
                        std::string_view montoEnajenacion, std::string_view claveVehicular,
                        std::string_view marca, std::string_view tipo, std::string_view modelo,
                        std::string_view numeroMotor, std::string_view numeroSerie,
                        std::string_view NIV, std::string_view valor, std::string_view numero,
                        std::string_view fecha, std::string_view aduana) {
  // Thirteen values; the last three become the first InformacionAduanera, in the same order
  // VehiculoUsado10AddInformacionAduanera takes them.
  Build(doc, kVehiculo,
        {montoAdquisicion, montoEnajenacion, claveVehicular, marca, tipo, modelo, numeroMotor,
         numeroSerie, NIV, valor, numero, fecha, aduana});
}

void VehiculoUsado10AddInformacionAduanera(TimbradoBase& doc, std::string_view numero,
                                           std::string_view fecha, std::string_view aduana) {
  Build(doc, kAddAduana, {numero, fecha, aduana});
}

}  // namespace flnx::complements
