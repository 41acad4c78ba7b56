// The builders of a CFDI 4.0 comprobante's lines: AddConcepto_cfdi40 appends a cfdi:Concepto and
// makes it current; the others add to the current Concepto (its taxes, third-party data, customs
// numbers, property-tax accounts and parts), each at its place in the schema's order. Before the
// first Concepto they refuse. Each takes the head of either kind of document: a withholding
// document handed to one is refused (aborted) by the version rule.
#pragma once

#include <string_view>

namespace flnx::timbrado {

class TimbradoBase;

void AddConcepto_cfdi40(TimbradoBase& doc, std::string_view ClaveProdServ,
                        std::string_view NoIdentificacion, std::string_view Cantidad,
                        std::string_view ClaveUnidad, std::string_view Unidad,
                        std::string_view Descripcion, std::string_view ValorUnitario,
                        std::string_view Importe, std::string_view Descuento,
                        std::string_view ObjetoImp);
// At most one per Concepto.
void SetConceptoACuentaTerceros_cfdi40(TimbradoBase& doc, std::string_view RfcACuentaTerceros,
                                       std::string_view NombreACuentaTerceros,
                                       std::string_view RegimenFiscalACuentaTerceros,
                                       std::string_view DomicilioFiscalACuentaTerceros);
void AddConceptoCuentaPredial_cfdi40(TimbradoBase& doc, std::string_view Numero);
// The Concepto's cfdi:Impuestos and its cfdi:Traslados / cfdi:Retenciones are made on demand,
// empty: never copies of the document-level containers.
void AddConceptoTraslado(TimbradoBase& doc, std::string_view Base, std::string_view Impuesto,
                         std::string_view TipoFactor, std::string_view TasaOCuota,
                         std::string_view Importe);
void AddConceptoRetencion(TimbradoBase& doc, std::string_view Base, std::string_view Impuesto,
                          std::string_view TipoFactor, std::string_view TasaOCuota,
                          std::string_view Importe);
void AddConceptoInformacionAduanera(TimbradoBase& doc, std::string_view NumeroPedimento);
// A cfdi:Parte with one cfdi:InformacionAduanera per non-empty NumeroPedimento.
void AddConceptoParte(TimbradoBase& doc, std::string_view ClaveProdServ,
                      std::string_view NoIdentificacion, std::string_view Cantidad,
                      std::string_view Unidad, std::string_view Descripcion,
                      std::string_view ValorUnitario, std::string_view Importe,
                      std::string_view NumeroPedimento1, std::string_view NumeroPedimento2,
                      std::string_view NumeroPedimento3, std::string_view NumeroPedimento4,
                      std::string_view NumeroPedimento5);

}  // namespace flnx::timbrado
