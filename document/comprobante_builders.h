// The builders of a CFDI 4.0 comprobante's head: the root's attributes, the issuer, the receiver,
// the global-invoice information and the groups of related documents. Each takes the head of
// either kind of document: a withholding document handed to one is refused (aborted) by the
// version rule. Values are stored as given, trimmed; nothing is computed or checked.
#pragma once

#include <string_view>

namespace flnx::timbrado {

class TimbradoBase;

// Fecha "%zt_date" (exactly) stands for the current local time, recorded in the log as a
// following SetComprobanteFecha trace line so that a replay sets the same date. Also writes the
// seal placeholders and keeps Fecha as result value 16.
void SetComprobanteInfo_cfdi40(TimbradoBase& doc, std::string_view Serie, std::string_view Folio,
                               std::string_view Fecha, std::string_view FormaPago,
                               std::string_view CondicionesDePago, std::string_view SubTotal,
                               std::string_view Descuento, std::string_view Moneda,
                               std::string_view TipoCambio, std::string_view Total,
                               std::string_view TipoDeComprobante, std::string_view MetodoPago,
                               std::string_view LugarExpedicion, std::string_view Confirmacion,
                               std::string_view Exportacion);
void SetEmisorInfo_cfdi40(TimbradoBase& doc, std::string_view Rfc, std::string_view Nombre,
                          std::string_view RegimenFiscal, std::string_view FacAtrAdquirente);
void SetReceptorInfo_cfdi40(TimbradoBase& doc, std::string_view Rfc, std::string_view Nombre,
                            std::string_view ResidenciaFiscal, std::string_view NumRegIdTrib,
                            std::string_view UsoCFDI, std::string_view DomicilioFiscalReceptor,
                            std::string_view RegimenFiscalReceptor);
// At most one per document.
void SetInformacionGlobal_cfdi40(TimbradoBase& doc, std::string_view Periodicidad,
                                 std::string_view Meses, std::string_view Anio);
// A new group (it becomes the current one) with one CfdiRelacionado per non-empty UUID.
void AddCfdiRelacionados_cfdi40(TimbradoBase& doc, std::string_view TipoRelacion,
                                std::string_view UUID1, std::string_view UUID2,
                                std::string_view UUID3, std::string_view UUID4,
                                std::string_view UUID5, std::string_view UUID6,
                                std::string_view UUID7, std::string_view UUID8,
                                std::string_view UUID9, std::string_view UUID10);
// Adds to the current group.
void AddCfdiRelacionado_cfdi40(TimbradoBase& doc, std::string_view UUID);

}  // namespace flnx::timbrado
