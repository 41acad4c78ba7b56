/*
 * Defines Leyendas Fiscales as two builder tables, both made by LeyendasRoot. The two share the
 * root prototype, its parent under the live complemento and its namespace declaration, and differ
 * in their checks and in their child rows. Each table refuses when a LeyendasFiscales already
 * exists, so whichever form runs first is the only one that builds. The slot attribute and child
 * arrays are computed at compile time by constexpr lambdas.
 */
#include "complements/payroll/leyendas.h"

#include <array>

#include "document/builder_kit.h"

namespace flnx::complements {
namespace {

using namespace timbrado;
using namespace timbrado::kit;

// This must equal the number of triples SetLeyendasFiscales10Full passes: 10 slots of 3 arguments
// each, 30 in all.
constexpr int kSlots = 10;
constexpr auto kLeyenda = Proto<CfdiPrototype::leyendasFisc_Leyenda>;

// Slot k takes the arguments 3k, 3k+1 and 3k+2.
constexpr auto kSlotAttrs = [] {
  // With k = 2, the third slot reads arguments 6, 7 and 8: disposicionFiscal3, norma3 and
  // textoLeyenda3.
  std::array<std::array<Attr, 3>, kSlots> attrs{};
  for (int k = 0; k < kSlots; ++k)
    attrs[k] = {FromArg("disposicionFiscal", 3 * k), FromArg("norma", 3 * k + 1),
                FromArg("textoLeyenda", 3 * k + 2)};
  return attrs;
}();
// A slot is used when any of its three values is given; unused slots leave no gap.
constexpr auto kSlotChildren = [] {
  // AnyOf(3k, 3) tests the slot's three arguments. If only slots 1 and 3 have values, two Leyenda
  // elements are made next to each other.
  std::array<Child, kSlots> children{};
  for (int k = 0; k < kSlots; ++k)
    children[k] = {.prototype = kLeyenda, .attributes = kSlotAttrs[k], .when = AnyOf(3 * k, 3)};
  return children;
}();
// This row has no condition, so the single form always makes its Leyenda from arguments 0 to 2.
constexpr Child kOneLeyenda[] = {{.prototype = kLeyenda, .attributes = kSlotAttrs[0]}};

// Both forms make the same root; the complement exists once, whichever form made it.
constexpr Builder LeyendasRoot(std::string_view name, std::span<const Check> checks,
                               std::span<const Child> legends) {
  // The root gets no attributes; all the values go into the Leyenda children.
  return {.name = name,
          .checks = checks,
          .prototype = Proto<CfdiPrototype::leyendasFisc_LeyendasFiscales>,
          .parent = LiveComplemento,
          .declares = {"leyendasFisc", "/leyendasFiscales",
                       "/sitio_internet/cfd/leyendasFiscales/leyendasFisc.xsd"},
          .children = legends};
}

// Each form refuses with a text that names its own operation.
constexpr Check kFullChecks[] = {RefuseIfExists(
    "leyendasFisc:LeyendasFiscales",
    "(SetLeyendasFiscales10Full) descartado. Nodo <leyendasFisc:LeyendasFiscales> creado previamente")};
// The full form uses all ten conditional slots as its child rows.
constexpr Builder kFull = LeyendasRoot("SetLeyendasFiscales10Full", kFullChecks, kSlotChildren);

constexpr Check kSingleChecks[] = {RefuseIfExists(
    "leyendasFisc:LeyendasFiscales",
    "(SetleyendasFisc10) Operacion descartada. Nodo <leyendasFisc:LeyendasFiscales> creado previamente")};
// The single form uses one row without a condition.
constexpr Builder kSingle = LeyendasRoot("SetleyendasFisc10", kSingleChecks, kOneLeyenda);

}  // namespace

void SetLeyendasFiscales10Full(
    TimbradoBase& doc, std::string_view disposicionFiscal1, std::string_view norma1,
    std::string_view textoLeyenda1, std::string_view disposicionFiscal2, std::string_view norma2,
    std::string_view textoLeyenda2, std::string_view disposicionFiscal3, std::string_view norma3,
    std::string_view textoLeyenda3, std::string_view disposicionFiscal4, std::string_view norma4,
    std::string_view textoLeyenda4, std::string_view disposicionFiscal5, std::string_view norma5,
    std::string_view textoLeyenda5, std::string_view disposicionFiscal6, std::string_view norma6,
    std::string_view textoLeyenda6, std::string_view disposicionFiscal7, std::string_view norma7,
    std::string_view textoLeyenda7, std::string_view disposicionFiscal8, std::string_view norma8,
    std::string_view textoLeyenda8, std::string_view disposicionFiscal9, std::string_view norma9,
    std::string_view textoLeyenda9, std::string_view disposicionFiscal10, std::string_view norma10,
    std::string_view textoLeyenda10) {
  // The arguments are passed triple by triple, so triple n lands at indexes 3(n-1) to 3(n-1)+2.
  Build(doc, kFull,
        {disposicionFiscal1, norma1, textoLeyenda1, disposicionFiscal2, norma2, textoLeyenda2,
         disposicionFiscal3, norma3, textoLeyenda3, disposicionFiscal4, norma4, textoLeyenda4,
         disposicionFiscal5, norma5, textoLeyenda5, disposicionFiscal6, norma6, textoLeyenda6,
         disposicionFiscal7, norma7, textoLeyenda7, disposicionFiscal8, norma8, textoLeyenda8,
         disposicionFiscal9, norma9, textoLeyenda9, disposicionFiscal10, norma10, textoLeyenda10});
}

void SetleyendasFisc10(TimbradoBase& doc, std::string_view disposicionFiscal, std::string_view norma,
                       std::string_view textoLeyenda) {
  // These are indexes 0 to 2, matching slot 0's attributes.
  Build(doc, kSingle, {disposicionFiscal, norma, textoLeyenda});
}

}  // namespace flnx::complements
