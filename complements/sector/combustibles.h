// The fuel complements: Consumo de Combustibles 1.1 (prefix "consumodecombustibles11") and Estado
// de Cuenta de Combustibles 1.2 (prefix "ecc12"). Each has a root made with its empty list of
// purchases, purchases made each with its empty list of taxes (the last one added is the
// current purchase), and tax lines of the current purchase. The two differ in their checks and
// in the argument order of a purchase (Estado de Cuenta takes Cantidad before TipoCombustible).
#pragma once

#include <string_view>

namespace flnx::timbrado {
class TimbradoBase;
}

namespace flnx::complements {

void SetConsumoDeCombustibles11(timbrado::TimbradoBase& doc, std::string_view numeroDeCuenta,
                                std::string_view subTotal, std::string_view total);
void ConsumoDeCombustibles11AddConcepto(
    timbrado::TimbradoBase& doc, std::string_view identificador, std::string_view fecha,
    std::string_view rfc, std::string_view claveEstacion, std::string_view tipoCombustible,
    std::string_view cantidad, std::string_view nombreCombustible, std::string_view folioOperacion,
    std::string_view valorUnitario, std::string_view importe);
void ConsumoDeCombustibles11AddConceptoDeterminado(timbrado::TimbradoBase& doc,
                                                   std::string_view impuesto,
                                                   std::string_view tasaOCuota,
                                                   std::string_view importe);

void SetEstadoDeCuentaCombustible12(timbrado::TimbradoBase& doc, std::string_view NumeroDeCuenta,
                                    std::string_view SubTotal, std::string_view Total);
// Looks for the purchases list only, not for the root; its refusal names "ecc12SetConceptos".
void EstadoDeCuentaCombustible12AddConcepto(
    timbrado::TimbradoBase& doc, std::string_view Identificador, std::string_view Fecha,
    std::string_view Rfc, std::string_view ClaveEstacion, std::string_view Cantidad,
    std::string_view TipoCombustible, std::string_view Unidad, std::string_view NombreCombustible,
    std::string_view FolioOperacion, std::string_view ValorUnitario, std::string_view Importe);
void EstadoDeCuentaCombustible12AddConceptoTraslado(timbrado::TimbradoBase& doc,
                                                    std::string_view Impuesto,
                                                    std::string_view TasaOCuota,
                                                    std::string_view Importe);

}  // namespace flnx::complements
