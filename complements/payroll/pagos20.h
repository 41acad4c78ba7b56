// Pagos 2.0 (prefix pago20): the payments a CFDI 4.0 receipt records. SetPagos20 makes the single
// pago20:Pagos with its pago20:Totales; each Pagos20AddPago appends a payment and makes it current,
// each Pagos20AddPagoDoctoRelacionado adds a related document to the current payment (ahead of the
// payment's taxes) and makes it current. The tax builders add to the current related document or
// payment, making the tax group and its list on first use, withholdings ahead of transfers.
// Nothing is computed: totals and amounts are stored as given.
#pragma once

#include <string_view>

namespace flnx::timbrado {
class TimbradoBase;
}

namespace flnx::complements {

using timbrado::TimbradoBase;

void SetPagos20(TimbradoBase& doc, std::string_view TotalRetencionesIVA, std::string_view TotalRetencionesISR,
                std::string_view TotalRetencionesIEPS, std::string_view TotalTrasladosBaseIVA16,
                std::string_view TotalTrasladosImpuestoIVA16, std::string_view TotalTrasladosBaseIVA8,
                std::string_view TotalTrasladosImpuestoIVA8, std::string_view TotalTrasladosBaseIVA0,
                std::string_view TotalTrasladosImpuestoIVA0, std::string_view TotalTrasladosBaseIVAExento,
                std::string_view MontoTotalPagos);
void Pagos20AddPago(TimbradoBase& doc, std::string_view FechaPago, std::string_view FormaDePagoP,
                    std::string_view MonedaP, std::string_view TipoCambioP, std::string_view Monto,
                    std::string_view NumOperacion, std::string_view RfcEmisorCtaOrd,
                    std::string_view NomBancoOrdExt, std::string_view CtaOrdenante,
                    std::string_view RfcEmisorCtaBen, std::string_view CtaBeneficiario,
                    std::string_view TipoCadPago, std::string_view CertPago, std::string_view CadPago,
                    std::string_view SelloPago);
void Pagos20AddPagoDoctoRelacionado(TimbradoBase& doc, std::string_view IdDocumento, std::string_view Serie,
                                    std::string_view Folio, std::string_view MonedaDR,
                                    std::string_view EquivalenciaDR, std::string_view NumParcialidad,
                                    std::string_view ImpSaldoAnt, std::string_view ImpPagado,
                                    std::string_view ImpSaldoInsoluto, std::string_view ObjetoImpDR);

void Pagos20AddPagoDoctoRelacionadoRetencionDR(TimbradoBase& doc, std::string_view BaseDR,
                                               std::string_view ImpuestoDR, std::string_view TipoFactorDR,
                                               std::string_view TasaOCuotaDR, std::string_view ImporteDR);
void Pagos20AddPagoDoctoRelacionadoTrasladoDR(TimbradoBase& doc, std::string_view BaseDR,
                                              std::string_view ImpuestoDR, std::string_view TipoFactorDR,
                                              std::string_view TasaOCuotaDR, std::string_view ImporteDR);
void Pagos20AddPagoImpuestosPRetencionP(TimbradoBase& doc, std::string_view ImpuestoP, std::string_view ImporteP);
void Pagos20AddPagoImpuestosPTrasladoP(TimbradoBase& doc, std::string_view BaseP, std::string_view ImpuestoP,
                                       std::string_view TipoFactorP, std::string_view TasaOCuotaP,
                                       std::string_view ImporteP);

}  // namespace flnx::complements
