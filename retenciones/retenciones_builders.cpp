/*
 * Declares, as constant tables, how each Retenciones 2.0 builder writes its node, and gives one
 * function per builder that packs its arguments in order and passes them with its table to Build.
 * Each attribute row pairs an attribute name with the index of the argument it reads, so each
 * brace list below must keep the order those indexes expect. Checks refuse calls on missing or
 * already present nodes. The four builders with a prototype make exactly the elements that
 * kDetached in retenciones_document.cpp removes from a new document. The Receptor's hook picks its
 * national or foreign child.
 */
#include "retenciones/retenciones_builders.h"

#include "document/builder_kit.h"
#include "retenciones/retenciones_document.h"

namespace flnx::retenciones {
namespace {

using namespace timbrado::kit;
using timbrado::kKindRetenciones;
using P = RetencionesPrototype;

// Sello, NoCertificado and Certificado get fixed text whatever the call passes; the other five
// read arguments 0 to 4, the order SetRetencionesInfo_ret20 sends them.
constexpr Attr kInfoAttrs[] = {
    FromArg("FolioInt", 0),       Fixed("Sello", "."),
    Fixed("NoCertificado", "12345678901234567890"), Fixed("Certificado", "."),
    FromArg("FechaExp", 1),       FromArg("LugarExpRetenc", 2),
    FromArg("CveRetenc", 3),      FromArg("DescRetenc", 4)};
// dateArg 1 is FechaExp, the argument the header lets carry "%zt_date".
constexpr Builder kInfo{
    .name = "SetRetencionesInfo_ret20",
    .kind = kKindRetenciones,
    .version = Only("2.0", "(SetRetencionesInfo_ret20) Operacion descartada. Metodo valido unicamente para version Retenciones20"),
    .dateArg = 1,
    .parent = Root,
    .attributes = kInfoAttrs};

constexpr Attr kEmisorAttrs[] = {FromArg("RfcE", 0), FromArg("NomDenRazSocE", 1),
                                 FromArg("RegimenFiscalE", 2)};
// Emisor stays in a new document's tree because it is not among the detached parts, so this
// builder targets the first one found and has no existence check.
constexpr Builder kEmisor{
    .name = "SetRetencionesEmisor",
    .operation = "SetRetencionesEmisor_ret20",
    .kind = kKindRetenciones,
    .version = Only("2.0", "(SetRetencionesEmisor_ret20) Operacion descartada. Metodo valido unicamente para version Retenciones20"),
    .parent = First<"retenciones:Emisor">,
    .attributes = kEmisorAttrs};

// The months and the year are written as the caller gives them; nothing here checks their range.
constexpr Attr kPeriodoAttrs[] = {FromArg("MesIni", 0), FromArg("MesFin", 1), FromArg("Ejercicio", 2)};
constexpr Builder kPeriodo{
    .name = "SetRetencionesPeriodo_ret20",
    .kind = kKindRetenciones,
    .version = Only("2.0", "(SetRetencionesPeriodo_ret20) Operacion descartada. Metodo valido unicamente para version Retenciones20"),
    .parent = First<"retenciones:Periodo">,
    .attributes = kPeriodoAttrs};

constexpr Attr kTotalesAttrs[] = {
    FromArg("MontoTotOperacion", 0), FromArg("MontoTotGrav", 1),      FromArg("MontoTotExent", 2),
    FromArg("MontoTotRet", 3),       FromArg("UtilidadBimestral", 4), FromArg("ISRCorrespondiente", 5)};
// AddRetencionesTotalesImpRetenidos_ret20 depends on this element being present.
constexpr Builder kTotales{
    .name = "SetRetencionesTotales_ret20",
    .kind = kKindRetenciones,
    .version = Only("2.0", "(SetRetencionesTotales_ret20) Operacion descartada. Metodo valido unicamente para version Retenciones20"),
    .parent = First<"retenciones:Totales">,
    .attributes = kTotalesAttrs};

// This guards the parent lookup below: without a Totales there is nowhere to add the withheld tax.
constexpr Check kImpRetenidosChecks[] = {RefuseIfMissing(
    "retenciones:Totales",
    "(AddRetencionesTotalesImpRetenidos_ret20) Operacion descartada. No se encontro nodo <retenciones:Totales>")};
constexpr Attr kImpRetenidosAttrs[] = {FromArg("BaseRet", 0), FromArg("ImpuestoRet", 1),
                                       FromArg("MontoRet", 2), FromArg("TipoPagoRet", 3)};
// Unlike the other prototype builders it has no RefuseIfExists check, so repeated calls are not
// refused here; each one targets the first Totales.
constexpr Builder kImpRetenidos{
    .name = "AddRetencionesTotalesImpRetenidos_ret20",
    .kind = kKindRetenciones,
    .version = Only("2.0", "(AddRetencionesTotalesImpRetenidos_ret20) Operacion descartada. Metodo valido unicamente para version Retenciones20"),
    .checks = kImpRetenidosChecks,
    .prototype = Proto<P::ImpRetenidos>,
    .parent = First<"retenciones:Totales">,
    .attributes = kImpRetenidosAttrs};

// Refuses a second call, a tree without its root, or a tree without the Emisor that the new
// element is placed in front of.
constexpr Check kRelacionadosChecks[] = {
    RefuseIfExists("retenciones:CfdiRetenRelacionados",
                   "(SetRetencionesCfdiRetenRelacionados_ret20) Operacion descartada. Llamada previa a metodo SetRetencionesCfdiRetenRelacionados"),
    RefuseIfMissing("retenciones:Retenciones",
                    "(SetRetencionesCfdiRetenRelacionados_ret20) Operacion descartada. Error al generar el arbol"),
    RefuseIfMissing("retenciones:Emisor",
                    "(SetRetencionesCfdiRetenRelacionados_ret20) Operacion descartada. Error al generar el arbol")};
constexpr Attr kRelacionadosAttrs[] = {FromArg("TipoRelacion", 0), FromArg("UUID", 1)};
// The sibling the new element goes ahead of, so CfdiRetenRelacionados ends up before the Emisor
// under the root.
constexpr std::string_view kBeforeEmisor[] = {"retenciones:Emisor"};
constexpr Builder kRelacionados{
    .name = "SetRetencionesCfdiRetenRelacionados_ret20",
    .kind = kKindRetenciones,
    .version = Only("2.0", "(SetRetencionesCfdiRetenRelacionados_ret20) Operacion descartada. Metodo valido unicamente para version Retenciones20"),
    .checks = kRelacionadosChecks,
    .prototype = Proto<P::CfdiRetenRelacionados>,
    .parent = Root,
    .attributes = kRelacionadosAttrs,
    .before = kBeforeEmisor};

// The recipient's two forms, appended to the Receptor by the Receptor's hook.
constexpr Attr kNacionalAttrs[] = {FromArg("RfcR", 1), FromArg("NomDenRazSocR", 2), FromArg("CurpR", 3),
                                   FromArg("DomicilioFiscalR", 4)};
// It has no name and no version gate. In this file it is reached only through ReceptorHook, after
// kReceptor has passed its own gate and checks.
constexpr Builder kNacional{.kind = kKindRetenciones,
                            .prototype = Proto<P::Nacional>,
                            .parent = First<"retenciones:Receptor">,
                            .attributes = kNacionalAttrs};
// The foreign form writes the same NomDenRazSocR attribute, but reads it from argument 6,
// NomDenRazSocRExtranjero, not from argument 2.
constexpr Attr kExtranjeroAttrs[] = {FromArg("NumRegIdTribR", 5), FromArg("NomDenRazSocR", 6)};
constexpr Builder kExtranjero{.kind = kKindRetenciones,
                              .prototype = Proto<P::Extranjero>,
                              .parent = First<"retenciones:Receptor">,
                              .attributes = kExtranjeroAttrs};
// These are the two argument groups AnyGiven tests in ReceptorHook; a call that gives values from
// both groups is refused.
constexpr Given kNationalValues = AnyOf(1, 4);
constexpr Given kForeignValues = AnyOf(5, 2);

// The nationality is set before the refusal of a recipient given both ways, and stays.
void ReceptorHook(TimbradoBase& doc, const Builder& row, Args args) {
  Apply(doc, row, args);
  // Computed once and used twice: for the both-ways test and to pick the child.
  const bool foreign = AnyGiven(args, kForeignValues);
  if (foreign && AnyGiven(args, kNationalValues)) {
    // Returning here skips the second Apply, so no Nacional or Extranjero child is added.
    return Refuse(doc, "(SetRetencionesReceptor_ret20) Operacion descartada. El Receptor solo puede ser Nacional o Extranjero, no ambos");
  }
  // When no foreign value is given, foreign is false and kNacional is applied, even if no national
  // value was given either.
  Apply(doc, foreign ? kExtranjero : kNacional, args);
}

// Both checks share this text, so a second call is refused the same way whichever child the first
// call added.
constexpr std::string_view kReceptorRepeated =
    "(SetRetencionesReceptor_ret20) Operacion descartada. Llamada previa a metodo SetRetencionesReceptor";
constexpr Check kReceptorChecks[] = {RefuseIfExists("retenciones:Nacional", kReceptorRepeated),
                                     RefuseIfExists("retenciones:Extranjero", kReceptorRepeated)};
// The table writes only the nationality; the hook adds the child that carries the remaining
// arguments.
constexpr Attr kReceptorAttrs[] = {FromArg("NacionalidadR", 0)};
// ReceptorHook receives this row and applies it itself before choosing the child.
constexpr Builder kReceptor{
    .name = "SetRetencionesReceptor",
    .operation = "SetRetencionesReceptor_ret20",
    .kind = kKindRetenciones,
    .version = Only("2.0", "(SetRetencionesReceptor_ret20) Operacion descartada. Metodo valido unicamente para version Retenciones20"),
    .checks = kReceptorChecks,
    .parent = First<"retenciones:Receptor">,
    .attributes = kReceptorAttrs,
    .hook = ReceptorHook};

}  // namespace

void SetRetencionesInfo_ret20(TimbradoBase& doc, std::string_view FolioInt, std::string_view FechaExp,
                              std::string_view LugarExpRetenc, std::string_view CveRetenc,
                              std::string_view DescRetenc) {
  // The order matches kInfoAttrs, with FechaExp at index 1, which is also the dateArg.
  Build(doc, kInfo, {FolioInt, FechaExp, LugarExpRetenc, CveRetenc, DescRetenc});
}

void SetRetencionesEmisor_ret20(TimbradoBase& doc, std::string_view RfcE, std::string_view NomDenRazSocE,
                                std::string_view RegimenFiscalE) {
  Build(doc, kEmisor, {RfcE, NomDenRazSocE, RegimenFiscalE});
}

void SetRetencionesReceptor_ret20(TimbradoBase& doc, std::string_view NacionalidadR, std::string_view RfcR,
                                  std::string_view NomDenRazSocR, std::string_view CurpR,
                                  std::string_view DomicilioFiscalR, std::string_view NumRegIdTribR,
                                  std::string_view NomDenRazSocRExtranjero) {
  // These are seven values at indexes 0 to 6. NomDenRazSocRExtranjero must stay last because
  // kExtranjeroAttrs reads it as argument 6.
  Build(doc, kReceptor,
        {NacionalidadR, RfcR, NomDenRazSocR, CurpR, DomicilioFiscalR, NumRegIdTribR,
         NomDenRazSocRExtranjero});
}

void SetRetencionesPeriodo_ret20(TimbradoBase& doc, std::string_view MesIni, std::string_view MesFin,
                                 std::string_view Ejercicio) {
  Build(doc, kPeriodo, {MesIni, MesFin, Ejercicio});
}

void SetRetencionesTotales_ret20(TimbradoBase& doc, std::string_view MontoTotOperacion,
                                 std::string_view MontoTotGrav, std::string_view MontoTotExent,
                                 std::string_view MontoTotRet, std::string_view UtilidadBimestral,
                                 std::string_view ISRCorrespondiente) {
  Build(doc, kTotales,
        {MontoTotOperacion, MontoTotGrav, MontoTotExent, MontoTotRet, UtilidadBimestral,
         ISRCorrespondiente});
}

void AddRetencionesTotalesImpRetenidos_ret20(TimbradoBase& doc, std::string_view BaseRet,
                                             std::string_view ImpuestoRet, std::string_view MontoRet,
                                             std::string_view TipoPagoRet) {
  // The order matches kImpRetenidosAttrs; a call without a Totales in the tree is refused before
  // anything is added.
  Build(doc, kImpRetenidos, {BaseRet, ImpuestoRet, MontoRet, TipoPagoRet});
}

void SetRetencionesCfdiRetenRelacionados_ret20(TimbradoBase& doc, std::string_view TipoRelacion,
                                               std::string_view UUID) {
  // TipoRelacion goes to index 0 and UUID to index 1, as kRelacionadosAttrs reads them.
  Build(doc, kRelacionados, {TipoRelacion, UUID});
}

}  // namespace flnx::retenciones
