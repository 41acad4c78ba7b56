// The Carta Porte builders both versions share, as rows of the builder kit written once in their
// 3.0 wording: Rows<CartaPorte30> and Rows<CartaPorte31> are the two families. The complement's
// tree, in the schema's order: CartaPorte (RegimenesAduaneros in 3.1), Ubicaciones with its
// locations, Mercancias with its goods items and then the transport means (road, maritime, air,
// rail, each once), FiguraTransporte with its figures. Every builder checks first that its
// version's root exists; a goods item, a car and a figure made last are the document's cursors
// for the builders of the level below, which never search for them.
#pragma once

#include <string_view>

#include "complements/transport/carta_porte_version.h"
#include "document/builder_kit.h"
#include "foundation/dom_helpers.h"

namespace flnx::complements::carta_porte {

using namespace timbrado::kit;
using timbrado::TimbradoBase;

// Writes a goods item with every "&#124;" of its ClaveSTCC (argument 2) made a vertical bar: the
// only value that may carry a bar, which a call-trace line and a script statement cannot hold.
void WithClaveSTCCBars(TimbradoBase& doc, const Builder& row, Args args);

// Attributes in argument order; the same in both versions.
inline constexpr Attr kUbicacionAttrs[] = {
    FromArg("TipoUbicacion", 0),   FromArg("IDUbicacion", 1),      FromArg("RFCRemitenteDestinatario", 2),
    FromArg("NombreRemitenteDestinatario", 3), FromArg("NumRegIdTrib", 4), FromArg("ResidenciaFiscal", 5),
    FromArg("NumEstacion", 6),     FromArg("NombreEstacion", 7),   FromArg("NavegacionTrafico", 8),
    FromArg("FechaHoraSalidaLlegada", 9), FromArg("TipoEstacion", 10), FromArg("DistanciaRecorrida", 11)};
// The location's address reads arguments 12 to 21, after the twelve location attributes; the
// Domicilio child of kUbicacionChildren is gated on these same ten arguments, and 12 + 10 = 22 is
// the operation's text count.
inline constexpr Attr kUbicacionDomicilioAttrs[] = {
    FromArg("Calle", 12),    FromArg("NumeroExterior", 13), FromArg("NumeroInterior", 14), FromArg("Colonia", 15),
    FromArg("Localidad", 16), FromArg("Referencia", 17),    FromArg("Municipio", 18),      FromArg("Estado", 19),
    FromArg("Pais", 20),     FromArg("CodigoPostal", 21)};
// Six values, arguments 0 to 5, matching the six texts of the SetMercancias operations.
inline constexpr Attr kMercanciasAttrs[] = {
    FromArg("PesoBrutoTotal", 0),     FromArg("UnidadPeso", 1),       FromArg("PesoNetoTotal", 2),
    FromArg("NumTotalMercancias", 3), FromArg("CargoPorTasacion", 4),
    FromArg("LogisticaInversaRecoleccionDevolucion", 5)};
// The whole goods item, arguments 0 to 37. kParcial1Attrs and kParcial2Attrs split this same set:
// Parcial1 takes entries 0–10 and 31–37 renumbered 0–17, Parcial2 takes entries 11–30 renumbered
// 0–19, so 18 + 20 = 38.
inline constexpr Attr kMercanciaAttrs[] = {
    FromArg("BienesTransp", 0),  FromArg("ClaveSTCC", 1),  FromArg("Descripcion", 2),  FromArg("Cantidad", 3),
    FromArg("ClaveUnidad", 4),   FromArg("Unidad", 5),     FromArg("Dimensiones", 6),  FromArg("MaterialPeligroso", 7),
    FromArg("CveMaterialPeligroso", 8), FromArg("Embalaje", 9), FromArg("DescripEmbalaje", 10),
    FromArg("SectorCOFEPRIS", 11), FromArg("NombreIngredienteActivo", 12), FromArg("NomQuimico", 13),
    FromArg("DenominacionGenericaProd", 14), FromArg("DenominacionDistintivaProd", 15), FromArg("Fabricante", 16),
    FromArg("FechaCaducidad", 17), FromArg("LoteMedicamento", 18), FromArg("FormaFarmaceutica", 19),
    FromArg("CondicionesEspTransp", 20), FromArg("RegistroSanitarioFolioAutorizacion", 21),
    FromArg("PermisoImportacion", 22), FromArg("FolioImpoVUCEM", 23), FromArg("NumCAS", 24),
    FromArg("RazonSocialEmpImp", 25), FromArg("NumRegSanPlagCOFEPRIS", 26), FromArg("DatosFabricante", 27),
    FromArg("DatosFormulador", 28), FromArg("DatosMaquilador", 29), FromArg("UsoAutorizado", 30),
    FromArg("PesoEnKg", 31), FromArg("ValorMercancia", 32), FromArg("Moneda", 33),
    FromArg("FraccionArancelaria", 34), FromArg("UUIDComercioExt", 35), FromArg("TipoMateria", 36),
    FromArg("DescripcionMateria", 37)};
// A goods item in two calls: the first makes it with the general and trade attributes, the
// second adds the health-registry ones.
inline constexpr Attr kParcial1Attrs[] = {
    FromArg("BienesTransp", 0),  FromArg("ClaveSTCC", 1),  FromArg("Descripcion", 2),  FromArg("Cantidad", 3),
    FromArg("ClaveUnidad", 4),   FromArg("Unidad", 5),     FromArg("Dimensiones", 6),  FromArg("MaterialPeligroso", 7),
    FromArg("CveMaterialPeligroso", 8), FromArg("Embalaje", 9), FromArg("DescripEmbalaje", 10),
    FromArg("PesoEnKg", 11), FromArg("ValorMercancia", 12), FromArg("Moneda", 13),
    FromArg("FraccionArancelaria", 14), FromArg("UUIDComercioExt", 15), FromArg("TipoMateria", 16),
    FromArg("DescripcionMateria", 17)};
// Example: SectorCOFEPRIS, entry 11 of kMercanciaAttrs, is argument 0 here, and UsoAutorizado,
// entry 30, is argument 19.
inline constexpr Attr kParcial2Attrs[] = {
    FromArg("SectorCOFEPRIS", 0), FromArg("NombreIngredienteActivo", 1), FromArg("NomQuimico", 2),
    FromArg("DenominacionGenericaProd", 3), FromArg("DenominacionDistintivaProd", 4), FromArg("Fabricante", 5),
    FromArg("FechaCaducidad", 6), FromArg("LoteMedicamento", 7), FromArg("FormaFarmaceutica", 8),
    FromArg("CondicionesEspTransp", 9), FromArg("RegistroSanitarioFolioAutorizacion", 10),
    FromArg("PermisoImportacion", 11), FromArg("FolioImpoVUCEM", 12), FromArg("NumCAS", 13),
    FromArg("RazonSocialEmpImp", 14), FromArg("NumRegSanPlagCOFEPRIS", 15), FromArg("DatosFabricante", 16),
    FromArg("DatosFormulador", 17), FromArg("DatosMaquilador", 18), FromArg("UsoAutorizado", 19)};
// Four values, 0 to 3, written on a DocumentacionAduanera inside the current goods item.
inline constexpr Attr kDocumentacionAduaneraAttrs[] = {
    FromArg("TipoDocumento", 0), FromArg("NumPedimento", 1), FromArg("IdentDocAduanero", 2), FromArg("RFCImpo", 3)};
inline constexpr Attr kGuiasIdentificacionAttrs[] = {
    FromArg("NumeroGuiaIdentificacion", 0), FromArg("DescripGuiaIdentificacion", 1),
    FromArg("PesoGuiaIdentificacion", 2)};
inline constexpr Attr kCantidadTransportaAttrs[] = {
    FromArg("Cantidad", 0), FromArg("IDOrigen", 1), FromArg("IDDestino", 2), FromArg("CvesTransporte", 3)};
// Five values, 0 to 4; one DetalleMercancia per goods item, as kDetalleMercanciaChecks enforce.
inline constexpr Attr kDetalleMercanciaAttrs[] = {
    FromArg("UnidadPesoMerc", 0), FromArg("PesoBruto", 1), FromArg("PesoNeto", 2), FromArg("PesoTara", 3),
    FromArg("NumPiezas", 4)};
// Road transport reads one flat list: 0–1 the node itself, 2–5 the vehicle, 6–12 the insurance,
// 13–16 the two trailers, 17 texts in all.
inline constexpr Attr kAutotransporteAttrs[] = {FromArg("PermSCT", 0), FromArg("NumPermisoSCT", 1)};
// The vehicle identification reads 2 to 5.
inline constexpr Attr kIdentificacionVehicularAttrs[] = {
    FromArg("ConfigVehicular", 2), FromArg("PesoBrutoVehicular", 3), FromArg("PlacaVM", 4),
    FromArg("AnioModeloVM", 5)};
// The insurance reads 6 to 12.
inline constexpr Attr kSegurosAttrs[] = {
    FromArg("AseguraRespCivil", 6), FromArg("PolizaRespCivil", 7), FromArg("AseguraMedAmbiente", 8),
    FromArg("PolizaMedAmbiente", 9), FromArg("AseguraCarga", 10), FromArg("PolizaCarga", 11),
    FromArg("PrimaSeguro", 12)};
// The trailers read 13–14 and 15–16; the Remolques children of kAutotransporteChildren are gated
// on these pairs.
inline constexpr Attr kFirstRemolqueAttrs[] = {FromArg("SubTipoRem", 13), FromArg("Placa", 14)};
inline constexpr Attr kSecondRemolqueAttrs[] = {FromArg("SubTipoRem", 15), FromArg("Placa", 16)};
// The vessel's 22 attributes, 0 to 21; containers come from separate calls.
inline constexpr Attr kTransporteMaritimoAttrs[] = {
    FromArg("PermSCT", 0), FromArg("NumPermisoSCT", 1), FromArg("NombreAseg", 2), FromArg("NumPolizaSeguro", 3),
    FromArg("TipoEmbarcacion", 4), FromArg("Matricula", 5), FromArg("NumeroOMI", 6), FromArg("AnioEmbarcacion", 7),
    FromArg("NombreEmbarc", 8), FromArg("NacionalidadEmbarc", 9), FromArg("UnidadesDeArqBruto", 10),
    FromArg("TipoCarga", 11), FromArg("Eslora", 12), FromArg("Manga", 13), FromArg("Calado", 14),
    FromArg("Puntal", 15), FromArg("LineaNaviera", 16), FromArg("NombreAgenteNaviero", 17),
    FromArg("NumAutorizacionNaviero", 18), FromArg("NumViaje", 19), FromArg("NumConocEmbarc", 20),
    FromArg("PermisoTempNavegacion", 21)};
// Container attributes shared by the 3.0 and 3.1 maritime container rows; both read 0 to 5, and
// 3.1 adds trailers from 6.
inline constexpr Attr kContenedorMaritimoAttrs[] = {
    FromArg("TipoContenedor", 0), FromArg("MatriculaContenedor", 1), FromArg("NumPrecinto", 2),
    FromArg("IdCCPRelacionado", 3), FromArg("PlacaVMCCP", 4), FromArg("FechaCertificacionCCP", 5)};
// Twelve values, 0 to 11, written on the air transport node.
inline constexpr Attr kTransporteAereoAttrs[] = {
    FromArg("PermSCT", 0), FromArg("NumPermisoSCT", 1), FromArg("MatriculaAeronave", 2), FromArg("NombreAseg", 3),
    FromArg("NumPolizaSeguro", 4), FromArg("NumeroGuia", 5), FromArg("LugarContrato", 6),
    FromArg("CodigoTransportista", 7), FromArg("RFCEmbarcador", 8), FromArg("NumRegIdTribEmbarc", 9),
    FromArg("ResidenciaFiscalEmbarc", 10), FromArg("NombreEmbarcador", 11)};
// Rail transport in one call reads 0–3 for the node, 4–5 for a right of way, 6–9 for the first car
// and 10–12 for that car's container, 13 texts in all.
inline constexpr Attr kTransporteFerroviarioAttrs[] = {
    FromArg("TipoDeServicio", 0), FromArg("TipoDeTrafico", 1), FromArg("NombreAseg", 2),
    FromArg("NumPolizaSeguro", 3)};
// The right of way made with the rail node; the standalone call uses kDerechosDePasoAttrs from 0
// instead.
inline constexpr Attr kRailDerechosDePasoAttrs[] = {FromArg("TipoDerechoDePaso", 4), FromArg("KilometrajePagado", 5)};
// The first car's attributes; this car is always among the rail node's children, since its child
// entry carries no when.
inline constexpr Attr kRailCarroAttrs[] = {
    FromArg("TipoCarro", 6), FromArg("MatriculaCarro", 7), FromArg("GuiaCarro", 8), FromArg("ToneladasNetasCarro", 9)};
inline constexpr Attr kRailContenedorAttrs[] = {
    FromArg("TipoContenedor", 10), FromArg("PesoContenedorVacio", 11), FromArg("PesoNetoMercancia", 12)};
// The same attributes as kRailDerechosDePasoAttrs, from 0, for the standalone rights-of-way call
// of 2 texts.
inline constexpr Attr kDerechosDePasoAttrs[] = {FromArg("TipoDerechoDePaso", 0), FromArg("KilometrajePagado", 1)};
// A car added by its own call reads 0 to 3, then its container 4 to 6, for 7 texts.
inline constexpr Attr kCarroAttrs[] = {
    FromArg("TipoCarro", 0), FromArg("MatriculaCarro", 1), FromArg("GuiaCarro", 2), FromArg("ToneladasNetasCarro", 3)};
inline constexpr Attr kCarroContenedorAttrs[] = {
    FromArg("TipoContenedor", 4), FromArg("PesoContenedorVacio", 5), FromArg("PesoNetoMercancia", 6)};
// A container added to the current car reads 0 to 2 only, the 3 texts of the CarroContenedor
// operation.
inline constexpr Attr kContenedorAttrs[] = {
    FromArg("TipoContenedor", 0), FromArg("PesoContenedorVacio", 1), FromArg("PesoNetoMercancia", 2)};
// A figure reads 0–5 for itself, 6 for its first transport part and 7–16 for its address, 17 texts
// in all.
inline constexpr Attr kTiposFiguraAttrs[] = {
    FromArg("TipoFigura", 0), FromArg("RFCFigura", 1), FromArg("NumLicencia", 2), FromArg("NombreFigura", 3),
    FromArg("NumRegIdTribFigura", 4), FromArg("ResidenciaFiscalFigura", 5)};
inline constexpr Attr kFiguraParteAttrs[] = {FromArg("ParteTransporte", 6)};
inline constexpr Attr kFiguraDomicilioAttrs[] = {
    FromArg("Calle", 7),    FromArg("NumeroExterior", 8), FromArg("NumeroInterior", 9), FromArg("Colonia", 10),
    FromArg("Localidad", 11), FromArg("Referencia", 12),  FromArg("Municipio", 13),     FromArg("Estado", 14),
    FromArg("Pais", 15),    FromArg("CodigoPostal", 16)};
// Further parts of the current figure read only argument 0.
inline constexpr Attr kPartesTransporteAttrs[] = {FromArg("ParteTransporte", 0)};

// V supplies the namespace, the root attributes, the three cursor members and the Parcial1 flag;
// every name and message is written in 3.0 wording and passed through Said<V, ...>, and every
// prototype through ProtoOf<V, ...>.
template <class V>
struct Rows {
  // Compiles only when V's own prefix and namespace path equal what Said yields for the 3.0 prefix
  // and path, tying the rewritten names to the namespace the root declares.
  static_assert(V::kNamespace.prefix.compare(Said<V, "cartaporte30">) == 0 &&
                V::kNamespace.namespacePath.compare(Said<V, "/CartaPorte30">) == 0);

