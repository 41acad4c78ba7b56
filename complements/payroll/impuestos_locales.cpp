/*
 * Defines Impuestos Locales as three builder tables run by Build. The root table refuses when an
 * implocal:ImpuestosLocales already exists and places the root under the live complemento. It
 * takes its prototype from a CfdiDocument field and copies only the two totals. The withheld-tax
 * and transferred-tax tables each refuse while no root exists, and both add under the first
 * implocal:ImpuestosLocales element. Only the withheld table has a list of siblings to stand
 * before, so withheld rows always end up ahead of transferred ones.
 */
#include "complements/payroll/impuestos_locales.h"

#include "document/builder_kit.h"

namespace flnx::complements {
namespace {

using namespace timbrado;
using namespace timbrado::kit;

// The root check allows only one such element, so the first one is the root.
constexpr auto kImpuestosLocales = First<"implocal:ImpuestosLocales">;

// This check is what allows one complement per document. A second SetImpuestosLocales10 call is
// refused and the first root's totals stay as they were.
constexpr Check kRootChecks[] = {RefuseIfExists(
    "implocal:ImpuestosLocales",
    "(SetImpuestosLocales10) Operacion descartada. Solo 1 complemento implocal:ImpuestosLocales es permitido")};
// The totals are copied as given; no sum of the added taxes is computed or compared with them.
constexpr Attr kRootAttrs[] = {FromArg("TotaldeTraslados", 0), FromArg("TotaldeRetenciones", 1)};
// The template's element still holds sample taxes; the root takes its attributes alone.
constexpr Builder kRoot{
    .name = "SetImpuestosLocales10",
    .checks = kRootChecks,
    .prototype = At<&CfdiDocument::ImpuestosLocales>,
    .parent = LiveComplemento,
    .declares = {"implocal", "/implocal", "/sitio_internet/cfd/implocal/implocal.xsd"},
    .attributes = kRootAttrs};

// Without a root the withheld tax has no parent, so it is refused, with a tip naming the call to
// make first.
constexpr Check kRetencionChecks[] = {RefuseIfMissing(
    "implocal:ImpuestosLocales",
    "(ImpLocal10AddRetencionesLocales) Operacion descartada. Nodo <implocal:ImpuestosLocales> no existe. Tip: antes llamar SetImpuestosLocales10")};
constexpr Attr kRetencionAttrs[] = {FromArg("ImpLocRetenido", 0), FromArg("TasadeRetencion", 1),
                                    FromArg("Importe", 2)};
// A new RetencionesLocales goes in ahead of the first TrasladosLocales. For example, the calls
// Traslado then Retencion produce the order Retencion, Traslado.
constexpr std::string_view kAfterRetenciones[] = {"implocal:TrasladosLocales"};
constexpr Builder kRetencion{
    .name = "ImpLocal10AddRetencionesLocales",
    .checks = kRetencionChecks,
    .prototype = Proto<CfdiPrototype::implocal_RetencionesLocales>,
    .parent = kImpuestosLocales,
    .attributes = kRetencionAttrs,
    .before = kAfterRetenciones};

constexpr Check kTrasladoChecks[] = {RefuseIfMissing(
    "implocal:ImpuestosLocales",
    "(ImpLocal10AddTrasladosLocales) Operacion descartada. Nodo <implocal:ImpuestosLocales> no existe. Tip: antes llamar SetImpuestosLocales10")};
constexpr Attr kTrasladoAttrs[] = {FromArg("ImpLocTrasladado", 0), FromArg("TasadeTraslado", 1),
                                   FromArg("Importe", 2)};
// This table has no before list; only the withheld rows move ahead of the transferred ones.
constexpr Builder kTraslado{
    .name = "ImpLocal10AddTrasladosLocales",
    .checks = kTrasladoChecks,
    .prototype = Proto<CfdiPrototype::implocal_TrasladosLocales>,
    .parent = kImpuestosLocales,
    .attributes = kTrasladoAttrs};

}  // namespace

void SetImpuestosLocales10(TimbradoBase& doc, std::string_view TotaldeTraslados,
                           std::string_view TotaldeRetenciones) {
  // Argument 0 is TotaldeTraslados and argument 1 is TotaldeRetenciones, as kRootAttrs reads them.
  Build(doc, kRoot, {TotaldeTraslados, TotaldeRetenciones});
}

void ImpLocal10AddRetencionesLocales(TimbradoBase& doc, std::string_view ImpLocRetenido,
                                     std::string_view TasadeRetencion, std::string_view Importe) {
  // The arguments are indexed 0 to 2, in the order kRetencionAttrs expects.
  Build(doc, kRetencion, {ImpLocRetenido, TasadeRetencion, Importe});
}

void ImpLocal10AddTrasladosLocales(TimbradoBase& doc, std::string_view ImpLocTrasladado,
                                   std::string_view TasadeTraslado, std::string_view Importe) {
  // The arguments are indexed 0 to 2, in the order kTrasladoAttrs expects.
  Build(doc, kTraslado, {ImpLocTrasladado, TasadeTraslado, Importe});
}

}  // namespace flnx::complements
