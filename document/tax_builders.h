// The builders of a CFDI 4.0 comprobante's document-level cfdi:Impuestos: its totals, its
// transferred taxes and its withheld taxes. The caller supplies every figure; nothing is summed
// from the Conceptos or checked against them. The block is made on demand, before cfdi:Complemento,
// with cfdi:Retenciones before cfdi:Traslados whatever the order of the calls. Each takes the head
// of either kind of document: a withholding document is refused (aborted) by SetImpuestosInfo and
// AddTraslado, and only noted in its log by AddRetencion.
#pragma once

#include <string_view>

namespace flnx::timbrado {

class TimbradoBase;

void SetImpuestosInfo_cfdi40(TimbradoBase& doc, std::string_view TotalImpuestosTrasladados,
                             std::string_view TotalImpuestosRetenidos);
void AddTraslado_cfdi40(TimbradoBase& doc, std::string_view Impuesto, std::string_view TipoFactor,
                        std::string_view TasaOCuota, std::string_view Importe,
                        std::string_view Base);
void AddRetencion_cfdi40(TimbradoBase& doc, std::string_view Impuesto, std::string_view Importe);

}  // namespace flnx::timbrado