  // Element names the checks and FirstOf look up, rewritten for the version.
  static constexpr std::string_view kCartaPorte = Said<V, "cartaporte30:CartaPorte">;
  static constexpr std::string_view kUbicaciones = Said<V, "cartaporte30:Ubicaciones">;
  static constexpr std::string_view kMercancias = Said<V, "cartaporte30:Mercancias">;
  static constexpr std::string_view kTransporteMaritimo = Said<V, "cartaporte30:TransporteMaritimo">;
  static constexpr std::string_view kTransporteFerroviario = Said<V, "cartaporte30:TransporteFerroviario">;
  // The three cursors, read from the document's V members rather than searched for; a goods item,
  // a car and a figure are recorded there by their rows.
  static constexpr auto kMercancia = At<V::kMercancia>;
  static constexpr auto kCarro = At<V::kCarro>;
  static constexpr auto kTiposFigura = At<V::kTiposFigura>;

  // The root, with its two containers; once per version.
  static constexpr Check kRootChecks[] = {RefuseIfExists(
      kCartaPorte, Said<V, "(SetCartaPorte30) Operacion descartada. Solo 1 complemento cartaporte30:CartaPorte es permitido">)};
  // Ubicaciones and Mercancias carry no when, so the root comes with both containers, which later
  // rows take as parents.
  static constexpr Child kRootChildren[] = {
      {.prototype = ProtoOf<V, CfdiPrototype::cartaporte30_Ubicaciones>},
      {.prototype = ProtoOf<V, CfdiPrototype::cartaporte30_Mercancias>}};
  // The root declares V::kNamespace; its attributes come from V::kRootAttributes, which is why
  // SetCartaPorte30 takes 10 texts and SetCartaPorte31 takes 9.
  static constexpr Builder kRoot{
      .name = Said<V, "SetCartaPorte30">,
      .checks = kRootChecks,
      .prototype = ProtoOf<V, CfdiPrototype::cartaporte30_CartaPorte>,
      .parent = LiveComplemento,
      .declares = V::kNamespace,
      .attributes = V::kRootAttributes,
      .children = kRootChildren};

