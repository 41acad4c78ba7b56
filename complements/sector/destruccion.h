// Certificado de Destrucción 1.0 (prefix "destruccion"): the whole complement in one call, the
// certificate with its destroyed vehicle and, when any of its values is given, the vehicle's
// import customs data. Once per document.
#pragma once

#include <string_view>

namespace flnx::timbrado {
class TimbradoBase;
}

namespace flnx::complements {

void SetDestruccion10(timbrado::TimbradoBase& doc, std::string_view Serie,
                      std::string_view NumFolDesVeh, std::string_view Marca,
                      std::string_view TipooClase, std::string_view Anio, std::string_view Modelo,
                      std::string_view NIV, std::string_view NumSerie, std::string_view NumPlacas,
                      std::string_view NumMotor, std::string_view NumFolTarjCir,
                      std::string_view NumPedImp, std::string_view Fecha, std::string_view Aduana);

}  // namespace flnx::complements
