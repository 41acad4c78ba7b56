/*
 * Defines the withholding complement builders other than Plataformas Tecnologicas as constant
 * rows: a complement root plus any children. Each exported function passes its arguments, in
 * parameter order, to Build with its row. A row ties attributes to arguments by index: InOrder
 * numbers a list of names from a start index, FromArg names one index, and a child's AnyOf names
 * the run of indexes whose presence makes it. So a row's indexes, the Build argument list and the
 * function's parameters must change together. Refusal messages use the name given to
 * ComplementRoot, which is the function's own name.
 */
#include "retenciones/complementos.h"

#include "retenciones/complemento_rows.h"

namespace flnx::retenciones {
namespace {

using namespace timbrado::kit;
using rows::ComplementRoot;
using rows::InOrder;
using P = RetencionesPrototype;

// Attribute order here is argument order: PagProvEfecPorFiduc is argument 0 and
// DescrMontOtrosConceptDistr is argument 6, matching the seven Text parameters after doc.
constexpr std::string_view kArrendamientoNames[] = {
    "PagProvEfecPorFiduc", "RendimFideicom",        "DeduccCorresp",
    "MontTotRet",          "MontResFiscDistFibras", "MontOtrosConceptDistr",
    "DescrMontOtrosConceptDistr"};
constexpr auto kArrendamientoAttrs = InOrder(kArrendamientoNames, 0);
// Both paths follow the SAT's namespace base. The prefix declared on the document root is the part
// of the prototype's qualified name before the colon.
constexpr Builder kArrendamiento =
    ComplementRoot<"SetComplementoArrendamientoenfideicomiso10", P::arrendamientoenfideicomiso_Arrendamientoenfideicomiso>::Row(
        "/esquemas/retencionpago/1/arrendamientoenfideicomiso",
        "/esquemas/retencionpago/1/arrendamientoenfideicomiso/arrendamientoenfideicomiso.xsd", kArrendamientoAttrs);

// These names are for DividOUtil, not for the root: the Dividendos root gets no attributes of its
// own.
constexpr std::string_view kDividOUtilNames[] = {
    "CveTipDivOUtil",  "MontISRAcredRetMexico", "MontISRAcredRetExtranjero", "MontRetExtDivExt",
    "TipoSocDistrDiv", "MontISRAcredNal",       "MontDivAcumNal",            "MontDivAcumExt"};
constexpr auto kDividOUtilAttrs = InOrder(kDividOUtilNames, 0);
// ProporcionRem is argument 8, the ninth parameter, right after the DividOUtil arguments 0 to 7.
constexpr Attr kRemanenteAttrs[] = {FromArg("ProporcionRem", 8)};
// Each child is made only when some argument in its AnyOf run is non-empty as passed. DividOUtil
// looks at arguments 0 to 7 and Remanente at argument 8 alone, so a call with only ProporcionRem
// set gives a root holding just Remanente.
constexpr Child kDividendosChildren[] = {
    {.prototype = Proto<P::dividendos_DividOUtil>, .attributes = kDividOUtilAttrs, .when = AnyOf(0, 8)},
    {.prototype = Proto<P::dividendos_Remanente>, .attributes = kRemanenteAttrs, .when = AnyOf(8, 1)}};
// An empty attribute list comes first because Row's attributes parameter precedes its defaulted
// children parameter.
constexpr Builder kDividendos = ComplementRoot<"SetComplementoDividendos10", P::dividendos_Dividendos>::Row(
    "/esquemas/retencionpago/1/dividendos", "/esquemas/retencionpago/1/dividendos/dividendos.xsd", {},
    kDividendosChildren);

// Three attributes from arguments 0 to 2, all on the root; this complement has no children.
constexpr std::string_view kEnajenacionNames[] = {"ContratoIntermediacion", "Ganancia", "Perdida"};
constexpr auto kEnajenacionAttrs = InOrder(kEnajenacionNames, 0);
constexpr Builder kEnajenacion =
    ComplementRoot<"SetComplementoEnajenaciondeAcciones10", P::enajenaciondeacciones_EnajenaciondeAcciones>::Row(
        "/esquemas/retencionpago/1/enajenaciondeacciones",
        "/esquemas/retencionpago/1/enajenaciondeacciones/enajenaciondeacciones.xsd", kEnajenacionAttrs);

// The Fideicomiso arguments are laid out as IngresosOEntradas 0 to 2, Concepto 3, DeduccOSalidas 4
// to 6, ConceptoS 7, and RetEfectFideicomiso 8 and 9. Every start index below must keep to this
// map.
constexpr std::string_view kIngresosNames[] = {"MontTotEntradasPeriodo", "PartPropAcumDelFideicom", "PropDelMontTot"};
constexpr auto kIngresosAttrs = InOrder(kIngresosNames, 0);
constexpr Attr kIntegracIngresosAttrs[] = {FromArg("Concepto", 3)};
// PropDelMontTot is also named in kIngresosNames, but on another element and from another
// argument: 2 there, 6 here. The function tells the two apart as PropDelMontTotIngresos and
// PropDelMontTotEgresos.
constexpr std::string_view kDeduccNames[] = {"MontTotEgresPeriodo", "PartPropDelFideicom", "PropDelMontTot"};
constexpr auto kDeduccAttrs = InOrder(kDeduccNames, 4);
constexpr Attr kIntegracEgresosAttrs[] = {FromArg("ConceptoS", 7)};
constexpr std::string_view kRetEfectNames[] = {"MontRetRelPagFideic", "DescRetRelPagFideic"};
constexpr auto kRetEfectAttrs = InOrder(kRetEfectNames, 8);
// Made whatever the arguments hold, each integration inside its own group.
constexpr Child kFideicomisoChildren[] = {
    {.prototype = Proto<P::fideicomisonoempresarial_IngresosOEntradas>, .attributes = kIngresosAttrs},
    {.prototype = Proto<P::fideicomisonoempresarial_IntegracIngresos>, .parent = 0,
     .attributes = kIntegracIngresosAttrs},
    {.prototype = Proto<P::fideicomisonoempresarial_DeduccOSalidas>, .attributes = kDeduccAttrs},
    {.prototype = Proto<P::fideicomisonoempresarial_IntegracEgresos>, .parent = 2,
     .attributes = kIntegracEgresosAttrs},
    {.prototype = Proto<P::fideicomisonoempresarial_RetEfectFideicomiso>, .attributes = kRetEfectAttrs}};
// The .parent values 0 and 2 refer by index to entries of kFideicomisoChildren, IngresosOEntradas
// and DeduccOSalidas. Moving those entries would change where the integrations are placed.
constexpr Builder kFideicomiso =
    ComplementRoot<"SetComplementoFideicomisonoempresarial10", P::fideicomisonoempresarial_Fideicomisonoempresarial>::Row(
        "/esquemas/retencionpago/1/fideicomisonoempresarial",
        "/esquemas/retencionpago/1/fideicomisonoempresarial/fideicomisonoempresarial.xsd", {}, kFideicomisoChildren);

// Six attributes, arguments 0 to 5, on the root alone.
constexpr std::string_view kInteresesNames[] = {"SistFinanciero", "RetiroAORESRetInt", "OperFinancDerivad",
                                                "MontIntNominal", "MontIntReal",       "Perdida"};
constexpr auto kInteresesAttrs = InOrder(kInteresesNames, 0);
// A second call is refused because kChecks looks for the element this prototype names, not for the
// builder's name.
constexpr Builder kIntereses = ComplementRoot<"SetComplementoIntereses10", P::intereses_Intereses>::Row(
    "/esquemas/retencionpago/1/intereses", "/esquemas/retencionpago/1/intereses/intereses.xsd", kInteresesAttrs);

// Seven root attributes from arguments 0 to 6; NumContrato is last, as is its parameter.
constexpr std::string_view kHipotecariosNames[] = {
    "CreditoDeInstFinanc",        "SaldoInsoluto",          "PropDeducDelCredit", "MontTotIntNominalesDev",
    "MontTotIntNominalesDevYPag", "MontTotIntRealPagDeduc", "NumContrato"};
constexpr auto kHipotecariosAttrs = InOrder(kHipotecariosNames, 0);
constexpr Builder kHipotecarios =
    ComplementRoot<"SetComplementoIntereseshipotecarios10", P::intereseshipotecarios_Intereseshipotecarios>::Row(
        "/esquemas/retencionpago/1/intereseshipotecarios",
        "/esquemas/retencionpago/1/intereseshipotecarios/intereseshipotecarios.xsd", kHipotecariosAttrs);

// Two root attributes: MontGanAcum from argument 0, MontPerdDed from argument 1.
constexpr std::string_view kDerivadosNames[] = {"MontGanAcum", "MontPerdDed"};
constexpr auto kDerivadosAttrs = InOrder(kDerivadosNames, 0);
constexpr Builder kDerivados =
    ComplementRoot<"SetComplementoOperacionesconderivados10", P::operacionesconderivados_Operacionesconderivados>::Row(
        "/esquemas/retencionpago/1/operacionesconderivados",
        "/esquemas/retencionpago/1/operacionesconderivados/operacionesconderivados.xsd", kDerivadosAttrs);

// EsBenefEfectDelCobro, argument 0, is the root's only attribute; the children start at argument
// 1.
constexpr Attr kExtranjerosAttrs[] = {FromArg("EsBenefEfectDelCobro", 0)};
// ConceptoPago and DescripcionConcepto appear in both children, filled from different arguments: 2
// and 3 for NoBeneficiario, 7 and 8 for Beneficiario.
constexpr std::string_view kNoBeneficiarioNames[] = {"PaisDeResidParaEfecFisc", "ConceptoPago", "DescripcionConcepto"};
constexpr auto kNoBeneficiarioAttrs = InOrder(kNoBeneficiarioNames, 1);
constexpr std::string_view kBeneficiarioNames[] = {"RFC", "CURP", "NomDenRazSocB", "ConceptoPago",
                                                   "DescripcionConcepto"};
constexpr auto kBeneficiarioAttrs = InOrder(kBeneficiarioNames, 4);
// NoBeneficiario looks at arguments 1 to 3 and Beneficiario at 4 to 8. The two tests are
// independent of each other, and EsBenefEfectDelCobro plays no part in them.
constexpr Child kExtranjerosChildren[] = {
    {.prototype = Proto<P::pagosaextranjeros_NoBeneficiario>, .attributes = kNoBeneficiarioAttrs,
     .when = AnyOf(1, 3)},
    {.prototype = Proto<P::pagosaextranjeros_Beneficiario>, .attributes = kBeneficiarioAttrs, .when = AnyOf(4, 5)}};
constexpr Builder kExtranjeros =
    ComplementRoot<"SetComplementoPagosaextranjeros10", P::pagosaextranjeros_Pagosaextranjeros>::Row(
        "/esquemas/retencionpago/1/pagosaextranjeros", "/esquemas/retencionpago/1/pagosaextranjeros/pagosaextranjeros.xsd",
        kExtranjerosAttrs, kExtranjerosChildren);

// Version 1.1 keeps the nine attributes of 1.0, in the same order, and adds NumReferencia.
constexpr std::string_view kPlanesNames[] = {
    "SistemaFinanc",                "MontTotAportAnioInmAnterior",    "MontIntRealesDevengAniooInmAnt",
    "HuboRetirosAnioInmAntPer",     "MontTotRetiradoAnioInmAntPer",   "MontTotExentRetiradoAnioInmAnt",
    "MontTotExedenteAnioInmAnt",    "HuboRetirosAnioInmAnt",          "MontTotRetiradoAnioInmAnt",
    "NumReferencia"};
// One numbered list serves both versions: with InOrder starting at 0, attribute i reads argument i
// in either function.
constexpr auto kPlanes11Attrs = InOrder(kPlanesNames, 0);
// The first nine entries read arguments 0 to 8. No attribute of version 1.0 refers to index 9,
// which its function does not pass.
constexpr std::span<const Attr> kPlanes10Attrs = std::span(kPlanes11Attrs).first(9);
constexpr Builder kPlanes10 = ComplementRoot<"SetComplementoPlanesderetiro10", P::planesderetiro_Planesderetiro>::Row(
    "/esquemas/retencionpago/1/planesderetiro", "/esquemas/retencionpago/1/planesderetiro/planesderetiro.xsd",
    kPlanes10Attrs);

// Each AportacionesODepositos reads one triple: kAportacion1 reads arguments 10 to 12,
// kAportacion2 reads 13 to 15 and kAportacion3 reads 16 to 18, all after NumReferencia at 9.
constexpr std::string_view kAportacionNames[] = {"TipoAportacionODeposito", "MontAportODep", "RFCFiduciaria"};
constexpr auto kAportacion1 = InOrder(kAportacionNames, 10);
constexpr auto kAportacion2 = InOrder(kAportacionNames, 13);
constexpr auto kAportacion3 = InOrder(kAportacionNames, 16);
// These three entries share one prototype, and each is made when its own triple has a non-empty
// argument. Passing only the second triple, for instance, makes one AportacionesODepositos from
// arguments 13 to 15.
constexpr Child kPlanes11Children[] = {
    {.prototype = Proto<P::planesderetiro11_AportacionesODepositos>, .attributes = kAportacion1, .when = AnyOf(10, 3)},
    {.prototype = Proto<P::planesderetiro11_AportacionesODepositos>, .attributes = kAportacion2, .when = AnyOf(13, 3)},
    {.prototype = Proto<P::planesderetiro11_AportacionesODepositos>, .attributes = kAportacion3, .when = AnyOf(16, 3)}};
// The schema's file is planesderetiro11.xsd, the name the SAT publishes.
constexpr Builder kPlanes11 = ComplementRoot<"SetComplementoPlanesderetiro11", P::planesderetiro11_Planesderetiro>::Row(
    "/esquemas/retencionpago/1/planesderetiro11", "/esquemas/retencionpago/1/planesderetiro11/planesderetiro11.xsd",
    kPlanes11Attrs, kPlanes11Children);

// Four root attributes from arguments 0 to 3.
constexpr std::string_view kPremiosNames[] = {"EntidadFederativa", "MontTotPago", "MontTotPagoGrav",
                                              "MontTotPagoExent"};
constexpr auto kPremiosAttrs = InOrder(kPremiosNames, 0);
constexpr Builder kPremios = ComplementRoot<"SetComplementoPremios10", P::premios_Premios>::Row(
    "/esquemas/retencionpago/1/premios", "/esquemas/retencionpago/1/premios/premios.xsd", kPremiosAttrs);

// Three root attributes from arguments 0 to 2; no children.
constexpr std::string_view kSectorNames[] = {"IdFideicom", "NomFideicom", "DescripFideicom"};
constexpr auto kSectorAttrs = InOrder(kSectorNames, 0);
constexpr Builder kSector = ComplementRoot<"SetComplementoSectorFinanciero10", P::sectorfinanciero_SectorFinanciero>::Row(
    "/esquemas/retencionpago/1/sectorfinanciero", "/esquemas/retencionpago/1/sectorfinanciero/sectorfinanciero.xsd",
    kSectorAttrs);

}  // namespace

void SetComplementoArrendamientoenfideicomiso10(TimbradoBase& doc, Text PagProvEfecPorFiduc, Text RendimFideicom,
                                                Text DeduccCorresp, Text MontTotRet, Text MontResFiscDistFibras,
                                                Text MontOtrosConceptDistr, Text DescrMontOtrosConceptDistr) {
  // The braced list is indexed by the row's FromArg and AnyOf numbers, so its order must stay that
  // of kArrendamientoNames.
  Build(doc, kArrendamiento,
        {PagProvEfecPorFiduc, RendimFideicom, DeduccCorresp, MontTotRet, MontResFiscDistFibras, MontOtrosConceptDistr,
         DescrMontOtrosConceptDistr});
}

void SetComplementoDividendos10(TimbradoBase& doc, Text CveTipDivOUtil, Text MontISRAcredRetMexico,
                                Text MontISRAcredRetExtranjero, Text MontRetExtDivExt, Text TipoSocDistrDiv,
                                Text MontISRAcredNal, Text MontDivAcumNal, Text MontDivAcumExt, Text ProporcionRem) {
  // Nine arguments: 0 to 7 for DividOUtil, 8 for Remanente.
  Build(doc, kDividendos,
        {CveTipDivOUtil, MontISRAcredRetMexico, MontISRAcredRetExtranjero, MontRetExtDivExt, TipoSocDistrDiv,
         MontISRAcredNal, MontDivAcumNal, MontDivAcumExt, ProporcionRem});
}

void SetComplementoEnajenaciondeAcciones10(TimbradoBase& doc, Text ContratoIntermediacion, Text Ganancia,
                                           Text Perdida) {
  // Arguments 0 to 2, in the order of kEnajenacionNames.
  Build(doc, kEnajenacion, {ContratoIntermediacion, Ganancia, Perdida});
}

void SetComplementoFideicomisonoempresarial10(TimbradoBase& doc, Text MontTotEntradasPeriodo,
                                              Text PartPropAcumDelFideicom, Text PropDelMontTotIngresos,
                                              Text Concepto, Text MontTotEgresPeriodo, Text PartPropDelFideicom,
                                              Text PropDelMontTotEgresos, Text ConceptoS, Text MontRetRelPagFideic,
                                              Text DescRetRelPagFideic) {
  // Ten arguments in the index layout given above kIngresosNames; the two PropDelMontTot values go
  // to indexes 2 and 6.
  Build(doc, kFideicomiso,
        {MontTotEntradasPeriodo, PartPropAcumDelFideicom, PropDelMontTotIngresos, Concepto, MontTotEgresPeriodo,
         PartPropDelFideicom, PropDelMontTotEgresos, ConceptoS, MontRetRelPagFideic, DescRetRelPagFideic});
}

void SetComplementoIntereses10(TimbradoBase& doc, Text SistFinanciero, Text RetiroAORESRetInt, Text OperFinancDerivad,
                               Text MontIntNominal, Text MontIntReal, Text Perdida) {
  // Order follows kInteresesNames, with Perdida last at index 5.
  Build(doc, kIntereses, {SistFinanciero, RetiroAORESRetInt, OperFinancDerivad, MontIntNominal, MontIntReal, Perdida});
}

void SetComplementoIntereseshipotecarios10(TimbradoBase& doc, Text CreditoDeInstFinanc, Text SaldoInsoluto,
                                           Text PropDeducDelCredit, Text MontTotIntNominalesDev,
                                           Text MontTotIntNominalesDevYPag, Text MontTotIntRealPagDeduc,
                                           Text NumContrato) {
  // Order follows kHipotecariosNames.
  Build(doc, kHipotecarios,
        {CreditoDeInstFinanc, SaldoInsoluto, PropDeducDelCredit, MontTotIntNominalesDev, MontTotIntNominalesDevYPag,
         MontTotIntRealPagDeduc, NumContrato});
}

void SetComplementoOperacionesconderivados10(TimbradoBase& doc, Text MontGanAcum, Text MontPerdDed) {
  // Indexes 0 and 1 for the two root attributes.
  Build(doc, kDerivados, {MontGanAcum, MontPerdDed});
}

void SetComplementoPagosaextranjeros10(TimbradoBase& doc, Text EsBenefEfectDelCobro, Text PaisDeResidParaEfecFisc,
                                       Text ConceptoPagoNoBeneficiario, Text DescripcionConceptoNoBeneficiario,
                                       Text RFC, Text CURP, Text NomDenRazSocB, Text ConceptoPago,
                                       Text DescripcionConcepto) {
  // Argument 0 for the root, 1 to 3 for NoBeneficiario, 4 to 8 for Beneficiario.
  Build(doc, kExtranjeros,
        {EsBenefEfectDelCobro, PaisDeResidParaEfecFisc, ConceptoPagoNoBeneficiario, DescripcionConceptoNoBeneficiario,
         RFC, CURP, NomDenRazSocB, ConceptoPago, DescripcionConcepto});
}

void SetComplementoPlanesderetiro10(TimbradoBase& doc, Text SistemaFinanc, Text MontTotAportAnioInmAnterior,
                                    Text MontIntRealesDevengAniooInmAnt, Text HuboRetirosAnioInmAntPer,
                                    Text MontTotRetiradoAnioInmAntPer, Text MontTotExentRetiradoAnioInmAnt,
                                    Text MontTotExedenteAnioInmAnt, Text HuboRetirosAnioInmAnt,
                                    Text MontTotRetiradoAnioInmAnt) {
  // Nine arguments, indexes 0 to 8, the ones kPlanes10Attrs reads.
  Build(doc, kPlanes10,
        {SistemaFinanc, MontTotAportAnioInmAnterior, MontIntRealesDevengAniooInmAnt, HuboRetirosAnioInmAntPer,
         MontTotRetiradoAnioInmAntPer, MontTotExentRetiradoAnioInmAnt, MontTotExedenteAnioInmAnt,
         HuboRetirosAnioInmAnt, MontTotRetiradoAnioInmAnt});
}

void SetComplementoPlanesderetiro11(TimbradoBase& doc, Text SistemaFinanc, Text MontTotAportAnioInmAnterior,
                                    Text MontIntRealesDevengAniooInmAnt, Text HuboRetirosAnioInmAntPer,
                                    Text MontTotRetiradoAnioInmAntPer, Text MontTotExentRetiradoAnioInmAnt,
                                    Text MontTotExedenteAnioInmAnt, Text HuboRetirosAnioInmAnt,
                                    Text MontTotRetiradoAnioInmAnt, Text NumReferencia,
                                    Text TipoAportacionODeposito1, Text MontAportODep1, Text RFCFiduciaria1,
                                    Text TipoAportacionODeposito2, Text MontAportODep2, Text RFCFiduciaria2,
                                    Text TipoAportacionODeposito3, Text MontAportODep3, Text RFCFiduciaria3) {
  // Nineteen arguments: 0 to 8 as in version 1.0, NumReferencia at 9, then the three triples at
  // 10, 13 and 16.
  Build(doc, kPlanes11,
        {SistemaFinanc, MontTotAportAnioInmAnterior, MontIntRealesDevengAniooInmAnt, HuboRetirosAnioInmAntPer,
         MontTotRetiradoAnioInmAntPer, MontTotExentRetiradoAnioInmAnt, MontTotExedenteAnioInmAnt,
         HuboRetirosAnioInmAnt, MontTotRetiradoAnioInmAnt, NumReferencia, TipoAportacionODeposito1, MontAportODep1,
         RFCFiduciaria1, TipoAportacionODeposito2, MontAportODep2, RFCFiduciaria2, TipoAportacionODeposito3,
         MontAportODep3, RFCFiduciaria3});
}

void SetComplementoPremios10(TimbradoBase& doc, Text EntidadFederativa, Text MontTotPago, Text MontTotPagoGrav,
                             Text MontTotPagoExent) {
  // Order follows kPremiosNames.
  Build(doc, kPremios, {EntidadFederativa, MontTotPago, MontTotPagoGrav, MontTotPagoExent});
}

void SetComplementoSectorFinanciero10(TimbradoBase& doc, Text IdFideicom, Text NomFideicom, Text DescripFideicom) {
  // Order follows kSectorNames.
  Build(doc, kSector, {IdFideicom, NomFideicom, DescripFideicom});
}

}  // namespace flnx::retenciones
