/*
 * Runs every Carta Porte operation through one table of builder rows. kRows holds a pointer per
 * operation in the order of FLNX_CARTA_PORTE_OPERATIONS, so RunCartaPorte turns the CartaPorteOp
 * value into an index and passes the texts to Build. Rows the two versions share come from
 * Rows<CartaPorte30> and Rows<CartaPorte31>; the maritime container and trailer rows, which differ
 * between versions, and the 3.1 customs regimes are defined here. A static_assert compares each
 * row's name and the number of arguments it reads with the operation list, so a misplaced row or a
 * stray index stops the build.
 */
#include "complements/transport/carta_porte.h"

#include <algorithm>
#include <string>
#include <vector>

#include "complements/transport/carta_porte_rows.h"

namespace flnx::complements {
namespace carta_porte {

namespace {

// The character reference for '|', six characters long, matched literally; no other reference is
// decoded.
constexpr std::string_view kBarReference = "&#124;";

// Left to right; a bar written is not looked at again.
std::string WithBars(std::string_view value) {
  std::string out;
  // at is where copying resumes, just past the last reference replaced.
  std::size_t at = 0;
  // Example: "A&#124;B" gives "A|B". In "&#&#124;124;" the reference at 2 becomes a bar and
  // scanning resumes at 8, giving "&#|124;": the new bar and the "&#" before it are never read as
  // a reference. A value without a reference is copied unchanged.
  for (std::size_t hit; (hit = value.find(kBarReference, at)) != std::string_view::npos;
       at = hit + kBarReference.size()) {
    out.append(value.substr(at, hit - at));
    out += '|';
  }
  out.append(value.substr(at));
  return out;
}

}  // namespace

// The args are read-only views, so they are copied into a vector in order to replace one of them.
void WithClaveSTCCBars(TimbradoBase& doc, const Builder& row, Args args) {
  // Index 1 is ClaveSTCC in both kMercanciaAttrs and kParcial1Attrs, the two rows that use this
  // hook.
  constexpr std::size_t kClaveSTCC = 1;
  std::vector<std::string_view> values(args.begin(), args.end());
  // at() throws std::out_of_range when fewer than two arguments arrive. clave must stay alive
  // until Apply returns, because values[1] becomes a view of it.
  const std::string clave = WithBars(values.at(kClaveSTCC));
  values[kClaveSTCC] = clave;
  // The row is applied with the rewritten value; every other argument passes as given.
  Apply(doc, row, values);
}

namespace {

using R30 = Rows<CartaPorte30>;
using R31 = Rows<CartaPorte31>;

// The builders one version has and the other lacks, and the maritime containers, whose trailers
// moved: in 3.0 one trailer group follows all containers of the vessel, in 3.1 each container
// holds its own.
constexpr std::string_view k30BeforeRemolquesCCP[] = {"cartaporte30:RemolquesCCP"};
// 3.0 containers are placed before the vessel's RemolquesCCP group, so containers added after the
// group still precede it.
constexpr Builder k30AddContenedorMaritimo{
    .name = "CartaPorte30AddMercanciasTransporteMaritimoContenedor",
    .checks = R30::kContenedorMaritimoChecks,
    .prototype = Proto<CfdiPrototype::cartaporte30_Contenedor_Maritimo>,
    .parent = First<"cartaporte30:TransporteMaritimo">,
    .attributes = kContenedorMaritimoAttrs,
    .before = k30BeforeRemolquesCCP};

// Needs the root, Mercancias and TransporteMaritimo, and refuses once a RemolquesCCP element
// exists, so the vessel gets one trailer group.
constexpr Check k30RemolquesCCPChecks[] = {
    RefuseIfMissing("cartaporte30:CartaPorte", "(CartaPorte30SetMercanciasTransporteMaritimoRemolquesCCP) Operacion descartada. Nodo <cartaporte30:CartaPorte> no existe. Tip: antes llamar SetCartaPorte30"),
    RefuseIfMissing("cartaporte30:Mercancias", "(CartaPorte30SetMercanciasTransporteMaritimoRemolquesCCP) Operacion descartada. Nodo <cartaporte30:Mercancias> no existe"),
    RefuseIfMissing("cartaporte30:TransporteMaritimo", "(CartaPorte30SetMercanciasTransporteMaritimoRemolquesCCP) Operacion descartada. Nodo <cartaporte30:TransporteMaritimo> no existe. Tip: antes llamar CartaPorte30SetMercanciasTransporteMaritimo"),
    RefuseIfExists("cartaporte30:RemolquesCCP", "(CartaPorte30SetMercanciasTransporteMaritimoRemolquesCCP) Operacion descartada. Nodo <cartaporte30:RemolquesCCP> previamente establecido")};
// The first trailer reads arguments 0 and 1, the second 2 and 3.
constexpr Attr k30FirstRemolqueCCPAttrs[] = {FromArg("SubTipoRemCCP", 0), FromArg("PlacaCCP", 1)};
constexpr Attr k30SecondRemolqueCCPAttrs[] = {FromArg("SubTipoRemCCP", 2), FromArg("PlacaCCP", 3)};
// Each trailer is gated on its own pair. Example: with only arguments 2 and 3 given, the group
// holds one RemolqueCCP carrying the second pair's values.
constexpr Child k30RemolquesCCPChildren[] = {
    {.prototype = Proto<CfdiPrototype::cartaporte30_RemolqueCCP>, .attributes = k30FirstRemolqueCCPAttrs,
     .when = AnyOf(0, 2)},
    {.prototype = Proto<CfdiPrototype::cartaporte30_RemolqueCCP>, .attributes = k30SecondRemolqueCCPAttrs,
     .when = AnyOf(2, 2)}};
// Without any trailer value the call adds nothing and leaves the group to a later call.
constexpr Builder k30SetRemolquesCCP{
    .name = "CartaPorte30SetMercanciasTransporteMaritimoRemolquesCCP",
    .checks = k30RemolquesCCPChecks,
    .prototype = Proto<CfdiPrototype::cartaporte30_RemolquesCCP>,
    .parent = First<"cartaporte30:TransporteMaritimo">,
    .children = k30RemolquesCCPChildren,
    .when = AnyOf(0, 4)};

// 3.1 trailers read arguments 6 to 9, after the container's own six attributes 0 to 5, which is
// why the 3.1 container operation takes 10 texts against 3.0's 6.
constexpr Attr k31FirstRemolqueCCPAttrs[] = {FromArg("SubTipoRemCCP", 6), FromArg("PlacaCCP", 7)};
constexpr Attr k31SecondRemolqueCCPAttrs[] = {FromArg("SubTipoRemCCP", 8), FromArg("PlacaCCP", 9)};
// Child 0 is the RemolquesCCP group, gated on arguments 6 to 9; the trailers name parent 0 and go
// inside it, each gated on its own pair. Example: with only 8 and 9 given, the group holds one
// trailer from the second pair.
constexpr Child k31ContenedorMaritimoChildren[] = {
    {.prototype = Proto<CfdiPrototype::cartaporte31_RemolquesCCP>, .when = AnyOf(6, 4)},
    {.prototype = Proto<CfdiPrototype::cartaporte31_RemolqueCCP>, .parent = 0,
     .attributes = k31FirstRemolqueCCPAttrs, .when = AnyOf(6, 2)},
    {.prototype = Proto<CfdiPrototype::cartaporte31_RemolqueCCP>, .parent = 0,
     .attributes = k31SecondRemolqueCCPAttrs, .when = AnyOf(8, 2)}};
// No before list: each container holds its own trailers, so nothing under the vessel needs
// ordering against it.
constexpr Builder k31AddContenedorMaritimo{
    .name = "CartaPorte31AddMercanciasTransporteMaritimoContenedor",
    .checks = R31::kContenedorMaritimoChecks,
    .prototype = Proto<CfdiPrototype::cartaporte31_Contenedor_Maritimo>,
    .parent = First<"cartaporte31:TransporteMaritimo">,
    .attributes = kContenedorMaritimoAttrs,
    .children = k31ContenedorMaritimoChildren};

// 3.1 customs regimes: one container, made once even when no code is given, first in the root.
constexpr Check k31RegimenAduaneroChecks[] = {
    RefuseIfMissing("cartaporte31:CartaPorte", "(CartaPorte31AddRegimenAduanero) Operacion descartada. Nodo <cartaporte31:CartaPorte> no existe. Tip: antes llamar SetCartaPorte31"),
    RefuseIfExists("cartaporte31:RegimenesAduaneros", "(CartaPorte31AddRegimenAduanero) Operacion descartada. Nodo <cartaporte31:RegimenesAduaneros> ya existe"),
    RefuseIfMissing("cartaporte31:Ubicaciones", "(CartaPorte31AddRegimenAduanero) Operacion descartada. Nodo <cartaporte31:Ubicaciones> no existe")};
// Placed ahead of Ubicaciones, which the checks require to exist, so the group comes first in the
// root whatever was added before it.
constexpr std::string_view k31BeforeRegimenesAduaneros[] = {"cartaporte31:Ubicaciones"};
// The each entry reads arguments 0 to 9 as RegimenAduanero values of RegimenAduaneroCCP elements
// under the one container; ArgumentsRead counts 0 + 10 - 1 + 1 = 10, the operation's declared
// count.
constexpr Builder k31AddRegimenAduanero{
    .name = "CartaPorte31AddRegimenAduanero",
    .checks = k31RegimenAduaneroChecks,
    .prototype = Proto<CfdiPrototype::cartaporte31_RegimenesAduaneros>,
    .parent = First<"cartaporte31:CartaPorte">,
    .before = k31BeforeRegimenesAduaneros,
    .each = {Proto<CfdiPrototype::cartaporte31_RegimenAduaneroCCP>, "RegimenAduanero", 0, 10}};

// In the order of CartaPorteOp.
constexpr const Builder* kRows[] = {
    &R30::kRoot, &R30::kAddUbicacion, &R30::kSetMercancias, &R30::kAddMercancia,
    &R30::kAddMercanciaParcial1, &R30::kAddMercanciaParcial2, &R30::kSetDetalleMercancia,
    &R30::kAddDocumentacionAduanera, &R30::kAddGuiasIdentificacion, &R30::kAddCantidadTransporta,
    &R30::kSetAutotransporte, &R30::kSetTransporteMaritimo, &k30SetRemolquesCCP, &k30AddContenedorMaritimo,
    &R30::kSetTransporteAereo, &R30::kSetTransporteFerroviario, &R30::kAddDerechosDePaso, &R30::kAddCarro,
    &R30::kAddCarroContenedor, &R30::kAddTiposFigura, &R30::kAddPartesTransporte,
    &R31::kRoot, &k31AddRegimenAduanero, &R31::kAddUbicacion, &R31::kSetMercancias, &R31::kAddMercancia,
    &R31::kAddMercanciaParcial1, &R31::kAddMercanciaParcial2, &R31::kSetDetalleMercancia,
    &R31::kAddDocumentacionAduanera, &R31::kAddGuiasIdentificacion, &R31::kAddCantidadTransporta,
    &R31::kSetAutotransporte, &R31::kSetTransporteMaritimo, &k31AddContenedorMaritimo,
    &R31::kSetTransporteAereo, &R31::kSetTransporteFerroviario, &R31::kAddDerechosDePaso, &R31::kAddCarro,
    &R31::kAddCarroContenedor, &R31::kAddTiposFigura, &R31::kAddPartesTransporte};

// One entry of the operation list, used only for the compile-time comparison with kRows.
struct Operation {
  std::string_view name;
  int texts;
};
// Each X(op, count) becomes {"op", count}, in the same order as the enum the header builds from
// the same list.
constexpr Operation kOperations[] = {
#define FLNX_CARTA_PORTE_OPERATION(op, count) {#op, count},
    FLNX_CARTA_PORTE_OPERATIONS(FLNX_CARTA_PORTE_OPERATION)
#undef FLNX_CARTA_PORTE_OPERATION
};

// How many arguments a row reads: one past the last it names.
consteval int ArgumentsRead(const Builder& row) {
  // n ends as the highest argument index seen plus one, so a row reading nothing gives 0. For
  // k30SetRemolquesCCP the child attributes reach index 3, giving 4.
  int n = 0;
  const auto reads = [&n](int arg) { n = std::max(n, arg + 1); };
  // Attributes marked kFixed and a text of kNone read no argument.
  const auto readsAll = [&](std::span<const Attr> attributes, Text text) {
    for (const Attr& a : attributes)
      if (a.arg != kFixed) reads(a.arg);
    if (text.arg != kNone) reads(text.arg);
  };
  readsAll(row.attributes, row.text);
  for (const Child& c : row.children) {
    readsAll(c.attributes, c.text);
    // A child's when range reads first through first + count - 1. Example:
    // CartaPorte30AddUbicacion reads 0 to 11 as attributes, and the address gate AnyOf(12, 10)
    // reaches 21, giving 22, its declared count.
    if (c.when.count > 0) reads(c.when.first + c.when.count - 1);
  }
  // An each range is counted the same way as a when range.
  if (row.each.count > 0) reads(row.each.first + row.each.count - 1);
  return n;
}

// Every operation runs the row of its own name, which reads exactly the texts it is given.
consteval bool RowsMatchOperations() {
  // Sizes are compared first, so a missing or extra row fails before any pair is looked at.
  if (std::size(kRows) != std::size(kOperations)) return false;
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    // Names are compared position by position, so a row out of order fails here.
    if (kRows[i]->name.compare(kOperations[i].name) != 0) return false;
    // Example: k31AddContenedorMaritimo reads attributes 0 to 5 and trailer gates up to 9, giving
    // 10, as declared.
    if (ArgumentsRead(*kRows[i]) != kOperations[i].texts) return false;
  }
  return true;
}
// Evaluated at compile time; any mismatch stops the build.
static_assert(RowsMatchOperations());

}  // namespace
}  // namespace carta_porte

// The enum value is the row index. texts must hold at least as many values as the row reads; the
// CartaPorteOperation callables supply exactly the declared count through their requires clause.
void RunCartaPorte(timbrado::TimbradoBase& doc, CartaPorteOp op, std::span<const std::string_view> texts) {
  timbrado::kit::Build(doc, *carta_porte::kRows[static_cast<std::size_t>(op)], texts);
}

}  // namespace flnx::complements