  // Needs the root and its Ubicaciones container.
  static constexpr Check kUbicacionChecks[] = {
      RefuseIfMissing(kCartaPorte, Said<V, "(CartaPorte30AddUbicacion) Operacion descartada. Nodo <cartaporte30:CartaPorte> no existe. Tip: antes llamar SetCartaPorte30">),
      RefuseIfMissing(kUbicaciones, Said<V, "(CartaPorte30AddUbicacion) Operacion descartada. Nodo <cartaporte30:Ubicaciones> no existe">)};
  // The address is a child of the new location, gated on arguments 12 to 21.
  static constexpr Child kUbicacionChildren[] = {
      {.prototype = ProtoOf<V, CfdiPrototype::cartaporte30_Domicilio_Ubicacion>,
       .attributes = kUbicacionDomicilioAttrs, .when = AnyOf(12, 10)}};
  // Locations are appended to the first Ubicaciones in call order; there is no before list.
  static constexpr Builder kAddUbicacion{
      .name = Said<V, "CartaPorte30AddUbicacion">,
      .checks = kUbicacionChecks,
      .prototype = ProtoOf<V, CfdiPrototype::cartaporte30_Ubicacion>,
      .parent = FirstOf<V, "cartaporte30:Ubicaciones">,
      .attributes = kUbicacionAttrs,
      .children = kUbicacionChildren};

