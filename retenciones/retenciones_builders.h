// The node builders of a Retenciones 2.0 document: the root's attributes, issuer, recipient,
// period, totals with their withheld taxes, and the related withholding documents. Each takes
// the handle of either kind of document: given a CFDI document it writes its trace line and
// refuses as a method of version Retenciones20.
#pragma once

#include <string_view>

namespace flnx::timbrado {
class TimbradoBase;
}

namespace flnx::retenciones {

using timbrado::TimbradoBase;

// FechaExp "%zt_date" stands for the current local time.
void SetRetencionesInfo_ret20(TimbradoBase& doc, std::string_view FolioInt, std::string_view FechaExp,
                              std::string_view LugarExpRetenc, std::string_view CveRetenc,
                              std::string_view DescRetenc);
void SetRetencionesEmisor_ret20(TimbradoBase& doc, std::string_view RfcE, std::string_view NomDenRazSocE,
                                std::string_view RegimenFiscalE);
// A national recipient (RfcR ... DomicilioFiscalR) or a foreign one (NumRegIdTribR,
// NomDenRazSocRExtranjero), never both; once only.
void SetRetencionesReceptor_ret20(TimbradoBase& doc, std::string_view NacionalidadR, std::string_view RfcR,
                                  std::string_view NomDenRazSocR, std::string_view CurpR,
                                  std::string_view DomicilioFiscalR, std::string_view NumRegIdTribR,
                                  std::string_view NomDenRazSocRExtranjero);
void SetRetencionesPeriodo_ret20(TimbradoBase& doc, std::string_view MesIni, std::string_view MesFin,
                                 std::string_view Ejercicio);
void SetRetencionesTotales_ret20(TimbradoBase& doc, std::string_view MontoTotOperacion,
                                 std::string_view MontoTotGrav, std::string_view MontoTotExent,
                                 std::string_view MontoTotRet, std::string_view UtilidadBimestral,
                                 std::string_view ISRCorrespondiente);
void AddRetencionesTotalesImpRetenidos_ret20(TimbradoBase& doc, std::string_view BaseRet,
                                             std::string_view ImpuestoRet, std::string_view MontoRet,
                                             std::string_view TipoPagoRet);
// Once only; placed before the Emisor.
void SetRetencionesCfdiRetenRelacionados_ret20(TimbradoBase& doc, std::string_view TipoRelacion,
                                               std::string_view UUID);

}  // namespace flnx::retenciones
