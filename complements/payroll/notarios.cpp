/*
 * Builds a notarios publicos complement in the document. SetNotariosPublicos10 must come first: it
 * refuses when the root already exists, then makes the root under the live Complemento and lays
 * out all six levels at once from its 22 values, one property description included. The other
 * builders check that the root and their own level exist, then add to them: more property
 * descriptions, and for seller and buyer either one single person, allowed once per side, or any
 * number of co-owners. The first co-owner call of a side makes that side's list element. Seller
 * and buyer share one pair of builder templates, driven by a Side record each.
 */
#include "complements/payroll/notarios.h"

#include "document/builder_kit.h"

namespace flnx::complements {
namespace {

using namespace timbrado;
using namespace timbrado::kit;

// The skeleton and kAddDescInmueble share this prototype, so the first property and any later one
// are made alike.
constexpr auto kDescInmueble = Proto<CfdiPrototype::notariospublicos_DescInmueble>;

// These are indexes 0 to 10, the property arguments. kAddDescInmueble reuses this table with its
// own eleven arguments, which line up because the root call lists the same values first.
constexpr Attr kDescInmuebleAttrs[] = {
    FromArg("TipoInmueble", 0), FromArg("Calle", 1),      FromArg("NoExterior", 2),
    FromArg("NoInterior", 3),   FromArg("Colonia", 4),    FromArg("Localidad", 5),
    FromArg("Referencia", 6),   FromArg("Municipio", 7),  FromArg("Estado", 8),
    FromArg("Pais", 9),         FromArg("CodigoPostal", 10)};
// These come from arguments 11 to 15 of the root call.
constexpr Attr kDatosOperacionAttrs[] = {
    FromArg("NumInstrumentoNotarial", 11), FromArg("FechaInstNotarial", 12),
    FromArg("MontoOperacion", 13), FromArg("Subtotal", 14), FromArg("IVA", 15)};
// These come from arguments 16 to 19 of the root call.
constexpr Attr kDatosNotarioAttrs[] = {FromArg("CURP", 16), FromArg("NumNotaria", 17),
                                       FromArg("EntidadFederativa", 18), FromArg("Adscripcion", 19)};
// Both sides name their attribute CoproSocConyugalE. The seller's takes argument 20
// (CoproSocConyugalEnajenante) and the buyer's takes 21 (CoproSocConyugalAdquiriente).
constexpr Attr kEnajenanteAttrs[] = {FromArg("CoproSocConyugalE", 20)};
// In kSkeleton below, .parent = 0 puts the property description under the skeleton's entry 0,
// DescInmuebles. The other entries carry no index and go directly under the root.
constexpr Attr kAdquirienteAttrs[] = {FromArg("CoproSocConyugalE", 21)};
// Every level is made, also from empty values: the root call lays out the whole complement.
constexpr Child kSkeleton[] = {
    {.prototype = Proto<CfdiPrototype::notariospublicos_DescInmuebles>},
    {.prototype = kDescInmueble, .parent = 0, .attributes = kDescInmuebleAttrs},
    {.prototype = Proto<CfdiPrototype::notariospublicos_DatosOperacion>, .attributes = kDatosOperacionAttrs},
    {.prototype = Proto<CfdiPrototype::notariospublicos_DatosNotario>, .attributes = kDatosNotarioAttrs},
    {.prototype = Proto<CfdiPrototype::notariospublicos_DatosEnajenante>, .attributes = kEnajenanteAttrs},
    {.prototype = Proto<CfdiPrototype::notariospublicos_DatosAdquiriente>, .attributes = kAdquirienteAttrs}};
// The root is made once: a second SetNotariosPublicos10 is refused while a NotariosPublicos
// element is found, so its levels are never doubled.
constexpr Check kRootChecks[] = {RefuseIfExists(
    "notariospublicos:NotariosPublicos",
    "(SetNotariosPublicos10) Operacion descartada. Nodo <notariospublicos:NotariosPublicos> creado previamente")};
// The root goes under the live Complemento and carries the notariospublicos declaration. kSkeleton
// then fills it, so every later builder finds its level.
constexpr Builder kRoot{
    .name = "SetNotariosPublicos10",
    .checks = kRootChecks,
    .prototype = Proto<CfdiPrototype::notariospublicos_NotariosPublicos>,
    .parent = LiveComplemento,
    .declares = {"notariospublicos", "/notariospublicos",
                 "/sitio_internet/cfd/notariospublicos/notariospublicos.xsd"},
    .children = kSkeleton};

// Both the root and the DescInmuebles level must be found before a property is added.
constexpr Check kDescInmuebleChecks[] = {
    RefuseIfMissing("notariospublicos:NotariosPublicos",
                    "(NotariosPublicos10AddDescInmueble) Operacion descartada. Nodo <notariospublicos:NotariosPublicos> no existe. No se llamado a la funcion SetNotariosPublicos10"),
    RefuseIfMissing("notariospublicos:DescInmuebles",
                    "(NotariosPublicos10AddDescInmueble) Operacion descartada. Nodo <notariospublicos:DescInmuebles> no existe")};
// The parent is the first DescInmuebles element, the one kSkeleton made. With no .before, added
// properties follow the one from the root call in call order.
constexpr Builder kAddDescInmueble{
    .name = "NotariosPublicos10AddDescInmueble",
    .checks = kDescInmuebleChecks,
    .prototype = kDescInmueble,
    .parent = First<"notariospublicos:DescInmuebles">,
    .attributes = kDescInmuebleAttrs};

// A person of either side; a co-owner also carries a share.
constexpr Attr kCoOwnerAttrs[] = {FromArg("Nombre", 0), FromArg("ApellidoPaterno", 1),
                                  FromArg("ApellidoMaterno", 2), FromArg("RFC", 3),
                                  FromArg("CURP", 4), FromArg("Porcentaje", 5)};
// The single person takes the first five entries, Nombre to CURP, and no Porcentaje. Its wrapper
// passes five values, indexes 0 to 4, while a co-owner passes six, with Porcentaje at index 5.
constexpr std::span<const Attr> kPersonAttrs = std::span(kCoOwnerAttrs).first(5);

// The seller's and the buyer's data are built alike over their own names: the single person and
// the co-owner list of the side's element.
struct Side {
  std::string_view party;  // the side's element, made by the root call
  std::string_view list;   // the co-owner list inside it, made by the first co-owner
  // This is the prototype of the co-owner list element, used only by CoOwnerList when no list is
  // found yet.
  Locator listPrototype;
  Locator singlePrototype;
  Locator coOwnerPrototype;
  // These are the builder names of the two calls, passed as .name.
  std::string_view singleName;
  std::string_view coOwnerName;
  // The single person is refused without the root or the side's element, or when the side already
  // has a single person, so there is at most one per side.
  Check singleChecks[3];
  // Co-owners only need the root and the side's element, so they may be added any number of times.
  Check coOwnerChecks[2];
};

// There is one function per side, so its address can serve as a builder's .parent; S needs static
// storage, as kEnajenante and kAdquiriente have. It returns the first element in the document with
// the side's name, the one the root call made.
template <const Side& S>
xml::Node Party(TimbradoBase& doc) {
  return FirstNamed(doc, S.party);
}

// Returns the co-owner list, making it on the first call. For example, the first seller co-owner
// finds no DatosEnajenantesCopSC, so one built from listPrototype is appended to DatosEnajenante
// and the co-owner goes into it. The second call finds that list and adds there.
template <const Side& S>
xml::Node CoOwnerList(TimbradoBase& doc) {
  if (xml::Node list = FirstNamed(doc, S.list)) return list;
  // The list is appended to the party, so it follows a single person already there. The party is
  // an element that coOwnerChecks require.
  return Party<S>(doc).AppendChild(NewElement(S.listPrototype(doc)));
}

// Appended, not inserted: a single person after a co-owner list stays after it.
template <const Side& S>
constexpr Builder kSingle{.name = S.singleName,
                          .checks = S.singleChecks,
                          .prototype = S.singlePrototype,
                          .parent = Party<S>,
                          .attributes = kPersonAttrs};
// The parent is CoOwnerList<S>, so looking up the parent may itself add the list element. A
// co-owner gets all six attributes, Porcentaje included.
template <const Side& S>
constexpr Builder kCoOwner{.name = S.coOwnerName,
                           .checks = S.coOwnerChecks,
                           .prototype = S.coOwnerPrototype,
                           .parent = CoOwnerList<S>,
                           .attributes = kCoOwnerAttrs};

// This is the seller side: the names and prototypes here are all that kSingle and kCoOwner need.
// kAdquiriente repeats the layout with buyer names.
constexpr Side kEnajenante{
    .party = "notariospublicos:DatosEnajenante",
    .list = "notariospublicos:DatosEnajenantesCopSC",
    .listPrototype = Proto<CfdiPrototype::notariospublicos_DatosEnajenantesCopSC>,
    .singlePrototype = Proto<CfdiPrototype::notariospublicos_DatosUnEnajenante>,
    .coOwnerPrototype = Proto<CfdiPrototype::notariospublicos_DatosEnajenanteCopSC>,
    .singleName = "NotariosPublicos10AddDatosUnEnajenante",
    .coOwnerName = "NotariosPublicos10AddDatosEnajenanteCopSC",
    .singleChecks =
        {RefuseIfMissing("notariospublicos:NotariosPublicos",
                         "(NotariosPublicos10AddDatosUnEnajenante) Operacion descartada. Nodo <notariospublicos:NotariosPublicos> no existe"),
         RefuseIfMissing("notariospublicos:DatosEnajenante",
                         "(NotariosPublicos10AddDatosUnEnajenante) Operacion descartada. Nodo <notariospublicos:DatosEnajenante> no existe"),
         RefuseIfExists("notariospublicos:DatosUnEnajenante",
                        "(NotariosPublicos10AddDatosUnEnajenante) Operacion descartada. Nodo <notariospublicos:DatosUnEnajenante> creado previamente")},
    .coOwnerChecks =
        {RefuseIfMissing("notariospublicos:NotariosPublicos",
                         "(NotariosPublicos10AddDatosEnajenanteCopSC) Operacion descartada. Nodo <notariospublicos:NotariosPublicos> no existe"),
         RefuseIfMissing("notariospublicos:DatosEnajenante",
                         "(NotariosPublicos10AddDatosEnajenanteCopSC) Operacion descartada. Nodo <notariospublicos:DatosEnajenante> no existe")}};

// This is the buyer side, read the same way; its checks differ from the seller's only in element
// and call names.
constexpr Side kAdquiriente{
    .party = "notariospublicos:DatosAdquiriente",
    .list = "notariospublicos:DatosAdquirientesCopSC",
    .listPrototype = Proto<CfdiPrototype::notariospublicos_DatosAdquirientesCopSC>,
    .singlePrototype = Proto<CfdiPrototype::notariospublicos_DatosUnAdquiriente>,
    .coOwnerPrototype = Proto<CfdiPrototype::notariospublicos_DatosAdquirienteCopSC>,
    .singleName = "NotariosPublicos10AddDatosUnAdquiriente",
    .coOwnerName = "NotariosPublicos10AddDatosAdquirienteCopSC",
    .singleChecks =
        {RefuseIfMissing("notariospublicos:NotariosPublicos",
                         "(NotariosPublicos10AddDatosUnAdquiriente) Operacion descartada. Nodo <notariospublicos:NotariosPublicos> no existe"),
         RefuseIfMissing("notariospublicos:DatosAdquiriente",
                         "(NotariosPublicos10AddDatosUnAdquiriente) Operacion descartada. Nodo <notariospublicos:DatosAdquiriente> no existe"),
         RefuseIfExists("notariospublicos:DatosUnAdquiriente",
                        "(NotariosPublicos10AddDatosUnAdquiriente) Operacion descartada. Nodo <notariospublicos:DatosUnAdquiriente> creado previamente")},
    .coOwnerChecks =
        {RefuseIfMissing("notariospublicos:NotariosPublicos",
                         "(NotariosPublicos10AddDatosAdquirienteCopSC) Operacion descartada. Nodo <notariospublicos:NotariosPublicos> no existe"),
         RefuseIfMissing("notariospublicos:DatosAdquiriente",
                         "(NotariosPublicos10AddDatosAdquirienteCopSC) Operacion descartada. Nodo <notariospublicos:DatosAdquiriente> no existe")}};

}  // namespace

void SetNotariosPublicos10(
    TimbradoBase& doc, std::string_view TipoInmueble, std::string_view Calle,
    std::string_view NoExterior, std::string_view NoInterior, std::string_view Colonia,
    std::string_view Localidad, std::string_view Referencia, std::string_view Municipio,
    std::string_view Estado, std::string_view Pais, std::string_view CodigoPostal,
    std::string_view NumInstrumentoNotarial, std::string_view FechaInstNotarial,
    std::string_view MontoOperacion, std::string_view Subtotal, std::string_view IVA,
    std::string_view CURP, std::string_view NumNotaria, std::string_view EntidadFederativa,
    std::string_view Adscripcion, std::string_view CoproSocConyugalEnajenante,
    std::string_view CoproSocConyugalAdquiriente) {
  // The 22 values come in index order: 0 to 10 for the first property, 11 to 15 for the operation,
  // 16 to 19 for the notary, and 20 and 21 for the two sides' CoproSocConyugalE.
  Build(doc, kRoot,
        {TipoInmueble, Calle, NoExterior, NoInterior, Colonia, Localidad, Referencia, Municipio,
         Estado, Pais, CodigoPostal, NumInstrumentoNotarial, FechaInstNotarial, MontoOperacion,
         Subtotal, IVA, CURP, NumNotaria, EntidadFederativa, Adscripcion,
         CoproSocConyugalEnajenante, CoproSocConyugalAdquiriente});
}

void NotariosPublicos10AddDescInmueble(
    TimbradoBase& doc, std::string_view TipoInmueble, std::string_view Calle,
    std::string_view NoExterior, std::string_view NoInterior, std::string_view Colonia,
    std::string_view Localidad, std::string_view Referencia, std::string_view Municipio,
    std::string_view Estado, std::string_view Pais, std::string_view CodigoPostal) {
  // The eleven values follow the same order as the root call's first eleven, so the
  // kDescInmuebleAttrs indexes fit both calls.
  Build(doc, kAddDescInmueble,
        {TipoInmueble, Calle, NoExterior, NoInterior, Colonia, Localidad, Referencia, Municipio,
         Estado, Pais, CodigoPostal});
}

void NotariosPublicos10AddDatosUnEnajenante(TimbradoBase& doc, std::string_view Nombre,
                                            std::string_view ApellidoPaterno,
                                            std::string_view ApellidoMaterno, std::string_view RFC,
                                            std::string_view CURP) {
  // The five values fill kPersonAttrs. A second call for the seller is refused by the third single
  // check.
  Build(doc, kSingle<kEnajenante>, {Nombre, ApellidoPaterno, ApellidoMaterno, RFC, CURP});
}

void NotariosPublicos10AddDatosEnajenanteCopSC(TimbradoBase& doc, std::string_view Nombre,
                                               std::string_view ApellidoPaterno,
                                               std::string_view ApellidoMaterno,
                                               std::string_view RFC, std::string_view CURP,
                                               std::string_view Porcentaje) {
  // There are six values; Porcentaje is index 5, the entry that kPersonAttrs leaves out.
  Build(doc, kCoOwner<kEnajenante>, {Nombre, ApellidoPaterno, ApellidoMaterno, RFC, CURP, Porcentaje});
}

void NotariosPublicos10AddDatosUnAdquiriente(TimbradoBase& doc, std::string_view Nombre,
                                             std::string_view ApellidoPaterno,
                                             std::string_view ApellidoMaterno, std::string_view RFC,
                                             std::string_view CURP) {
  // The five values fill kPersonAttrs. A second call for the buyer is refused by the third single
  // check.
  Build(doc, kSingle<kAdquiriente>, {Nombre, ApellidoPaterno, ApellidoMaterno, RFC, CURP});
}

void NotariosPublicos10AddDatosAdquirienteCopSC(TimbradoBase& doc, std::string_view Nombre,
                                                std::string_view ApellidoPaterno,
                                                std::string_view ApellidoMaterno,
                                                std::string_view RFC, std::string_view CURP,
                                                std::string_view Porcentaje) {
  // This is the buyer co-owner; the first such call also makes DatosAdquirientesCopSC.
  Build(doc, kCoOwner<kAdquiriente>, {Nombre, ApellidoPaterno, ApellidoMaterno, RFC, CURP, Porcentaje});
}

}  // namespace flnx::complements