  // Goods.
  static constexpr Check kMercanciasChecks[] = {
      RefuseIfMissing(kCartaPorte, Said<V, "(CartaPorte30SetMercancias) Operacion descartada. Nodo <cartaporte30:CartaPorte> no existe. Tip: antes llamar SetCartaPorte30">),
      RefuseIfMissing(kMercancias, Said<V, "(CartaPorte30SetMercancias) Operacion descartada. Nodo <cartaporte30:Mercancias> no existe">)};
  // No prototype: the row's attributes go to the Mercancias container the root made.
  static constexpr Builder kSetMercancias{
      .name = Said<V, "CartaPorte30SetMercancias">,
      .checks = kMercanciasChecks,
      .parent = FirstOf<V, "cartaporte30:Mercancias">,
      .attributes = kMercanciasAttrs};

  // The goods item's refusals, which both partial builders of 3.1 and the second of 3.0 share.
  static constexpr std::string_view kNoRootForMercancia = Said<V, "(CartaPorte30AddMercancia) Operacion descartada. Nodo <cartaporte30:CartaPorte> no existe. Tip: antes llamar SetCartaPorte30">;
  static constexpr std::string_view kNoMercanciasForMercancia = Said<V, "(CartaPorte30AddMercancia) Operacion descartada. Nodo <cartaporte30:Mercancias> no existe">;
  // Used by AddMercancia and, when V::kParcial1RefusesAsAddMercancia holds, by Parcial1 too, so
  // refusals then carry AddMercancia's name.
  static constexpr Check kMercanciaChecks[] = {RefuseIfMissing(kCartaPorte, kNoRootForMercancia),
                                               RefuseIfMissing(kMercancias, kNoMercanciasForMercancia)};
  // Parcial1's refusals under its own name, chosen when the flag is false.
  static constexpr Check kParcial1OwnChecks[] = {
      RefuseIfMissing(kCartaPorte, Said<V, "(CartaPorte30AddMercanciaParcial1) Operacion descartada. Nodo <cartaporte30:CartaPorte> no existe. Tip: antes llamar SetCartaPorte30">),
      RefuseIfMissing(kMercancias, Said<V, "(CartaPorte30AddMercanciaParcial1) Operacion descartada. Nodo <cartaporte30:Mercancias> no existe">)};
  // A member function cannot be called here before the class is complete (clang refuses it).
  static constexpr std::span<const Check> kParcial1Checks =
      V::kParcial1RefusesAsAddMercancia ? std::span<const Check>(kMercanciaChecks) : std::span<const Check>(kParcial1OwnChecks);
  // Goods items stand in call order ahead of the transport means.
  static constexpr std::string_view kBeforeMercancia[] = {
      Said<V, "cartaporte30:Autotransporte">, kTransporteMaritimo, Said<V, "cartaporte30:TransporteAereo">,
      kTransporteFerroviario};
  // The goods item is inserted ahead of any transport means already present, becomes the current
  // item, and has its ClaveSTCC rewritten by WithClaveSTCCBars.
  static constexpr Builder kAddMercancia{
      .name = Said<V, "CartaPorte30AddMercancia">,
      .checks = kMercanciaChecks,
      .prototype = ProtoOf<V, CfdiPrototype::cartaporte30_Mercancia>,
      .parent = FirstOf<V, "cartaporte30:Mercancias">,
      .attributes = kMercanciaAttrs,
      .before = kBeforeMercancia,
      .cursor = Ref<V::kMercancia>,
      .hook = WithClaveSTCCBars};
  // The same element, position and cursor as kAddMercancia with only the first 18 attributes; the
  // remaining ones come from kAddMercanciaParcial2 on the current item.
  static constexpr Builder kAddMercanciaParcial1{
      .name = Said<V, "CartaPorte30AddMercanciaParcial1">,
      .checks = kParcial1Checks,
      .prototype = ProtoOf<V, CfdiPrototype::cartaporte30_Mercancia>,
      .parent = FirstOf<V, "cartaporte30:Mercancias">,
      .attributes = kParcial1Attrs,
      .before = kBeforeMercancia,
      .cursor = Ref<V::kMercancia>,
      .hook = WithClaveSTCCBars};
  // Also refused when no goods item is current, so Parcial2 needs AddMercancia or Parcial1 first.
  static constexpr Check kParcial2Checks[] = {
      RefuseIfMissing(kCartaPorte, kNoRootForMercancia), RefuseIfMissing(kMercancias, kNoMercanciasForMercancia),
      RefuseIfUnset(kMercancia, Said<V, "(CartaPorte30AddMercancia) No se ha definido el nodo padre <cartaporte30:Mercancia>. Tip: antes llamar CartaPorte30AddMercancia o CartaPorte30AddMercanciaParcial1">)};
  // No prototype and the current goods item as parent: the 20 attributes are written onto the item
  // made last.
  static constexpr Builder kAddMercanciaParcial2{
      .name = Said<V, "CartaPorte30AddMercanciaParcial2">,
      .checks = kParcial2Checks,
      .parent = kMercancia,
      .attributes = kParcial2Attrs};

