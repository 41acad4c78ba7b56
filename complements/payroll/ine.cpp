/*
 * Defines the INE complement as three builder tables run by Build. These tables share the cursor
 * CurrentIneEntidad. The root's hook sets the cursor only when the root's first Entidad was made.
 * INE11AddEntidad sets it through its cursor field to each Entidad it adds.
 * INE11AddEntidadContabilidad adds under whatever the cursor holds. So SetINE11 must come first,
 * and accounting keys go to the most recently made entity.
 */
#include "complements/payroll/ine.h"

#include "document/builder_kit.h"
#include "foundation/dom_helpers.h"

namespace flnx::complements {
namespace {

using namespace timbrado;
using namespace timbrado::kit;

constexpr auto kEntidad = Proto<CfdiPrototype::ine_Entidad>;
constexpr auto kContabilidad = Proto<CfdiPrototype::ine_Contabilidad>;
constexpr auto kCurrentEntidad = At<&CfdiDocument::CurrentIneEntidad>;

// The root's Entidad becomes current only when it was made; otherwise the cursor stays as it was.
void MakeRootAndEntidad(TimbradoBase& doc, const Builder& row, Args args) {
  // Apply builds the root together with any child rows that are due. The search then looks only at
  // the root's direct children for an Entidad.
  xml::Node ine = Apply(doc, row, args);
  // When ClaveEntidad was empty, no Entidad exists, and the cursor keeps its earlier value.
  if (xml::Node entidad = FindChildByName(ine, "ine:Entidad"))
    static_cast<CfdiDocument&>(doc).CurrentIneEntidad = entidad;
}

// Only one root is allowed per document; a second SetINE11 is refused before anything is built.
constexpr Check kRootChecks[] = {
    RefuseIfExists("ine:INE", "(SetINE11) Operacion descartada. Solo 1 complemento ine:INE es permitido")};
constexpr Attr kRootAttrs[] = {FromArg("TipoProceso", 0), FromArg("TipoComite", 1),
                               FromArg("IdContabilidad", 2)};
// The first Entidad reads arguments 3 and 4. AnyOf(3, 1) tests ClaveEntidad alone, so an Ambito
// given without a ClaveEntidad is dropped.
constexpr Attr kFirstEntidadAttrs[] = {FromArg("ClaveEntidad", 3), FromArg("Ambito", 4)};
constexpr Attr kFirstContabilidadAttrs[] = {FromArg("IdContabilidad", 5)};
// Without a parent the Entidad goes under the root. The Contabilidad names child row 0, the
// Entidad, and is made only when argument 5 is given.
constexpr Child kRootChildren[] = {
    {.prototype = kEntidad, .attributes = kFirstEntidadAttrs, .when = AnyOf(3, 1)},
    {.prototype = kContabilidad, .parent = 0, .attributes = kFirstContabilidadAttrs, .when = AnyOf(5, 1)}};
constexpr Builder kRoot{
    .name = "SetINE11",
    .checks = kRootChecks,
    .prototype = Proto<CfdiPrototype::ine_INE>,
    .parent = LiveComplemento,
    .declares = {"ine", "/ine", "/sitio_internet/cfd/ine/ine11.xsd"},
    .attributes = kRootAttrs,
    .children = kRootChildren,
    .hook = MakeRootAndEntidad};

// These refusal texts have no parentheses around the operation name, unlike the root's text.
constexpr Check kEntidadChecks[] = {
    RefuseIfMissing("ine:INE", "INE11AddEntidad descartado; no se ha llamado al metodo SetINE11")};
// AnyOf(2, 1) ties the Contabilidad to IdContabilidad alone. The Entidad itself has no condition
// and is always made.
constexpr Attr kEntidadAttrs[] = {FromArg("ClaveEntidad", 0), FromArg("Ambito", 1)};
constexpr Attr kEntidadContabilidadAttrs[] = {FromArg("IdContabilidad", 2)};
constexpr Child kEntidadChildren[] = {
    {.prototype = kContabilidad, .attributes = kEntidadContabilidadAttrs, .when = AnyOf(2, 1)}};
// The Entidad goes under the single root. Its cursor field makes the new Entidad current, so later
// accounting keys land under it.
constexpr Builder kAddEntidad{
    .name = "INE11AddEntidad",
    .checks = kEntidadChecks,
    .prototype = kEntidad,
    .parent = First<"ine:INE">,
    .attributes = kEntidadAttrs,
    .children = kEntidadChildren,
    .cursor = Ref<&CfdiDocument::CurrentIneEntidad>};

// Both checks must pass: a root must exist, and some Entidad must have been made since.
constexpr Check kContabilidadChecks[] = {
    RefuseIfMissing("ine:INE", "INE11AddEntidadContabilidad descartado; no se ha llamado al metodo SetINE11"),
    RefuseIfUnset(kCurrentEntidad,
                  "INE11AddEntidadContabilidad descartado; no se ha agregado una Entidad usando INE11AddEntidad o SetINE11")};
constexpr Attr kContabilidadAttrs[] = {FromArg("IdContabilidad", 0)};
// This table has no child rows and no condition, so the Contabilidad is made even when
// IdContabilidad is empty.
constexpr Builder kAddContabilidad{
    .name = "INE11AddEntidadContabilidad",
    .checks = kContabilidadChecks,
    .prototype = kContabilidad,
    .parent = kCurrentEntidad,
    .attributes = kContabilidadAttrs};

}  // namespace

void SetINE11(TimbradoBase& doc, std::string_view TipoProceso, std::string_view TipoComite,
              std::string_view IdContabilidad, std::string_view ClaveEntidad, std::string_view Ambito,
              std::string_view EntidadIdContabilidad) {
  // IdContabilidad (index 2) is the root's own value; EntidadIdContabilidad (index 5) belongs to
  // the first Entidad's Contabilidad.
  Build(doc, kRoot, {TipoProceso, TipoComite, IdContabilidad, ClaveEntidad, Ambito, EntidadIdContabilidad});
}

void INE11AddEntidad(TimbradoBase& doc, std::string_view ClaveEntidad, std::string_view Ambito,
                     std::string_view IdContabilidad) {
  // The arguments are indexed 0 to 2, as kEntidadAttrs and kEntidadContabilidadAttrs read them.
  Build(doc, kAddEntidad, {ClaveEntidad, Ambito, IdContabilidad});
}

void INE11AddEntidadContabilidad(TimbradoBase& doc, std::string_view IdContabilidad) {
  // There is one argument, index 0, for kContabilidadAttrs.
  Build(doc, kAddContabilidad, {IdContabilidad});
}

}  // namespace flnx::complements
