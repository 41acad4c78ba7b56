// Carta Porte 3.0 and 3.1 (prefixes "cartaporte30" and "cartaporte31"): the root, the customs
// regimes (3.1), locations, goods with their details, the four transport means and the transport
// figures, one builder per node. Both versions can stand in one document.
//
// The operations of the two versions take the same texts but for a few, so each is a callable
// object named as the operation (flnx::complements::CartaPorte31AddMercancia(doc, 38 texts)),
// all of them running the one table of builder rows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace flnx::timbrado {
class TimbradoBase;
}

namespace flnx::complements {

// X(operation, number of texts it takes)
#define FLNX_CARTA_PORTE_OPERATIONS(X)                                                            \
  X(SetCartaPorte30, 10) X(CartaPorte30AddUbicacion, 22) X(CartaPorte30SetMercancias, 6)          \
  X(CartaPorte30AddMercancia, 38) X(CartaPorte30AddMercanciaParcial1, 18)                         \
  X(CartaPorte30AddMercanciaParcial2, 20) X(CartaPorte30SetDetalleMercancia, 5)                   \
  X(CartaPorte30AddMercanciaDocumentacionAduanera, 4)                                             \
  X(CartaPorte30AddMercanciaGuiasIdentificacion, 3) X(CartaPorte30AddMercanciaCantidadTransporta, 4) \
  X(CartaPorte30SetMercanciasAutotransporte, 17) X(CartaPorte30SetMercanciasTransporteMaritimo, 22) \
  X(CartaPorte30SetMercanciasTransporteMaritimoRemolquesCCP, 4)                                   \
  X(CartaPorte30AddMercanciasTransporteMaritimoContenedor, 6)                                     \
  X(CartaPorte30SetMercanciasTransporteAereo, 12) X(CartaPorte30SetMercanciasTransporteFerroviario, 13) \
  X(CartaPorte30AddMercanciasTransporteFerroviarioDerechosDePaso, 2)                              \
  X(CartaPorte30AddMercanciasTransporteFerroviarioCarro, 7)                                       \
  X(CartaPorte30AddMercanciasTransporteFerroviarioCarroContenedor, 3)                             \
  X(CartaPorte30AddFiguraTransporteTiposFigura, 17)                                               \
  X(CartaPorte30AddFiguraTransporteTiposFiguraPartesTransporte, 1)                                \
  X(SetCartaPorte31, 9) X(CartaPorte31AddRegimenAduanero, 10) X(CartaPorte31AddUbicacion, 22)     \
  X(CartaPorte31SetMercancias, 6) X(CartaPorte31AddMercancia, 38)                                 \
  X(CartaPorte31AddMercanciaParcial1, 18) X(CartaPorte31AddMercanciaParcial2, 20)                 \
  X(CartaPorte31SetDetalleMercancia, 5) X(CartaPorte31AddMercanciaDocumentacionAduanera, 4)       \
  X(CartaPorte31AddMercanciaGuiasIdentificacion, 3) X(CartaPorte31AddMercanciaCantidadTransporta, 4) \
  X(CartaPorte31SetMercanciasAutotransporte, 17) X(CartaPorte31SetMercanciasTransporteMaritimo, 22) \
  X(CartaPorte31AddMercanciasTransporteMaritimoContenedor, 10)                                    \
  X(CartaPorte31SetMercanciasTransporteAereo, 12) X(CartaPorte31SetMercanciasTransporteFerroviario, 13) \
  X(CartaPorte31AddMercanciasTransporteFerroviarioDerechosDePaso, 2)                              \
  X(CartaPorte31AddMercanciasTransporteFerroviarioCarro, 7)                                       \
  X(CartaPorte31AddMercanciasTransporteFerroviarioCarroContenedor, 3)                             \
  X(CartaPorte31AddFiguraTransporteTiposFigura, 17)                                               \
  X(CartaPorte31AddFiguraTransporteTiposFiguraPartesTransporte, 1)

enum class CartaPorteOp : std::uint8_t {
#define FLNX_CARTA_PORTE_ENUM(op, count) op,
  FLNX_CARTA_PORTE_OPERATIONS(FLNX_CARTA_PORTE_ENUM)
#undef FLNX_CARTA_PORTE_ENUM
};

// Runs the operation on the document with its texts, in the operation's argument order.
void RunCartaPorte(timbrado::TimbradoBase& doc, CartaPorteOp op, std::span<const std::string_view> texts);

// An operation as a function of the document and exactly its number of texts.
template <CartaPorteOp Op, std::size_t N>
struct CartaPorteOperation {
  template <class... Texts>
    requires(sizeof...(Texts) == N)
  void operator()(timbrado::TimbradoBase& doc, const Texts&... texts) const {
    const std::array<std::string_view, N> args{std::string_view(texts)...};
    RunCartaPorte(doc, Op, args);
  }
};

#define FLNX_CARTA_PORTE_CALLABLE(op, count) \
  inline constexpr CartaPorteOperation<CartaPorteOp::op, count> op{};
FLNX_CARTA_PORTE_OPERATIONS(FLNX_CARTA_PORTE_CALLABLE)
#undef FLNX_CARTA_PORTE_CALLABLE

}  // namespace flnx::complements