  // A goods item's details, always in the current one, in the schema's order of their kinds.
  static constexpr std::string_view kGuiasIdentificacion = Said<V, "cartaporte30:GuiasIdentificacion">;
  static constexpr std::string_view kCantidadTransporta = Said<V, "cartaporte30:CantidadTransporta">;
  static constexpr std::string_view kDetalleMercancia = Said<V, "cartaporte30:DetalleMercancia">;

  // Each detail row needs the root, Mercancias and a current goods item.
  static constexpr Check kDocumentacionAduaneraChecks[] = {
      RefuseIfMissing(kCartaPorte, Said<V, "(CartaPorte30AddMercanciaDocumentacionAduanera) Operacion descartada. Nodo <cartaporte30:CartaPorte> no existe. Tip: antes llamar SetCartaPorte30">),
      RefuseIfMissing(kMercancias, Said<V, "(CartaPorte30AddMercanciaDocumentacionAduanera) Operacion descartada. Nodo <cartaporte30:Mercancias> no existe">),
      RefuseIfUnset(kMercancia, Said<V, "(CartaPorte30AddMercanciaDocumentacionAduanera) No se ha definido el nodo padre <cartaporte30:Mercancia>. Tip: antes llamar CartaPorte30AddMercancia">)};
  // The before lists keep the schema's order whatever the call order. Example: DetalleMercancia
  // first, then DocumentacionAduanera, leaves the customs document ahead of the detail.
  static constexpr std::string_view kBeforeDocumentacionAduanera[] = {kGuiasIdentificacion, kCantidadTransporta,
                                                                      kDetalleMercancia};
  static constexpr Builder kAddDocumentacionAduanera{
      .name = Said<V, "CartaPorte30AddMercanciaDocumentacionAduanera">,
      .checks = kDocumentacionAduaneraChecks,
      .prototype = ProtoOf<V, CfdiPrototype::cartaporte30_DocumentacionAduanera>,
      .parent = kMercancia,
      .attributes = kDocumentacionAduaneraAttrs,
      .before = kBeforeDocumentacionAduanera};

  static constexpr Check kGuiasIdentificacionChecks[] = {
      RefuseIfMissing(kCartaPorte, Said<V, "(CartaPorte30AddMercanciaGuiasIdentificacion) Operacion descartada. Nodo <cartaporte30:CartaPorte> no existe. Tip: antes llamar SetCartaPorte30">),
      RefuseIfMissing(kMercancias, Said<V, "(CartaPorte30AddMercanciaGuiasIdentificacion) Operacion descartada. Nodo <cartaporte30:Mercancias> no existe">),
      RefuseIfUnset(kMercancia, Said<V, "(CartaPorte30AddMercanciaGuiasIdentificacion) No se ha definido el nodo padre <cartaporte30:Mercancia>. Tip: antes llamar CartaPorte30AddMercancia">)};
  // A guide goes before quantities and the detail, after customs documents.
  static constexpr std::string_view kBeforeGuiasIdentificacion[] = {kCantidadTransporta, kDetalleMercancia};
  static constexpr Builder kAddGuiasIdentificacion{
      .name = Said<V, "CartaPorte30AddMercanciaGuiasIdentificacion">,
      .checks = kGuiasIdentificacionChecks,
      .prototype = ProtoOf<V, CfdiPrototype::cartaporte30_GuiasIdentificacion>,
      .parent = kMercancia,
      .attributes = kGuiasIdentificacionAttrs,
      .before = kBeforeGuiasIdentificacion};

  static constexpr Check kCantidadTransportaChecks[] = {
      RefuseIfMissing(kCartaPorte, Said<V, "(CartaPorte30AddMercanciaCantidadTransporta) Operacion descartada. Nodo <cartaporte30:CartaPorte> no existe. Tip: antes llamar SetCartaPorte30">),
      RefuseIfMissing(kMercancias, Said<V, "(CartaPorte30AddMercanciaCantidadTransporta) Operacion descartada. Nodo <cartaporte30:Mercancias> no existe">),
      RefuseIfUnset(kMercancia, Said<V, "(CartaPorte30AddMercanciaCantidadTransporta) No se ha definido el nodo padre <cartaporte30:Mercancia>. Tip: antes llamar CartaPorte30AddMercancia">)};
  // Quantities go only before the detail, the last kind.
  static constexpr std::string_view kBeforeCantidadTransporta[] = {kDetalleMercancia};
  static constexpr Builder kAddCantidadTransporta{
      .name = Said<V, "CartaPorte30AddMercanciaCantidadTransporta">,
      .checks = kCantidadTransportaChecks,
      .prototype = ProtoOf<V, CfdiPrototype::cartaporte30_CantidadTransporta>,
      .parent = kMercancia,
      .attributes = kCantidadTransportaAttrs,
      .before = kBeforeCantidadTransporta};

  // RefuseIfChild looks inside the current goods item only, so each item may hold one
  // DetalleMercancia while other items still take theirs.
  static constexpr Check kDetalleMercanciaChecks[] = {
      RefuseIfMissing(kCartaPorte, Said<V, "(CartaPorte30SetDetalleMercancia) Operacion descartada. Nodo <cartaporte30:CartaPorte> no existe. Tip: antes llamar SetCartaPorte30">),
      RefuseIfMissing(kMercancias, Said<V, "(CartaPorte30SetDetalleMercancia) Operacion descartada. Nodo <cartaporte30:Mercancias> no existe">),
      RefuseIfUnset(kMercancia, Said<V, "(CartaPorte30SetDetalleMercancia) No se ha definido el nodo padre <cartaporte30:Mercancia>. Tip: antes llamar CartaPorte30AddMercancia">),
      RefuseIfChild(kMercancia, kDetalleMercancia, Said<V, "(CartaPorte30SetDetalleMercancia) Operacion descartada. Nodo <cartaporte30:DetalleMercancia> previamente establecido">)};
  // No before list: the detail is the last kind, so appending keeps the order.
  static constexpr Builder kSetDetalleMercancia{
      .name = Said<V, "CartaPorte30SetDetalleMercancia">,
      .checks = kDetalleMercanciaChecks,
      .prototype = ProtoOf<V, CfdiPrototype::cartaporte30_DetalleMercancia>,
      .parent = kMercancia,
      .attributes = kDetalleMercanciaAttrs};

