// The complements of a Retenciones 2.0 document. Each Set builder adds the root of one complement
// under retenciones:Complemento (made on first need), once per document, with the children its
// arguments fill; the complement's prefix is declared on the document root. The Plataformas
// Tecnologicas service details are added one per call under that complement's root.
//
// Every argument becomes, trimmed, one attribute (an empty one leaves it out); an optional child
// is made when one of its arguments is not empty as passed (blanks count). Given a CFDI document
// a builder writes its trace line and refuses as a method of version Retenciones20.
#pragma once

#include <string_view>

namespace flnx::timbrado {
class TimbradoBase;
}

namespace flnx::retenciones {

using timbrado::TimbradoBase;
using Text = std::string_view;

void SetComplementoArrendamientoenfideicomiso10(TimbradoBase& doc, Text PagProvEfecPorFiduc, Text RendimFideicom,
                                                Text DeduccCorresp, Text MontTotRet, Text MontResFiscDistFibras,
                                                Text MontOtrosConceptDistr, Text DescrMontOtrosConceptDistr);
// DividOUtil from the first eight arguments, Remanente from the ninth.
void SetComplementoDividendos10(TimbradoBase& doc, Text CveTipDivOUtil, Text MontISRAcredRetMexico,
                                Text MontISRAcredRetExtranjero, Text MontRetExtDivExt, Text TipoSocDistrDiv,
                                Text MontISRAcredNal, Text MontDivAcumNal, Text MontDivAcumExt, Text ProporcionRem);
void SetComplementoEnajenaciondeAcciones10(TimbradoBase& doc, Text ContratoIntermediacion, Text Ganancia,
                                           Text Perdida);
// The five children are always made.
void SetComplementoFideicomisonoempresarial10(TimbradoBase& doc, Text MontTotEntradasPeriodo,
                                              Text PartPropAcumDelFideicom, Text PropDelMontTotIngresos,
                                              Text Concepto, Text MontTotEgresPeriodo, Text PartPropDelFideicom,
                                              Text PropDelMontTotEgresos, Text ConceptoS, Text MontRetRelPagFideic,
                                              Text DescRetRelPagFideic);
void SetComplementoIntereses10(TimbradoBase& doc, Text SistFinanciero, Text RetiroAORESRetInt, Text OperFinancDerivad,
                               Text MontIntNominal, Text MontIntReal, Text Perdida);
void SetComplementoIntereseshipotecarios10(TimbradoBase& doc, Text CreditoDeInstFinanc, Text SaldoInsoluto,
                                           Text PropDeducDelCredit, Text MontTotIntNominalesDev,
                                           Text MontTotIntNominalesDevYPag, Text MontTotIntRealPagDeduc,
                                           Text NumContrato);
void SetComplementoOperacionesconderivados10(TimbradoBase& doc, Text MontGanAcum, Text MontPerdDed);
// NoBeneficiario from arguments 2 to 4, Beneficiario from 5 to 9; both may be made.
void SetComplementoPagosaextranjeros10(TimbradoBase& doc, Text EsBenefEfectDelCobro, Text PaisDeResidParaEfecFisc,
                                       Text ConceptoPagoNoBeneficiario, Text DescripcionConceptoNoBeneficiario,
                                       Text RFC, Text CURP, Text NomDenRazSocB, Text ConceptoPago,
                                       Text DescripcionConcepto);
void SetComplementoPlanesderetiro10(TimbradoBase& doc, Text SistemaFinanc, Text MontTotAportAnioInmAnterior,
                                    Text MontIntRealesDevengAniooInmAnt, Text HuboRetirosAnioInmAntPer,
                                    Text MontTotRetiradoAnioInmAntPer, Text MontTotExentRetiradoAnioInmAnt,
                                    Text MontTotExedenteAnioInmAnt, Text HuboRetirosAnioInmAnt,
                                    Text MontTotRetiradoAnioInmAnt);
// Up to three AportacionesODepositos, one per triple given, in triple order.
void SetComplementoPlanesderetiro11(TimbradoBase& doc, Text SistemaFinanc, Text MontTotAportAnioInmAnterior,
                                    Text MontIntRealesDevengAniooInmAnt, Text HuboRetirosAnioInmAntPer,
                                    Text MontTotRetiradoAnioInmAntPer, Text MontTotExentRetiradoAnioInmAnt,
                                    Text MontTotExedenteAnioInmAnt, Text HuboRetirosAnioInmAnt,
                                    Text MontTotRetiradoAnioInmAnt, Text NumReferencia,
                                    Text TipoAportacionODeposito1, Text MontAportODep1, Text RFCFiduciaria1,
                                    Text TipoAportacionODeposito2, Text MontAportODep2, Text RFCFiduciaria2,
                                    Text TipoAportacionODeposito3, Text MontAportODep3, Text RFCFiduciaria3);
// The root alone: its Servicios container comes with the first service detail.
void SetComplementoPlataformasTecnologicas10(TimbradoBase& doc, Text Periodicidad, Text NumServ, Text MonTotServSIVA,
                                             Text TotalIVATrasladado, Text TotalIVARetenido, Text TotalISRRetenido,
                                             Text DifIVAEntregadoPrestServ, Text MonTotalporUsoPlataforma,
                                             Text MonTotalContribucionGubernamental);
// One service detail, appended to the complement's Servicios (made by the first call); each of
// its three children is made when one of its arguments is given. Exported under the shorter name
// AddComplementoPlataformasTecnologicas10DetallesDelServicio; this name is the one it traces.
void AddComplementoServiciosPlataformasTecnologicas10ServiciosDetallesDelServicio(
    TimbradoBase& doc, Text FormaPagoServ, Text TipoDeServ, Text SubTipServ, Text RFCTerceroAutorizado, Text FechaServ,
    Text PrecioServSinIVA, Text Base, Text Impuesto, Text TipoFactor, Text TasaCuota, Text Importe, Text ImpContrib,
    Text EntidadDondePagaLaContribucion, Text BaseComision, Text Porcentaje, Text ImporteComision);
void SetComplementoPremios10(TimbradoBase& doc, Text EntidadFederativa, Text MontTotPago, Text MontTotPagoGrav,
                             Text MontTotPagoExent);
void SetComplementoSectorFinanciero10(TimbradoBase& doc, Text IdFideicom, Text NomFideicom, Text DescripFideicom);

}  // namespace flnx::retenciones
