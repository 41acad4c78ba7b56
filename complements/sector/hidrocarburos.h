// The hydrocarbons complements. Gastos Hidrocarburos 1.0 (prefix "gceh"): a root with an optional
// first expense; expenses with their related documents, activities (> sub-activities > tasks) and
// cost centres (> reservoirs > wells). Each level below the root is added to the element of its
// parent level added last; a new expense forgets the lower levels of the previous one, a new
// activity its sub-activity, a new cost centre its reservoir. Ingresos Hidrocarburos 1.0 (prefix
// "ieeh"): a root with an optional first related document, and more related documents.
#pragma once

#include <string_view>

namespace flnx::timbrado {
class TimbradoBase;
}

namespace flnx::complements {

// The expense is made when one of its three values is given, its related document when one of
// the fifteen is given; without either the log gets an "Info" line. Related-document values
// without expense values are refused after the root was added, which stays.
void SetGastosHidrocarburos10(
    timbrado::TimbradoBase& doc, std::string_view NumeroContrato, std::string_view AreaContractual,
    std::string_view TipoErogacion, std::string_view MontocuErogacion, std::string_view Porcentaje,
    std::string_view OrigenErogacion, std::string_view FolioFiscalVinculado,
    std::string_view RFCProveedor, std::string_view MontoTotalIVA,
    std::string_view MontoRetencionISR, std::string_view MontoRetencionIVA,
    std::string_view MontoRetencionOtrosImpuestos, std::string_view NumeroPedimentoVinculado,
    std::string_view ClavePedimentoVinculado, std::string_view ClavePagoPedimentoVinculado,
    std::string_view MontoIVAPedimento, std::string_view OtrosImpuestosPagadosPedimento,
    std::string_view FechaFolioFiscalVinculado, std::string_view Mes,
    std::string_view MontoTotalErogaciones);
// Always makes the expense; its related document when one of the fifteen values is given.
void gceh10AddErogacion(
    timbrado::TimbradoBase& doc, std::string_view TipoErogacion, std::string_view MontocuErogacion,
    std::string_view Porcentaje, std::string_view OrigenErogacion,
    std::string_view FolioFiscalVinculado, std::string_view RFCProveedor,
    std::string_view MontoTotalIVA, std::string_view MontoRetencionISR,
    std::string_view MontoRetencionIVA, std::string_view MontoRetencionOtrosImpuestos,
    std::string_view NumeroPedimentoVinculado, std::string_view ClavePedimentoVinculado,
    std::string_view ClavePagoPedimentoVinculado, std::string_view MontoIVAPedimento,
    std::string_view OtrosImpuestosPagadosPedimento, std::string_view FechaFolioFiscalVinculado,
    std::string_view Mes, std::string_view MontoTotalErogaciones);
void gceh10AddDocumentoRelacionado(
    timbrado::TimbradoBase& doc, std::string_view OrigenErogacion,
    std::string_view FolioFiscalVinculado, std::string_view RFCProveedor,
    std::string_view MontoTotalIVA, std::string_view MontoRetencionISR,
    std::string_view MontoRetencionIVA, std::string_view MontoRetencionOtrosImpuestos,
    std::string_view NumeroPedimentoVinculado, std::string_view ClavePedimentoVinculado,
    std::string_view ClavePagoPedimentoVinculado, std::string_view MontoIVAPedimento,
    std::string_view OtrosImpuestosPagadosPedimento, std::string_view FechaFolioFiscalVinculado,
    std::string_view Mes, std::string_view MontoTotalErogaciones);
void gceh10AddActividades(timbrado::TimbradoBase& doc, std::string_view ActividadRelacionada);
void gceh10AddSubActividades(timbrado::TimbradoBase& doc, std::string_view SubActividadRelacionada);
void gceh10AddTareas(timbrado::TimbradoBase& doc, std::string_view TareaRelacionada);
void gceh10AddCentroCostos(timbrado::TimbradoBase& doc, std::string_view Campo);
void gceh10AddYacimientos(timbrado::TimbradoBase& doc, std::string_view Yacimiento);
void gceh10AddPozos(timbrado::TimbradoBase& doc, std::string_view Pozo);

void SetIngresosHidrocarburos10(timbrado::TimbradoBase& doc, std::string_view NumeroContrato,
                                std::string_view ContraprestacionPagadaOperador,
                                std::string_view Porcentaje, std::string_view FolioFiscalVinculado,
                                std::string_view FechaFolioFiscalVinculado, std::string_view Mes);
void ieeh10AddDocumentoRelacionado(timbrado::TimbradoBase& doc,
                                   std::string_view FolioFiscalVinculado,
                                   std::string_view FechaFolioFiscalVinculado,
                                   std::string_view Mes);

}  // namespace flnx::complements