  // Road transport, whole in one call: vehicle, insurance and up to two trailers.
  static constexpr Check kAutotransporteChecks[] = {
      RefuseIfMissing(kCartaPorte, Said<V, "(CartaPorte30SetMercanciasAutotransporte) Operacion descartada. Nodo <cartaporte30:CartaPorte> no existe. Tip: antes llamar SetCartaPorte30">),
      RefuseIfMissing(kMercancias, Said<V, "(CartaPorte30SetMercanciasAutotransporte) Operacion descartada. Nodo <cartaporte30:Mercancias> no existe">),
      RefuseIfExists(Said<V, "cartaporte30:Autotransporte">, Said<V, "(CartaPorte30SetMercanciasAutotransporte) Operacion descartada. Solo un nodo <cartaporte30:Autotransporte> es permitido">)};
  // Children 0 and 1, the vehicle and the insurance, carry no when; child 2, the Remolques group,
  // is gated on 13 to 16, and the two trailers name parent 2. Example: with only 15 and 16 given,
  // the group holds one Remolque from the second pair.
  static constexpr Child kAutotransporteChildren[] = {
      {.prototype = ProtoOf<V, CfdiPrototype::cartaporte30_IdentificacionVehicular>,
       .attributes = kIdentificacionVehicularAttrs},
      {.prototype = ProtoOf<V, CfdiPrototype::cartaporte30_Seguros>, .attributes = kSegurosAttrs},
      {.prototype = ProtoOf<V, CfdiPrototype::cartaporte30_Remolques>, .when = AnyOf(13, 4)},
      {.prototype = ProtoOf<V, CfdiPrototype::cartaporte30_Remolque>, .parent = 2,
       .attributes = kFirstRemolqueAttrs, .when = AnyOf(13, 2)},
      {.prototype = ProtoOf<V, CfdiPrototype::cartaporte30_Remolque>, .parent = 2,
       .attributes = kSecondRemolqueAttrs, .when = AnyOf(15, 2)}};
  // Road transport goes before maritime, air and rail, whichever of those was added first.
  static constexpr std::string_view kBeforeAutotransporte[] = {
      kTransporteMaritimo, Said<V, "cartaporte30:TransporteAereo">, kTransporteFerroviario};
  static constexpr Builder kSetAutotransporte{
      .name = Said<V, "CartaPorte30SetMercanciasAutotransporte">,
      .checks = kAutotransporteChecks,
      .prototype = ProtoOf<V, CfdiPrototype::cartaporte30_Autotransporte>,
      .parent = FirstOf<V, "cartaporte30:Mercancias">,
      .attributes = kAutotransporteAttrs,
      .children = kAutotransporteChildren,
      .before = kBeforeAutotransporte};

  // Maritime transport: the vessel; its containers differ between the versions.
  static constexpr Check kTransporteMaritimoChecks[] = {
      RefuseIfMissing(kCartaPorte, Said<V, "(CartaPorte30SetMercanciasTransporteMaritimo) Operacion descartada. Nodo <cartaporte30:CartaPorte> no existe. Tip: antes llamar SetCartaPorte30">),
      RefuseIfMissing(kMercancias, Said<V, "(CartaPorte30SetMercanciasTransporteMaritimo) Operacion descartada. Nodo <cartaporte30:Mercancias> no existe">),
      RefuseIfExists(kTransporteMaritimo, Said<V, "(CartaPorte30SetMercanciasTransporteMaritimo) Operacion descartada. Solo un nodo <cartaporte30:TransporteMaritimo> es permitido">)};
  // Maritime goes before air and rail.
  static constexpr std::string_view kBeforeTransporteMaritimo[] = {Said<V, "cartaporte30:TransporteAereo">,
                                                                   kTransporteFerroviario};
  // The shared row makes only the vessel; each version's container row is defined in
  // carta_porte.cpp.
  static constexpr Builder kSetTransporteMaritimo{
      .name = Said<V, "CartaPorte30SetMercanciasTransporteMaritimo">,
      .checks = kTransporteMaritimoChecks,
      .prototype = ProtoOf<V, CfdiPrototype::cartaporte30_TransporteMaritimo>,
      .parent = FirstOf<V, "cartaporte30:Mercancias">,
      .attributes = kTransporteMaritimoAttrs,
      .before = kBeforeTransporteMaritimo};
  // Shared by both versions' container rows in carta_porte.cpp: a container needs an existing
  // TransporteMaritimo.
  static constexpr Check kContenedorMaritimoChecks[] = {
      RefuseIfMissing(kCartaPorte, Said<V, "(CartaPorte30AddMercanciasTransporteMaritimoContenedor) Operacion descartada. Nodo <cartaporte30:CartaPorte> no existe. Tip: antes llamar SetCartaPorte30">),
      RefuseIfMissing(kMercancias, Said<V, "(CartaPorte30AddMercanciasTransporteMaritimoContenedor) Operacion descartada. Nodo <cartaporte30:Mercancias> no existe">),
      RefuseIfMissing(kTransporteMaritimo, Said<V, "(CartaPorte30AddMercanciasTransporteMaritimoContenedor) Operacion descartada. Nodo <cartaporte30:TransporteMaritimo> no existe. Tip: antes llamar CartaPorte30SetMercanciasTransporteMaritimo">)};

  // Air transport.
  static constexpr Check kTransporteAereoChecks[] = {
      RefuseIfMissing(kCartaPorte, Said<V, "(CartaPorte30SetMercanciasTransporteAereo) Operacion descartada. Nodo <cartaporte30:CartaPorte> no existe. Tip: antes llamar SetCartaPorte30">),
      RefuseIfMissing(kMercancias, Said<V, "(CartaPorte30SetMercanciasTransporteAereo) Operacion descartada. Nodo <cartaporte30:Mercancias> no existe">),
      RefuseIfExists(Said<V, "cartaporte30:TransporteAereo">, Said<V, "(CartaPorte30SetMercanciasTransporteAereo) Operacion descartada. Solo un nodo <cartaporte30:TransporteAereo> es permitido">)};
  // Air goes only before rail, the last means.
  static constexpr std::string_view kBeforeTransporteAereo[] = {kTransporteFerroviario};
  static constexpr Builder kSetTransporteAereo{
      .name = Said<V, "CartaPorte30SetMercanciasTransporteAereo">,
      .checks = kTransporteAereoChecks,
      .prototype = ProtoOf<V, CfdiPrototype::cartaporte30_TransporteAereo>,
      .parent = FirstOf<V, "cartaporte30:Mercancias">,
      .attributes = kTransporteAereoAttrs,
      .before = kBeforeTransporteAereo};

