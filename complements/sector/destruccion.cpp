/*
 * Builds the Certificado de Destrucción complement in a single Build call: a once-only check, then
 * the certificate root with two attributes, a VehiculoDestruido child that is always made, and an
 * InformacionAduanera child made only when one of its values is present. The fourteen arguments
 * are read by position: 0 and 1 go to the root, 2 to 10 to the vehicle, and 11 to 13 to the
 * customs data.
 */
#include "complements/sector/destruccion.h"

#include "document/builder_kit.h"

namespace flnx::complements {
namespace {

using namespace timbrado;
using namespace timbrado::kit;

constexpr Check kChecks[] = {RefuseIfExists(
    "destruccion:certificadodedestruccion",
    "(SetDestruccion10) Operacion descartada. Nodo <destruccion:certificadodedestruccion> creado previamente")};
constexpr Attr kCertificate[] = {FromArg("Serie", 0), FromArg("NumFolDesVeh", 1)};
// Position 4 takes the Anio parameter but writes the attribute named Año.
constexpr Attr kVehicle[] = {
    FromArg("Marca", 2),    FromArg("TipooClase", 3), FromArg("Año", 4),
    FromArg("Modelo", 5),   FromArg("NIV", 6),        FromArg("NumSerie", 7),
    FromArg("NumPlacas", 8), FromArg("NumMotor", 9),  FromArg("NumFolTarjCir", 10)};
constexpr Attr kCustoms[] = {FromArg("NumPedImp", 11), FromArg("Fecha", 12), FromArg("Aduana", 13)};
// The vehicle has no .when, so it is made even when all its values are empty.
constexpr Child kChildren[] = {
    {.prototype = Proto<CfdiPrototype::destruccion_VehiculoDestruido>, .attributes = kVehicle},
    {.prototype = Proto<CfdiPrototype::destruccion_InformacionAduanera>, .attributes = kCustoms,
     .when = AnyOf(11, 3)}};
// The namespace path and schema folder say "certificadodestruccion", the file and the root
// "certificadodedestruccion".
constexpr Builder kSet{
    .name = "SetDestruccion10",
    .checks = kChecks,
    .prototype = Proto<CfdiPrototype::destruccion_certificadodedestruccion>,
    .parent = LiveComplemento,
    .declares = {"destruccion", "/certificadodestruccion",
                 "/sitio_internet/cfd/certificadodestruccion/certificadodedestruccion.xsd"},
    .attributes = kCertificate,
    .children = kChildren};

}  // namespace

void SetDestruccion10(TimbradoBase& doc, std::string_view Serie, std::string_view NumFolDesVeh,
                      std::string_view Marca, std::string_view TipooClase, std::string_view Anio,
                      std::string_view Modelo, std::string_view NIV, std::string_view NumSerie,
                      std::string_view NumPlacas, std::string_view NumMotor,
                      std::string_view NumFolTarjCir, std::string_view NumPedImp,
                      std::string_view Fecha, std::string_view Aduana) {
  // Fourteen values, in the positions the three Attr lists read.
  Build(doc, kSet,
        {Serie, NumFolDesVeh, Marca, TipooClase, Anio, Modelo, NIV, NumSerie, NumPlacas, NumMotor,
         NumFolTarjCir, NumPedImp, Fecha, Aduana});
}

}  // namespace flnx::complements
