// Renovación y Sustitución de Vehículos 1.0 (prefix "decreto"): the complement root, the renewal
// block with its used and new vehicle, further used vehicles of the renewal block and the
// substitution block. The renewal block always stands before the substitution block, whichever
// is added first; used vehicles keep their call order ahead of the new vehicle. Element and
// attribute names are the SAT's, misspellings included ("VehiculoNuvoSemEnajenadoFabAlPerm",
// "TipooClase", "Foliofiscal", "NumFolAvisoint").
#pragma once

#include <string_view>

namespace flnx::timbrado {
class TimbradoBase;
}

namespace flnx::complements {

void SetRenovSustitVehiculos10(timbrado::TimbradoBase& doc, std::string_view TipoDeDecreto);
// The renewal block (once per document), its first used vehicle and its new vehicle; both
// vehicles are made even when all their values are empty. Becomes the current renewal block.
void RenovSustitVehiculos10AddRenovVehicular(
    timbrado::TimbradoBase& doc, std::string_view VehEnaj, std::string_view PrecioVehUsado,
    std::string_view TipoVeh, std::string_view Marca, std::string_view TipooClase,
    std::string_view Anio, std::string_view Modelo, std::string_view NIV, std::string_view NumSerie,
    std::string_view NumPlacas, std::string_view NumMotor, std::string_view NumFolTarjCir,
    std::string_view NumPedIm, std::string_view Aduana, std::string_view FechaRegulVeh,
    std::string_view Foliofiscal, std::string_view NuevoAnio, std::string_view NuevoModelo,
    std::string_view NuevoNumPlacas, std::string_view NuevoRFC);
// One more used vehicle of the current renewal block, ahead of its new vehicle.
void RenovSustitVehiculos10AddRenovVehicularVehiculoUsado(
    timbrado::TimbradoBase& doc, std::string_view PrecioVehUsado, std::string_view TipoVeh,
    std::string_view Marca, std::string_view TipooClase, std::string_view Anio,
    std::string_view Modelo, std::string_view NIV, std::string_view NumSerie,
    std::string_view NumPlacas, std::string_view NumMotor, std::string_view NumFolTarjCir,
    std::string_view NumPedIm, std::string_view Aduana, std::string_view FechaRegulVeh,
    std::string_view Foliofiscal);
// The substitution block (once per document) with its used and its new vehicle.
void RenovSustitVehiculos10AddSustitVehicular(
    timbrado::TimbradoBase& doc, std::string_view VehEnaj, std::string_view PrecioVehUsado,
    std::string_view TipoVeh, std::string_view Marca, std::string_view TipooClase,
    std::string_view Anio, std::string_view Modelo, std::string_view NIV, std::string_view NumSerie,
    std::string_view NumPlacas, std::string_view NumMotor, std::string_view NumFolTarjCir,
    std::string_view NumFolAvisoint, std::string_view NumPedIm, std::string_view Aduana,
    std::string_view FechaRegulVeh, std::string_view Foliofiscal, std::string_view NuevoAnio,
    std::string_view NuevoModelo, std::string_view NuevoNumPlacas, std::string_view NuevoRFC);

}  // namespace flnx::complements
