// Notarios Públicos 1.0: a notary's record of a sale of real estate on a CFDI 4.0 comprobante.
// The root call makes the whole skeleton (properties with the first property, operation, notary,
// seller and buyer) whatever its values; then further properties, and on each side either one
// person (once) or co-owners one by one. Which kind of seller or buyer is added follows from the
// adder called; a single person next to a co-owner list is left to the schema. A withholding
// document is refused.
#pragma once

#include <string_view>

namespace flnx::timbrado {
class TimbradoBase;
}

namespace flnx::complements {

void SetNotariosPublicos10(
    timbrado::TimbradoBase& doc, std::string_view TipoInmueble, std::string_view Calle,
    std::string_view NoExterior, std::string_view NoInterior, std::string_view Colonia,
    std::string_view Localidad, std::string_view Referencia, std::string_view Municipio,
    std::string_view Estado, std::string_view Pais, std::string_view CodigoPostal,
    std::string_view NumInstrumentoNotarial, std::string_view FechaInstNotarial,
    std::string_view MontoOperacion, std::string_view Subtotal, std::string_view IVA,
    std::string_view CURP, std::string_view NumNotaria, std::string_view EntidadFederativa,
    std::string_view Adscripcion, std::string_view CoproSocConyugalEnajenante,
    std::string_view CoproSocConyugalAdquiriente);
void NotariosPublicos10AddDescInmueble(
    timbrado::TimbradoBase& doc, std::string_view TipoInmueble, std::string_view Calle,
    std::string_view NoExterior, std::string_view NoInterior, std::string_view Colonia,
    std::string_view Localidad, std::string_view Referencia, std::string_view Municipio,
    std::string_view Estado, std::string_view Pais, std::string_view CodigoPostal);
void NotariosPublicos10AddDatosUnEnajenante(timbrado::TimbradoBase& doc, std::string_view Nombre,
                                            std::string_view ApellidoPaterno,
                                            std::string_view ApellidoMaterno, std::string_view RFC,
                                            std::string_view CURP);
void NotariosPublicos10AddDatosEnajenanteCopSC(timbrado::TimbradoBase& doc, std::string_view Nombre,
                                               std::string_view ApellidoPaterno,
                                               std::string_view ApellidoMaterno,
                                               std::string_view RFC, std::string_view CURP,
                                               std::string_view Porcentaje);
void NotariosPublicos10AddDatosUnAdquiriente(timbrado::TimbradoBase& doc, std::string_view Nombre,
                                             std::string_view ApellidoPaterno,
                                             std::string_view ApellidoMaterno, std::string_view RFC,
                                             std::string_view CURP);
void NotariosPublicos10AddDatosAdquirienteCopSC(timbrado::TimbradoBase& doc, std::string_view Nombre,
                                                std::string_view ApellidoPaterno,
                                                std::string_view ApellidoMaterno,
                                                std::string_view RFC, std::string_view CURP,
                                                std::string_view Porcentaje);

}  // namespace flnx::complements