  // Rail transport: the node comes with its first car, which becomes the current car.
  static void WithItsFirstCar(TimbradoBase& doc, const Builder& row, Args args) {
    // Apply returns the rail node just made; its Carro child, made from kRailCarroAttrs, is stored
    // as the current car so AddCarroContenedor can run without a separate AddCarro call.
    const xml::Node rail = Apply(doc, row, args);
    Ref<V::kCarro>(doc) = FindChildByName(rail, Said<V, "cartaporte30:Carro">);
  }
  static constexpr Check kTransporteFerroviarioChecks[] = {
      RefuseIfMissing(kCartaPorte, Said<V, "(CartaPorte30SetMercanciasTransporteFerroviario) Operacion descartada. Nodo <cartaporte30:CartaPorte> no existe. Tip: antes llamar SetCartaPorte30">),
      RefuseIfMissing(kMercancias, Said<V, "(CartaPorte30SetMercanciasTransporteFerroviario) Operacion descartada. Nodo <cartaporte30:Mercancias> no existe">),
      RefuseIfExists(kTransporteFerroviario, Said<V, "(CartaPorte30SetMercanciasTransporteFerroviario) Operacion descartada. Solo un nodo <cartaporte30:TransporteFerroviario> es permitido">)};
  // The right of way is gated on 4–5, the car carries no when, and its container names parent 1,
  // the car, gated on 10–12.
  static constexpr Child kTransporteFerroviarioChildren[] = {
      {.prototype = ProtoOf<V, CfdiPrototype::cartaporte30_DerechosDePaso>, .attributes = kRailDerechosDePasoAttrs,
       .when = AnyOf(4, 2)},
      {.prototype = ProtoOf<V, CfdiPrototype::cartaporte30_Carro>, .attributes = kRailCarroAttrs},
      {.prototype = ProtoOf<V, CfdiPrototype::cartaporte30_Contenedor_Carro>, .parent = 1,
       .attributes = kRailContenedorAttrs, .when = AnyOf(10, 3)}};
  // No before list: rail is the last transport means, so it is appended.
  static constexpr Builder kSetTransporteFerroviario{
      .name = Said<V, "CartaPorte30SetMercanciasTransporteFerroviario">,
      .checks = kTransporteFerroviarioChecks,
      .prototype = ProtoOf<V, CfdiPrototype::cartaporte30_TransporteFerroviario>,
      .parent = FirstOf<V, "cartaporte30:Mercancias">,
      .attributes = kTransporteFerroviarioAttrs,
      .children = kTransporteFerroviarioChildren,
      .hook = WithItsFirstCar};

  // Rights of way, cars and car containers all need the rail node to exist.
  static constexpr Check kDerechosDePasoChecks[] = {
      RefuseIfMissing(kCartaPorte, Said<V, "(CartaPorte30AddMercanciasTransporteFerroviarioDerechosDePaso) Operacion descartada. Nodo <cartaporte30:CartaPorte> no existe. Tip: antes llamar SetCartaPorte30">),
      RefuseIfMissing(kMercancias, Said<V, "(CartaPorte30AddMercanciasTransporteFerroviarioDerechosDePaso) Operacion descartada. Nodo <cartaporte30:Mercancias> no existe">),
      RefuseIfMissing(kTransporteFerroviario, Said<V, "(CartaPorte30AddMercanciasTransporteFerroviarioDerechosDePaso) Operacion descartada. Nodo <cartaporte30:TransporteFerroviario> no existe. Tip: antes llamar CartaPorte30SetMercanciasTransporteFerroviario">)};
  // Rights of way stand before all cars.
  static constexpr std::string_view kBeforeDerechosDePaso[] = {Said<V, "cartaporte30:Carro">};
  // A right of way added after cars is still placed ahead of all of them.
  static constexpr Builder kAddDerechosDePaso{
      .name = Said<V, "CartaPorte30AddMercanciasTransporteFerroviarioDerechosDePaso">,
      .checks = kDerechosDePasoChecks,
      .prototype = ProtoOf<V, CfdiPrototype::cartaporte30_DerechosDePaso>,
      .parent = FirstOf<V, "cartaporte30:TransporteFerroviario">,
      .attributes = kDerechosDePasoAttrs,
      .before = kBeforeDerechosDePaso};

  // Needs the root, Mercancias and the rail node, and keeps no limit on the number of cars.
  static constexpr Check kCarroChecks[] = {
      RefuseIfMissing(kCartaPorte, Said<V, "(CartaPorte30AddMercanciasTransporteFerroviarioCarro) Operacion descartada. Nodo <cartaporte30:CartaPorte> no existe. Tip: antes llamar SetCartaPorte30">),
      RefuseIfMissing(kMercancias, Said<V, "(CartaPorte30AddMercanciasTransporteFerroviarioCarro) Operacion descartada. Nodo <cartaporte30:Mercancias> no existe">),
      RefuseIfMissing(kTransporteFerroviario, Said<V, "(CartaPorte30AddMercanciasTransporteFerroviarioCarro) Operacion descartada. Nodo <cartaporte30:TransporteFerroviario> no existe. Tip: antes llamar CartaPorte30SetMercanciasTransporteFerroviario">)};
  // The car's container is gated on arguments 4 to 6.
  static constexpr Child kCarroChildren[] = {
      {.prototype = ProtoOf<V, CfdiPrototype::cartaporte30_Contenedor_Carro>, .attributes = kCarroContenedorAttrs,
       .when = AnyOf(4, 3)}};
  // Each new car is appended and becomes the current car, replacing the one recorded by the rail
  // row.
  static constexpr Builder kAddCarro{
      .name = Said<V, "CartaPorte30AddMercanciasTransporteFerroviarioCarro">,
      .checks = kCarroChecks,
      .prototype = ProtoOf<V, CfdiPrototype::cartaporte30_Carro>,
      .parent = FirstOf<V, "cartaporte30:TransporteFerroviario">,
      .attributes = kCarroAttrs,
      .children = kCarroChildren,
      .cursor = Ref<V::kCarro>};

