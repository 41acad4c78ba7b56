// What the withholding complement builders share: their refusal messages, made from each
// builder's own name at compile time, and the row of a complement root. A root row refuses a
// document of another version, a second call and a document without Complemento; takes the
// Complemento before it declares the namespace on the document root; and appends the root to
// the Complemento without the copied declaration and schema location.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "document/builder_kit.h"
#include "document/complemento.h"
#include "retenciones/retenciones_document.h"
#include "retenciones/retenciones_prototypes.h"

namespace flnx::retenciones::rows {

using timbrado::kit::QName;

// The literals joined into one constant text.
template <QName... Parts>
struct Joined {
  static constexpr std::size_t kSize = (std::size_t{0} + ... + Parts.view().size());
  static constexpr std::array<char, kSize> kText = [] {
    std::array<char, kSize> out{};
    std::size_t at = 0;
    ((std::copy_n(Parts.text, Parts.view().size(), out.begin() + at), at += Parts.view().size()), ...);
    return out;
  }();
  static constexpr std::string_view kView{kText.data(), kSize};
};

template <QName Name>
struct Refusals {
  static constexpr std::string_view kVersion =
      Joined<"(", Name, ") Operacion descartada. Metodo valido unicamente para version Retenciones20">::kView;
  static constexpr std::string_view kRepeated =
      Joined<"(", Name, ") Operacion descartada. Previamente ya se llamo al metodo ", Name>::kView;
  static constexpr std::string_view kNoComplemento =
      Joined<"(", Name, ") Operacion descartada. No se encontro el nodo <retenciones:Complemento>">::kView;
};

// The qualified name of the template element a prototype copies.
inline constexpr std::string_view kPrototypeNames[] = {
#define FLNX_RETENCIONES_PROTOTYPE_NAME(field, name) name,
    FLNX_RETENCIONES_PROTOTYPES(FLNX_RETENCIONES_PROTOTYPE_NAME)
#undef FLNX_RETENCIONES_PROTOTYPE_NAME
};
constexpr std::string_view NameOf(RetencionesPrototype p) { return kPrototypeNames[static_cast<std::size_t>(p)]; }
constexpr std::string_view PrefixOf(RetencionesPrototype p) { return NameOf(p).substr(0, NameOf(p).find(':')); }

// The root of a complement: its builder's name, its element, its namespace and schema location
// (paths after the SAT's namespace base), the attributes from the arguments and the children.
template <QName Name, RetencionesPrototype Element>
struct ComplementRoot {
  static constexpr timbrado::kit::Check kChecks[] = {
      timbrado::kit::RefuseIfExists(NameOf(Element), Refusals<Name>::kRepeated),
      timbrado::kit::RefuseIfUnset(timbrado::GetOrCreateComplemento, Refusals<Name>::kNoComplemento)};

  static constexpr timbrado::kit::Builder Row(std::string_view namespacePath, std::string_view schemaPath,
                                              std::span<const timbrado::kit::Attr> attributes,
                                              std::span<const timbrado::kit::Child> children = {}) {
    return {.name = Name.view(),
            .kind = timbrado::kKindRetenciones,
            .version = timbrado::kit::Only("2.0", Refusals<Name>::kVersion),
            .checks = kChecks,
            .prototype = timbrado::kit::Proto<Element>,
            .parent = timbrado::GetOrCreateComplemento,
            .declares = {PrefixOf(Element), namespacePath, schemaPath},
            .attributes = attributes,
            .children = children};
  }
};

// Attributes filled from the arguments in order, the first from argument `first`.
template <std::size_t N>
constexpr std::array<timbrado::kit::Attr, N> InOrder(const std::string_view (&names)[N], int first) {
  std::array<timbrado::kit::Attr, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = timbrado::kit::FromArg(names[i], first + static_cast<int>(i));
  return out;
}

}  // namespace flnx::retenciones::rows
