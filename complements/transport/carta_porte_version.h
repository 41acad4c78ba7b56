// The two versions of the Carta Porte complement as descriptors of what tells them apart, so that
// every builder is written once, in its 3.0 wording, and each version reads its own twin from it:
// the element prefix, the namespace and schema location, the root's attributes, the block of
// prototypes and the three cursors, and the goods builders' message quirk.
//
// Names and messages are written as Carta Porte 3.0 says them; `Said<V, "...">` is the same text
// in version V, where "CartaPorte30", "cartaporte30" and "SetCartaPorte30" say "31" instead.
#pragma once

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string_view>

#include "document/builder_kit.h"
#include "document/cfdi_document.h"
#include "document/cfdi_prototypes.h"

namespace flnx::complements::carta_porte {

// A text in its Carta Porte 3.0 wording, as a template argument.
template <std::size_t N>
struct Text30 {
  char text[N]{};
  consteval Text30(const char (&s)[N]) { std::copy_n(s, N, text); }
};

// The text with the version's minor digit in every Carta Porte name. A "30" anywhere else would
// be changed by mistake in 3.1, so it does not compile.
template <std::size_t N>
consteval timbrado::kit::QName<N> InVersion(const Text30<N>& s, char minor) {
  constexpr std::string_view kName = "orte30";  // CartaPorte30, cartaporte30, SetCartaPorte30
  char out[N]{};
  std::copy_n(s.text, N, out);
  for (std::size_t i = 0; i + 1 < N; ++i) {
    if (out[i] != '3' || out[i + 1] != '0') continue;
    if (i < 4 || std::string_view(out + i - 4, kName.size()).compare(kName) != 0)
      throw std::logic_error("a 30 outside a Carta Porte name");
    out[i + 1] = minor;
  }
  return timbrado::kit::QName<N>(out);
}

template <class V, Text30 S>
inline constexpr auto kSaid = InVersion(S, V::kMinor);
// The 3.0 text as version V says it, with static storage.
template <class V, Text30 S>
inline constexpr std::string_view Said = kSaid<V, S>.view();
// The first element of the document with the 3.0 qualified name in version V.
template <class V, Text30 S>
inline constexpr timbrado::kit::Locator FirstOf = timbrado::kit::First<kSaid<V, S>>;

using timbrado::CfdiPrototype;

// The prototypes of 3.0 from Ubicaciones on have 3.1 twins in the same order (3.1 puts its
// customs regimes between the root and Ubicaciones).
consteval CfdiPrototype Twin(CfdiPrototype p30, CfdiPrototype root, CfdiPrototype ubicaciones) {
  if (p30 == CfdiPrototype::cartaporte30_CartaPorte) return root;
  const int at = static_cast<int>(p30) - static_cast<int>(CfdiPrototype::cartaporte30_Ubicaciones);
  if (at < 0 || p30 > CfdiPrototype::cartaporte30_Domicilio_TiposFigura)
    throw std::logic_error("not a Carta Porte 3.0 prototype");
  return static_cast<CfdiPrototype>(static_cast<int>(ubicaciones) + at);
}
// The version's prototype of the 3.0 kind named.
template <class V, CfdiPrototype P30>
inline constexpr timbrado::kit::Locator ProtoOf =
    timbrado::kit::Proto<Twin(P30, V::kRoot, V::kUbicaciones)>;

namespace detail {
inline constexpr std::string_view kPrototypeNames[] = {
#define FLNX_PROTOTYPE_NAME(field, name) name,
    FLNX_CFDI_PROTOTYPES(FLNX_PROTOTYPE_NAME)
#undef FLNX_PROTOTYPE_NAME
};
consteval bool BlocksAreTwins() {
  constexpr std::size_t kPrefix = std::string_view("cartaporte30").size();
  const auto first = static_cast<std::size_t>(CfdiPrototype::cartaporte30_Ubicaciones);
  const auto last = static_cast<std::size_t>(CfdiPrototype::cartaporte30_Domicilio_TiposFigura);
  const auto twin = static_cast<std::size_t>(CfdiPrototype::cartaporte31_Ubicaciones);
  for (std::size_t i = 0; i <= last - first; ++i) {
    const std::string_view p30 = kPrototypeNames[first + i], p31 = kPrototypeNames[twin + i];
    if (p31.substr(0, kPrefix).compare("cartaporte31") != 0 ||
        p31.substr(kPrefix).compare(p30.substr(kPrefix)) != 0)
      return false;
  }
  return true;
}
static_assert(BlocksAreTwins(), "the 3.1 prototypes no longer mirror the 3.0 block");
}  // namespace detail

using timbrado::kit::FromArg;

struct CartaPorte30 {
  static constexpr char kMinor = '0';
  static constexpr timbrado::kit::Declares kNamespace = {
      "cartaporte30", "/CartaPorte30", "/sitio_internet/cfd/CartaPorte/CartaPorte30.xsd"};
  static constexpr CfdiPrototype kRoot = CfdiPrototype::cartaporte30_CartaPorte;
  static constexpr CfdiPrototype kUbicaciones = CfdiPrototype::cartaporte30_Ubicaciones;
  static constexpr auto kMercancia = &timbrado::CfdiDocument::CurrentCartaPorte30Mercancia;
  static constexpr auto kCarro = &timbrado::CfdiDocument::CurrentCartaPorte30Carro;
  static constexpr auto kTiposFigura = &timbrado::CfdiDocument::CurrentCartaPorte30TiposFigura;
  static constexpr timbrado::kit::Attr kRootAttributes[] = {
      FromArg("IdCCP", 0),           FromArg("TranspInternac", 1),
      FromArg("RegimenAduanero", 2), FromArg("EntradaSalidaMerc", 3),
      FromArg("PaisOrigenDestino", 4), FromArg("ViaEntradaSalida", 5),
      FromArg("TotalDistRec", 6),    FromArg("RegistroISTMO", 7),
      FromArg("UbicacionPoloOrigen", 8), FromArg("UbicacionPoloDestino", 9)};
  // The first partial goods builder refuses under its own name.
  static constexpr bool kParcial1RefusesAsAddMercancia = false;
};

struct CartaPorte31 {
  static constexpr char kMinor = '1';
  static constexpr timbrado::kit::Declares kNamespace = {
      "cartaporte31", "/CartaPorte31", "/sitio_internet/cfd/CartaPorte/CartaPorte31.xsd"};
  static constexpr CfdiPrototype kRoot = CfdiPrototype::cartaporte31_CartaPorte;
  static constexpr CfdiPrototype kUbicaciones = CfdiPrototype::cartaporte31_Ubicaciones;
  static constexpr auto kMercancia = &timbrado::CfdiDocument::CurrentCartaPorte31Mercancia;
  static constexpr auto kCarro = &timbrado::CfdiDocument::CurrentCartaPorte31Carro;
  static constexpr auto kTiposFigura = &timbrado::CfdiDocument::CurrentCartaPorte31TiposFigura;
  // The customs regime moved to RegimenesAduaneros.
  static constexpr timbrado::kit::Attr kRootAttributes[] = {
      FromArg("IdCCP", 0),             FromArg("TranspInternac", 1),
      FromArg("EntradaSalidaMerc", 2), FromArg("PaisOrigenDestino", 3),
      FromArg("ViaEntradaSalida", 4),  FromArg("TotalDistRec", 5),
      FromArg("RegistroISTMO", 6),     FromArg("UbicacionPoloOrigen", 7),
      FromArg("UbicacionPoloDestino", 8)};
  // The first partial goods builder refuses as "(CartaPorte31AddMercancia)".
  static constexpr bool kParcial1RefusesAsAddMercancia = true;
};

}  // namespace flnx::complements::carta_porte