  // The last check needs a current car, recorded by either the rail row or AddCarro.
  static constexpr Check kCarroContenedorChecks[] = {
      RefuseIfMissing(kCartaPorte, Said<V, "(CartaPorte30AddMercanciasTransporteFerroviarioCarroContenedor) Operacion descartada. Nodo <cartaporte30:CartaPorte> no existe. Tip: antes llamar SetCartaPorte30">),
      RefuseIfMissing(kMercancias, Said<V, "(CartaPorte30AddMercanciasTransporteFerroviarioCarroContenedor) Operacion descartada. Nodo <cartaporte30:Mercancias> no existe">),
      RefuseIfMissing(kTransporteFerroviario, Said<V, "(CartaPorte30AddMercanciasTransporteFerroviarioCarroContenedor) Operacion descartada. Nodo <cartaporte30:TransporteFerroviario> no existe. Tip: antes llamar CartaPorte30SetMercanciasTransporteFerroviario">),
      RefuseIfUnset(kCarro, Said<V, "(CartaPorte30AddMercanciasTransporteFerroviarioCarroContenedor) No se ha definido el nodo padre <cartaporte30:Carro>. Utilice CartaPorte30SetMercanciasTransporteFerroviario antes con informacion del Carro o bien CartaPorte30AddMercanciasTransporteFerroviarioCarro">)};
  // The container goes into the current car, not the last car in the tree.
  static constexpr Builder kAddCarroContenedor{
      .name = Said<V, "CartaPorte30AddMercanciasTransporteFerroviarioCarroContenedor">,
      .checks = kCarroContenedorChecks,
      .prototype = ProtoOf<V, CfdiPrototype::cartaporte30_Contenedor_Carro>,
      .parent = kCarro,
      .attributes = kContenedorAttrs};

  // Transport figures: FiguraTransporte comes with the first figure, after the goods.
  static xml::Node FiguraTransporte(TimbradoBase& doc) {
    // Returns the existing FiguraTransporte, or appends one to the root on the first figure; being
    // appended after Ubicaciones and Mercancias, which the root made first, it follows the goods.
    // Relies on the root existing, which kTiposFiguraChecks refuse otherwise.
    if (xml::Node figuras = FirstNamed(doc, Said<V, "cartaporte30:FiguraTransporte">)) return figuras;
    return FirstNamed(doc, kCartaPorte)
        .AppendChild(NewElement(ProtoOf<V, CfdiPrototype::cartaporte30_FiguraTransporte>(doc)));
  }
  // Only the root is required; the FiguraTransporte container is made on demand by
  // FiguraTransporte().
  static constexpr Check kTiposFiguraChecks[] = {
      RefuseIfMissing(kCartaPorte, Said<V, "(CartaPorte30AddFiguraTransporteTiposFigura) Operacion descartada. Nodo <cartaporte30:CartaPorte> no existe. Tip: antes llamar SetCartaPorte30">)};
  // The first part is gated on argument 6, the address on 7 to 16, listed part first so the
  // address follows it.
  static constexpr Child kTiposFiguraChildren[] = {
      {.prototype = ProtoOf<V, CfdiPrototype::cartaporte30_PartesTransporte>, .attributes = kFiguraParteAttrs,
       .when = AnyOf(6, 1)},
      {.prototype = ProtoOf<V, CfdiPrototype::cartaporte30_Domicilio_TiposFigura>,
       .attributes = kFiguraDomicilioAttrs, .when = AnyOf(7, 10)}};
  // Each figure is appended to the container and becomes the current figure for PartesTransporte.
  static constexpr Builder kAddTiposFigura{
      .name = Said<V, "CartaPorte30AddFiguraTransporteTiposFigura">,
      .checks = kTiposFiguraChecks,
      .prototype = ProtoOf<V, CfdiPrototype::cartaporte30_TiposFigura>,
      .parent = FiguraTransporte,
      .attributes = kTiposFiguraAttrs,
      .children = kTiposFiguraChildren,
      .cursor = Ref<V::kTiposFigura>};

  // Needs the root, a current figure and the FiguraTransporte container.
  static constexpr Check kPartesTransporteChecks[] = {
      RefuseIfMissing(kCartaPorte, Said<V, "(CartaPorte30AddFiguraTransporteTiposFiguraPartesTransporte) Operacion descartada. Nodo <cartaporte30:CartaPorte> no existe. Tip: antes llamar SetCartaPorte30">),
      RefuseIfUnset(kTiposFigura, Said<V, "(CartaPorte30AddFiguraTransporteTiposFiguraPartesTransporte) No se ha definido el nodo padre <cartaporte30:TiposFigura>. Tip: antes llamar CartaPorte30AddFiguraTransporteTiposFigura">),
      RefuseIfMissing(Said<V, "cartaporte30:FiguraTransporte">, Said<V, "(CartaPorte30AddFiguraTransporteTiposFiguraPartesTransporte) Operacion descartada. Nodo <cartaporte30:FiguraTransporte> no existe. Tip: antes llamar CartaPorte30AddFiguraTransporteTiposFigura">)};
  // A figure's parts stand in call order before its address.
  static constexpr std::string_view kBeforePartesTransporte[] = {Said<V, "cartaporte30:Domicilio">};
  // A part added later is still placed before the current figure's address.
  static constexpr Builder kAddPartesTransporte{
      .name = Said<V, "CartaPorte30AddFiguraTransporteTiposFiguraPartesTransporte">,
      .checks = kPartesTransporteChecks,
      .prototype = ProtoOf<V, CfdiPrototype::cartaporte30_PartesTransporte>,
      .parent = kTiposFigura,
      .attributes = kPartesTransporteAttrs,
      .before = kBeforePartesTransporte};
};

}  // namespace flnx::complements::carta_porte
