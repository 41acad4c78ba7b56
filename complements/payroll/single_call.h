// Complements of a CFDI 4.0 comprobante written in one call each: Divisas 1.0, Donatarias 1.1,
// PFintegranteCoordinado 1.0, Registro Fiscal 1.0, Servicio Parcial de Construcción 1.0 and
// Turista Pasajero Extranjero 1.0. Each once per document, except Donatarias, which may repeat.
// A withholding document is refused.
#pragma once

#include <string_view>

namespace flnx::timbrado {
class TimbradoBase;
}

namespace flnx::complements {

void SetDivisas10(timbrado::TimbradoBase& doc, std::string_view tipoOperacion);
// Each call adds one more donat:Donatarias. An empty leyenda leaves the attribute out; the
// template's standard legend is used only when the caller passes it.
void AddDonatarias11(timbrado::TimbradoBase& doc, std::string_view noAutorizacion,
                     std::string_view fechaAutorizacion, std::string_view leyenda);
// The older entry: date first, and the SAT's standard legend, which the schema requires.
// Traced as AddDonatarias11.
void AddDonatarias(timbrado::TimbradoBase& doc, std::string_view fechaAutorizacion,
                   std::string_view noAutorizacion);
void SetPFintegranteCoordinado10(timbrado::TimbradoBase& doc, std::string_view ClaveVehicular,
                                 std::string_view Placa, std::string_view RFCPF);
void SetRegistroFiscal10(timbrado::TimbradoBase& doc, std::string_view Folio);
// The Inmueble is made whatever its values.
void SetServicioParcial10(timbrado::TimbradoBase& doc, std::string_view NumPerLicoAut,
                          std::string_view Calle, std::string_view NoExterior,
                          std::string_view NoInterior, std::string_view Colonia,
                          std::string_view Localidad, std::string_view Referencia,
                          std::string_view Municipio, std::string_view Estado,
                          std::string_view CodigoPostal);
// The datosTransito is made when any of its six values is given, blanks counting as given.
void SetTuristaPasajeroExtranjero10(timbrado::TimbradoBase& doc, std::string_view fechadeTransito,
                                    std::string_view tipoTransito, std::string_view Via,
                                    std::string_view TipoId, std::string_view NumeroId,
                                    std::string_view Nacionalidad,
                                    std::string_view EmpresaTransporte,
                                    std::string_view IdTransporte);

}  // namespace flnx::complements
