// The Comercio Exterior 2.0 complement (cce20) of a CFDI 4.0 document: the root, the issuer with
// its address, the owners, the receiver, the recipients with their addresses and the goods with
// their specific descriptions. After the root, the children may be added in any order: each lands
// at its place in the schema's order. The address of a recipient and the descriptions of a good go
// to the recipient and the good added last. Every builder takes the handle of either kind of
// document; a withholding document is refused by the root's version check and by the others'
// missing-root message.
#pragma once

#include <string_view>

namespace flnx::timbrado {
class TimbradoBase;
}

namespace flnx::complements {

using timbrado::TimbradoBase;

// Once per document, on a CFDI 4.0 only.
void SetComercioExterior20(TimbradoBase& doc, std::string_view MotivoTraslado,
                           std::string_view ClaveDePedimento, std::string_view CertificadoOrigen,
                           std::string_view NumCertificadoOrigen, std::string_view NumeroExportadorConfiable,
                           std::string_view Incoterm, std::string_view Observaciones,
                           std::string_view TipoCambioUSD, std::string_view TotalUSD);
// Once; the address is always made, as the schema requires it.
void CCE20SetEmisor(TimbradoBase& doc, std::string_view Curp, std::string_view Calle,
                    std::string_view NumeroExterior, std::string_view NumeroInterior,
                    std::string_view Colonia, std::string_view Localidad, std::string_view Referencia,
                    std::string_view Municipio, std::string_view Estado, std::string_view Pais,
                    std::string_view CodigoPostal);
void CCE20AddPropietario(TimbradoBase& doc, std::string_view NumRegIdTrib, std::string_view ResidenciaFiscal);
// Once; the address only when one of its values is given, as the schema makes it optional.
void CCE20SetReceptor(TimbradoBase& doc, std::string_view NumRegIdTrib, std::string_view Calle,
                      std::string_view NumeroExterior, std::string_view NumeroInterior,
                      std::string_view Colonia, std::string_view Localidad, std::string_view Referencia,
                      std::string_view Municipio, std::string_view Estado, std::string_view Pais,
                      std::string_view CodigoPostal);
// A recipient with its first address; becomes the current recipient.
void CCE20AddDestinatario(TimbradoBase& doc, std::string_view NumRegIdTrib, std::string_view Nombre,
                          std::string_view Calle, std::string_view NumeroExterior,
                          std::string_view NumeroInterior, std::string_view Colonia,
                          std::string_view Localidad, std::string_view Referencia,
                          std::string_view Municipio, std::string_view Estado, std::string_view Pais,
                          std::string_view CodigoPostal);
void CCE20AddDestinatarioDomicilio(TimbradoBase& doc, std::string_view Calle, std::string_view NumeroExterior,
                                   std::string_view NumeroInterior, std::string_view Colonia,
                                   std::string_view Localidad, std::string_view Referencia,
                                   std::string_view Municipio, std::string_view Estado,
                                   std::string_view Pais, std::string_view CodigoPostal);
// A good, in cce20:Mercancias (made by the first call), with one specific description when any of
// its values is given; becomes the current good.
void CCE20AddMercancia(TimbradoBase& doc, std::string_view NoIdentificacion,
                       std::string_view FraccionArancelaria, std::string_view CantidadAduana,
                       std::string_view UnidadAduana, std::string_view ValorUnitarioAduana,
                       std::string_view ValorDolares, std::string_view Marca, std::string_view Modelo,
                       std::string_view SubModelo, std::string_view NumeroSerie);
void CCE20AddMercanciaDescripcionesEspecificas(TimbradoBase& doc, std::string_view Marca,
                                               std::string_view Modelo, std::string_view SubModelo,
                                               std::string_view NumeroSerie);

}  // namespace flnx::complements
