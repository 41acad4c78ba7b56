/*
 * Builds the Renovación y Sustitución de Vehículos complement: each public function hands its
 * values, in parameter order, to Build with one constant Builder row. The row lists its refusals,
 * the prototype to create, where the new element hangs, its attributes by argument index, its
 * child elements and the siblings it must precede. The root row must run first, since every other
 * row refuses without the root element. The renewal row records its element as the document's
 * CurrentDecretoRenovVehicular, which the used-vehicle row reads as its parent and refuses when
 * unset, so the renewal block must come before any further used vehicle.
 */
#include "complements/sector/renovacion_vehiculos.h"

#include <array>
#include <cstddef>

#include "document/builder_kit.h"

namespace flnx::complements {
namespace {

using namespace timbrado;
using namespace timbrado::kit;

// The attributes of one element taken from consecutive arguments, the first at `first`: the
// same vehicle reads its values at a different offset in each builder.
template <std::size_t N>
constexpr std::array<Attr, N> ArgumentRun(const std::string_view (&names)[N], int first) {
  // Value-initialised, then every slot is overwritten by the loop; N comes from the name list, so
  // the run covers exactly its names.
  std::array<Attr, N> attributes{};
  // Name i reads argument first + i. Example: ArgumentRun(kNewVehicle, 16) maps Año to 16, Modelo
  // to 17, NumPlacas to 18 and RFC to 19, the NuevoAnio to NuevoRFC slots of the renewal call.
  // Inserting a name into a list shifts the index of every later name in every run built from it.
  for (std::size_t i = 0; i < N; ++i) attributes[i] = FromArg(names[i], first + static_cast<int>(i));
  return attributes;
}

// The fifteen used-vehicle attributes in the order of the PrecioVehUsado to Foliofiscal
// parameters; position in this list is what pairs a parameter with its attribute, so it must
// follow the function signatures. The parameter Anio fills the attribute "Año".
constexpr std::string_view kRenewalUsedVehicle[] = {
    "PrecioVehUsado", "TipoVeh",  "Marca",    "TipooClase",    "Año",
    "Modelo",         "NIV",      "NumSerie", "NumPlacas",     "NumMotor",
    "NumFolTarjCir",  "NumPedIm", "Aduana",   "FechaRegulVeh", "Foliofiscal"};
// The substitution block's used vehicle has sixteen attributes, NumFolAvisoint added after
// NumFolTarjCir, which is why its new vehicle starts at argument 17 rather than 16.
constexpr std::string_view kSubstitutionUsedVehicle[] = {
    "PrecioVehUsado", "TipoVeh",        "Marca",    "TipooClase", "Año",
    "Modelo",         "NIV",            "NumSerie", "NumPlacas",  "NumMotor",
    "NumFolTarjCir",  "NumFolAvisoint", "NumPedIm", "Aduana",     "FechaRegulVeh",
    "Foliofiscal"};
// Shared by the new vehicle of both blocks; only the offset differs.
constexpr std::string_view kNewVehicle[] = {"Año", "Modelo", "NumPlacas", "RFC"};

// Searched for by name in the refusals; kRoot finds the same element to be the parent of both
// blocks.
constexpr std::string_view kRootName = "decreto:renovacionysustitucionvehiculos";
constexpr auto kRoot = First<"decreto:renovacionysustitucionvehiculos">;
// The parent of further used vehicles is read from the document's current renewal block, not
// searched for in the tree.
constexpr auto kRenewal = At<&CfdiDocument::CurrentDecretoRenovVehicular>;

// A second call is refused while any element of this name exists, so the complement is made once
// per document.
constexpr Check kSetChecks[] = {RefuseIfExists(
    kRootName,
    "(SetRenovSustitVehiculos10) Operacion descartada. Ya existe un complemento renovacionysustitucionvehiculos")};
// TipoDeDecreto, the only value the root call passes, is argument 0.
constexpr Attr kRootAttrs[] = {FromArg("TipoDeDecreto", 0)};
// Besides creating the root under the live complement, the row declares the prefix, namespace path
// and schema location; it records no cursor.
constexpr Builder kSet{
    .name = "SetRenovSustitVehiculos10",
    .checks = kSetChecks,
    .prototype = Proto<CfdiPrototype::decreto_renovacionysustitucionvehiculos>,
    .parent = LiveComplemento,
    .declares = {"decreto", "/renovacionysustitucionvehiculos",
                 "/sitio_internet/cfd/renovacionysustitucionvehiculos/renovacionysustitucionvehiculos.xsd"},
    .attributes = kRootAttrs};

// VehEnaj is argument 0 of both block calls, ahead of the vehicle values.
constexpr Attr kVehEnaj[] = {FromArg("VehEnaj", 0)};

// A second renewal block is refused rather than replacing the first.
constexpr Check kRenewalChecks[] = {
    RefuseIfMissing(kRootName, "(RenovSustitVehiculos10AddRenovVehicular) Operacion descartada. No se ha llamado al metodo SetRenovSustitVehiculos10"),
    RefuseIfExists("decreto:DecretoRenovVehicular",
                   "(RenovSustitVehiculos10AddRenovVehicular) Operacion descartada. Solo puede existir 1 elemento DecretoRenovVehicular por complemento renovacionysustitucionvehiculos")};
// The first used vehicle reads arguments 1 to 15, right after VehEnaj.
constexpr auto kRenewalUsedAttrs = ArgumentRun(kRenewalUsedVehicle, 1);
// The new vehicle reads 16 to 19, so the row reads 20 arguments, the 20 values
// RenovSustitVehiculos10AddRenovVehicular passes.
constexpr auto kRenewalNewAttrs = ArgumentRun(kNewVehicle, 16);
// Neither child carries a when range; they are listed used vehicle first, new vehicle second.
constexpr Child kRenewalVehicles[] = {
    {.prototype = Proto<CfdiPrototype::decreto_VehiculosUsadosEnajenadoPermAlFab>, .attributes = kRenewalUsedAttrs},
    {.prototype = Proto<CfdiPrototype::decreto_VehiculoNuvoSemEnajenadoFabAlPerm_Renov>, .attributes = kRenewalNewAttrs}};
// Only this list orders the two blocks: the substitution row names no sibling to precede, so a
// renewal added after a substitution block is still placed ahead of it.
constexpr std::string_view kBeforeSubstitution[] = {"decreto:DecretoSustitVehicular"};
// The cursor keeps the new block as the current renewal, the parent that
// RenovSustitVehiculos10AddRenovVehicularVehiculoUsado writes into.
constexpr Builder kAddRenewal{
    .name = "RenovSustitVehiculos10AddRenovVehicular",
    .checks = kRenewalChecks,
    .prototype = Proto<CfdiPrototype::decreto_DecretoRenovVehicular>,
    .parent = kRoot,
    .attributes = kVehEnaj,
    .children = kRenewalVehicles,
    .before = kBeforeSubstitution,
    .cursor = Ref<&CfdiDocument::CurrentDecretoRenovVehicular>};

// Refused when the root is missing or when no renewal block has been recorded as current.
constexpr Check kUsedChecks[] = {
    RefuseIfMissing(kRootName, "(RenovSustitVehiculos10AddRenovVehicularVehiculoUsado) Operacion descartada. No se ha llamado al metodo SetRenovSustitVehiculos10"),
    RefuseIfUnset(kRenewal, "(RenovSustitVehiculos10AddRenovVehicularVehiculoUsado) Operacion descartada. No se ha llamado al metodo RenovSustitVehiculos10AddRenovVehicular")};
// The same fifteen names as the renewal block's first used vehicle, but from argument 0, since
// this call takes no VehEnaj.
constexpr auto kUsedAttrs = ArgumentRun(kRenewalUsedVehicle, 0);
// Each further used vehicle goes just before the new vehicle, hence after the used vehicles
// already there. Example: used vehicle A comes with the block, then calls adding B and C give A,
// B, C and then the new vehicle.
constexpr std::string_view kBeforeNewVehicle[] = {"decreto:VehiculoNuvoSemEnajenadoFabAlPerm"};
constexpr Builder kAddUsed{
    .name = "RenovSustitVehiculos10AddRenovVehicularVehiculoUsado",
    .checks = kUsedChecks,
    .prototype = Proto<CfdiPrototype::decreto_VehiculosUsadosEnajenadoPermAlFab>,
    .parent = kRenewal,
    .attributes = kUsedAttrs,
    .before = kBeforeNewVehicle};

// Once per complement, and only after the root.
constexpr Check kSubstitutionChecks[] = {
    RefuseIfMissing(kRootName, "(RenovSustitVehiculos10AddSustitVehicular) Operacion descartada. No se ha llamado al metodo SetRenovSustitVehiculos10"),
    RefuseIfExists("decreto:DecretoSustitVehicular",
                   "(RenovSustitVehiculos10AddSustitVehicular) Operacion descartada. Solo puede existir 1 elemento DecretoSustitVehicular por complemento renovacionysustitucionvehiculos")};
// The used vehicle reads arguments 1 to 16.
constexpr auto kSubstitutionUsedAttrs = ArgumentRun(kSubstitutionUsedVehicle, 1);
// The new vehicle reads 17 to 20, which makes the 21 values the substitution call passes.
constexpr auto kSubstitutionNewAttrs = ArgumentRun(kNewVehicle, 17);
// The used vehicle here has its own prototype, decreto_VehiculoUsadoEnajenadoPermAlFab, distinct
// from the renewal block's.
constexpr Child kSubstitutionVehicles[] = {
    {.prototype = Proto<CfdiPrototype::decreto_VehiculoUsadoEnajenadoPermAlFab>, .attributes = kSubstitutionUsedAttrs},
    {.prototype = Proto<CfdiPrototype::decreto_VehiculoNuvoSemEnajenadoFabAlPerm_Sustit>, .attributes = kSubstitutionNewAttrs}};
// No cursor, and no builder names this block as its parent, so its two vehicles come only from
// this call.
constexpr Builder kAddSubstitution{
    .name = "RenovSustitVehiculos10AddSustitVehicular",
    .checks = kSubstitutionChecks,
    .prototype = Proto<CfdiPrototype::decreto_DecretoSustitVehicular>,
    .parent = kRoot,
    .attributes = kVehEnaj,
    .children = kSubstitutionVehicles};

}  // namespace

void SetRenovSustitVehiculos10(TimbradoBase& doc, std::string_view TipoDeDecreto) {
  Build(doc, kSet, {TipoDeDecreto});
}

void RenovSustitVehiculos10AddRenovVehicular(
    TimbradoBase& doc, std::string_view VehEnaj, std::string_view PrecioVehUsado,
    std::string_view TipoVeh, std::string_view Marca, std::string_view TipooClase,
    std::string_view Anio, std::string_view Modelo, std::string_view NIV, std::string_view NumSerie,
    std::string_view NumPlacas, std::string_view NumMotor, std::string_view NumFolTarjCir,
    std::string_view NumPedIm, std::string_view Aduana, std::string_view FechaRegulVeh,
    std::string_view Foliofiscal, std::string_view NuevoAnio, std::string_view NuevoModelo,
    std::string_view NuevoNumPlacas, std::string_view NuevoRFC) {
  // List position is the argument index each FromArg and ArgumentRun reads; moving a parameter
  // here without moving its name in the lists shifts the attributes.
  Build(doc, kAddRenewal,
        {VehEnaj, PrecioVehUsado, TipoVeh, Marca, TipooClase, Anio, Modelo, NIV, NumSerie,
         NumPlacas, NumMotor, NumFolTarjCir, NumPedIm, Aduana, FechaRegulVeh, Foliofiscal,
         NuevoAnio, NuevoModelo, NuevoNumPlacas, NuevoRFC});
}

void RenovSustitVehiculos10AddRenovVehicularVehiculoUsado(
    TimbradoBase& doc, std::string_view PrecioVehUsado, std::string_view TipoVeh,
    std::string_view Marca, std::string_view TipooClase, std::string_view Anio,
    std::string_view Modelo, std::string_view NIV, std::string_view NumSerie,
    std::string_view NumPlacas, std::string_view NumMotor, std::string_view NumFolTarjCir,
    std::string_view NumPedIm, std::string_view Aduana, std::string_view FechaRegulVeh,
    std::string_view Foliofiscal) {
  // Index 0 is PrecioVehUsado here, matching kUsedAttrs built from offset 0.
  Build(doc, kAddUsed,
        {PrecioVehUsado, TipoVeh, Marca, TipooClase, Anio, Modelo, NIV, NumSerie, NumPlacas,
         NumMotor, NumFolTarjCir, NumPedIm, Aduana, FechaRegulVeh, Foliofiscal});
}

void RenovSustitVehiculos10AddSustitVehicular(
    TimbradoBase& doc, std::string_view VehEnaj, std::string_view PrecioVehUsado,
    std::string_view TipoVeh, std::string_view Marca, std::string_view TipooClase,
    std::string_view Anio, std::string_view Modelo, std::string_view NIV, std::string_view NumSerie,
    std::string_view NumPlacas, std::string_view NumMotor, std::string_view NumFolTarjCir,
    std::string_view NumFolAvisoint, std::string_view NumPedIm, std::string_view Aduana,
    std::string_view FechaRegulVeh, std::string_view Foliofiscal, std::string_view NuevoAnio,
    std::string_view NuevoModelo, std::string_view NuevoNumPlacas, std::string_view NuevoRFC) {
  // NumFolAvisoint sits at index 12, between NumFolTarjCir and NumPedIm, as in
  // kSubstitutionUsedVehicle.
  Build(doc, kAddSubstitution,
        {VehEnaj, PrecioVehUsado, TipoVeh, Marca, TipooClase, Anio, Modelo, NIV, NumSerie,
         NumPlacas, NumMotor, NumFolTarjCir, NumFolAvisoint, NumPedIm, Aduana, FechaRegulVeh,
         Foliofiscal, NuevoAnio, NuevoModelo, NuevoNumPlacas, NuevoRFC});
}

}  // namespace flnx::complements
