// The complements of a single Concepto: Instituciones Educativas 1.0 (iedu:instEducativas) and
// Venta de Vehículos 1.1 (ventavehiculos:VentaVehiculos, with its customs data when given). Each
// goes into the cfdi:ComplementoConcepto of the current (last added) Concepto, made on first use
// ahead of the Concepto's parts; a container holds one kind only, the kind of its first child.
#pragma once

#include <string_view>

namespace flnx::timbrado {
class TimbradoBase;
}

namespace flnx::complements {

using timbrado::TimbradoBase;

void AddConceptoComplementoIedu10(TimbradoBase& doc, std::string_view nombreAlumno, std::string_view CURP,
                                  std::string_view nivelEducativo, std::string_view autRVOE,
                                  std::string_view rfcPago);
// The same builder, taking the values in another order.
void AddinstEducativas(TimbradoBase& doc, std::string_view CURP, std::string_view autRVOE,
                       std::string_view nivelEducativo, std::string_view nombreAlumno, std::string_view rfcPago);
// Unlike the iedu builder, it declares its namespace before it looks for a Concepto, and only while
// the current Concepto has no container: a call refused for want of a Concepto leaves the
// declaration on the document root.
void AddConceptoComplementoVentaVehiculos11(TimbradoBase& doc, std::string_view ClaveVehicular,
                                            std::string_view Niv, std::string_view numero,
                                            std::string_view fecha, std::string_view aduana);

}  // namespace flnx::complements
