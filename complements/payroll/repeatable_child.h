// Complements of a CFDI 4.0 comprobante whose root holds a repeatable child: Aerolíneas 1.0 (further
// charges), Vales de Despensa 1.0 (wallet transactions) and Vehículo Usado 1.0 (customs entries).
// The root, once per document, takes a first child when any of its values is given; each adder
// appends one more, and an adder given only empty values changes nothing and says nothing.
// A withholding document is refused.
#pragma once

#include <string_view>

namespace flnx::timbrado {
class TimbradoBase;
}

namespace flnx::complements {

// Serves CFDI 4.0 only. OtrosCargos is made only with a TotalCargos, and its first Cargo only
// inside it.
void SetAerolineas10(timbrado::TimbradoBase& doc, std::string_view TUA, std::string_view TotalCargos,
                     std::string_view CodigoCargo, std::string_view Importe);
// Needs the OtrosCargos that SetAerolineas10 made from a TotalCargos.
void Aerolineas10AddCargo(timbrado::TimbradoBase& doc, std::string_view CodigoCargo,
                          std::string_view Importe);
// tipoOperacion is always "monedero electrónico"; Conceptos is made also when it stays empty.
void SetValesDeDespensa10(timbrado::TimbradoBase& doc, std::string_view registroPatronal,
                          std::string_view numeroDeCuenta, std::string_view total,
                          std::string_view identificador, std::string_view fecha,
                          std::string_view rfc, std::string_view curp, std::string_view nombre,
                          std::string_view numSeguridadSocial, std::string_view importe);
// Makes the Conceptos when the document has none, even when given only empty values.
void ValesDeDespensa10AddConcepto(timbrado::TimbradoBase& doc, std::string_view identificador,
                                  std::string_view fecha, std::string_view rfc,
                                  std::string_view curp, std::string_view nombre,
                                  std::string_view numSeguridadSocial, std::string_view importe);
void SetVehiculoUsado10(timbrado::TimbradoBase& doc, std::string_view montoAdquisicion,
                        std::string_view montoEnajenacion, std::string_view claveVehicular,
                        std::string_view marca, std::string_view tipo, std::string_view modelo,
                        std::string_view numeroMotor, std::string_view numeroSerie,
                        std::string_view NIV, std::string_view valor, std::string_view numero,
                        std::string_view fecha, std::string_view aduana);
void VehiculoUsado10AddInformacionAduanera(timbrado::TimbradoBase& doc, std::string_view numero,
                                           std::string_view fecha, std::string_view aduana);

}  // namespace flnx::complements
