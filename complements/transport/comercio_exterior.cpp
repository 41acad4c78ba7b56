/*
 * Builds the Comercio Exterior 2.0 complement by describing each operation as a constant Builder
 * row and handing that row, with the call's arguments, to Build, which logs, checks and then
 * places the element. The rows share locators: kComplement finds the complement root, Mercancias
 * finds or makes the goods container, and two document cursors remember the last recipient and the
 * last good, so later address and description calls attach to them. Sibling order inside the root
 * comes from the before lists, not from the order of the calls. Each public function's braced
 * argument list is the index space that its row's FromArg numbers point into.
 */
#include "complements/transport/comercio_exterior.h"

#include <array>

#include "document/builder_kit.h"

namespace flnx::complements {
namespace {

using namespace timbrado;
using namespace timbrado::kit;

// Parent locator for the issuer, owners, receiver and recipients, and the element under which
// Mercancias makes the goods container.
constexpr auto kComplement = First<"cce20:ComercioExterior">;

// Attributes named in order, filled from consecutive arguments starting at `first`.
template <std::size_t N>
constexpr std::array<Attr, N> Consecutive(const std::string_view (&names)[N], int first) {
  // Value-initialised so the constexpr array is fully defined before each slot is filled. Example:
  // Consecutive(kAddress, 2) reads Calle from argument 2 through CodigoPostal from argument 11.
  std::array<Attr, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = FromArg(names[i], first + static_cast<int>(i));
  return out;
}

// Every cce20:Domicilio has these ten.
constexpr std::string_view kAddress[] = {"Calle",      "NumeroExterior", "NumeroInterior", "Colonia",
                                         "Localidad",  "Referencia",     "Municipio",      "Estado",
                                         "Pais",       "CodigoPostal"};
// The four attributes of cce20:DescripcionesEspecificas, in the order the calls pass them.
constexpr std::string_view kDescripcion[] = {"Marca", "Modelo", "SubModelo", "NumeroSerie"};
// For the issuer's Curp or the receiver's NumRegIdTrib at argument 0, the address runs from Calle
// at 1 to CodigoPostal at 10.
constexpr auto kAddressAfterOne = Consecutive(kAddress, 1);
// For a recipient, NumRegIdTrib and Nombre take arguments 0 and 1, so the address runs from 2 to
// 11.
constexpr auto kAddressAfterTwo = Consecutive(kAddress, 2);
// An extra recipient address carries only the ten address values, 0 to 9.
constexpr auto kAddressAlone = Consecutive(kAddress, 0);

// The complement's cce20:Mercancias, made as its last child by the first good.
xml::Node Mercancias(TimbradoBase& doc) {
  // FirstNamed searches the whole document, so a later good finds the container the first good
  // made and does not make another.
  if (xml::Node found = FirstNamed(doc, "cce20:Mercancias")) return found;
  // Appended after the existing children. Every other child row lists cce20:Mercancias in its
  // before list, so later inserts go in front of it and it stays last.
  return kComplement(doc).AppendChild(NewElement(Proto<CfdiPrototype::cce20_Mercancias>(doc)));
}

// Refusing when the root already exists keeps the complement to one per document.
constexpr Check kRootChecks[] = {RefuseIfExists(
    "cce20:ComercioExterior",
    "(SetComercioExterior20) Operacion descartada. Nodo <cce20:ComercioExterior> creado previamente")};
// Indices 0 to 8 follow the order of SetComercioExterior20's parameters.
constexpr Attr kRootAttrs[] = {
    FromArg("MotivoTraslado", 0),   FromArg("ClaveDePedimento", 1),          FromArg("CertificadoOrigen", 2),
    FromArg("NumCertificadoOrigen", 3), FromArg("NumeroExportadorConfiable", 4), FromArg("Incoterm", 5),
    FromArg("Observaciones", 6),    FromArg("TipoCambioUSD", 7),             FromArg("TotalUSD", 8)};
constexpr Builder kSetComercioExterior{
    .name = "SetComercioExterior20",
    .version = Only("4.0", "(SetComercioExterior20) Operacion descartada. Version CFDI invalida"),
    .checks = kRootChecks,
    .prototype = Proto<CfdiPrototype::cce20_ComercioExterior>,
    .parent = LiveComplemento,
    .declares = {"cce20", "/ComercioExterior20", "/sitio_internet/cfd/ComercioExterior20/ComercioExterior20.xsd"},
    .attributes = kRootAttrs};

// The children of cce20:ComercioExterior stand in this order whatever the order of the calls.
constexpr std::string_view kAfterEmisor[] = {"cce20:Propietario", "cce20:Receptor", "cce20:Destinatario",
                                             "cce20:Mercancias"};
// Views over the tail of kAfterEmisor. An owner goes before the first receiver, recipient or goods
// block, which puts it after any owners already present.
constexpr std::span<const std::string_view> kAfterPropietario{kAfterEmisor + 1, 3};
// A receiver goes before the first recipient or the goods.
constexpr std::span<const std::string_view> kAfterReceptor{kAfterEmisor + 2, 2};
// A recipient goes before the goods and after earlier recipients.
constexpr std::span<const std::string_view> kAfterDestinatario{kAfterEmisor + 3, 1};

// The missing-root check comes first. On a withholding document RefuseOtherKind runs only the
// leading checks by name, so the caller sees the tip to call SetComercioExterior20. The second
// check keeps the issuer unique.
constexpr Check kEmisorChecks[] = {
    RefuseIfMissing("cce20:ComercioExterior",
                    "(CCE20SetEmisor) Operacion descartada. Nodo <cce20:ComercioExterior> no existe. Tip: antes llamar SetComercioExterior20"),
    RefuseIfExists("cce20:Emisor", "(CCE20SetEmisor) Operacion descartada. Nodo <cce20:Emisor> creado previamente")};
// Curp is argument 0; the address follows from argument 1.
constexpr Attr kEmisorAttrs[] = {FromArg("Curp", 0)};
// The address is built into the detached issuer, so both enter the document together at placement.
constexpr Child kEmisorChildren[] = {
    {.prototype = Proto<CfdiPrototype::cce20_Domicilio_Emisor>, .attributes = kAddressAfterOne}};
// Placed before the first existing sibling named in kAfterEmisor, otherwise appended to the
// complement root.
constexpr Builder kSetEmisor{
    .name = "CCE20SetEmisor",
    .checks = kEmisorChecks,
    .prototype = Proto<CfdiPrototype::cce20_Emisor>,
    .parent = kComplement,
    .attributes = kEmisorAttrs,
    .children = kEmisorChildren,
    .before = kAfterEmisor};

// Only the root is required, so owners may be added any number of times.
constexpr Check kPropietarioChecks[] = {RefuseIfMissing(
    "cce20:ComercioExterior",
    "(CCE20AddPropietario) Operacion descartada. Nodo <cce20:ComercioExterior> no existe. Tip: antes llamar SetComercioExterior20")};
constexpr Attr kPropietarioAttrs[] = {FromArg("NumRegIdTrib", 0), FromArg("ResidenciaFiscal", 1)};
constexpr Builder kAddPropietario{
    .name = "CCE20AddPropietario",
    .checks = kPropietarioChecks,
    .prototype = Proto<CfdiPrototype::cce20_Propietario>,
    .parent = kComplement,
    .attributes = kPropietarioAttrs,
    .before = kAfterPropietario};

// Same two-step guard as the issuer: the root must exist, and the receiver is unique.
constexpr Check kReceptorChecks[] = {
    RefuseIfMissing("cce20:ComercioExterior",
                    "(CCE20SetReceptor) Operacion descartada. Nodo <cce20:ComercioExterior> no existe. Tip: antes llamar SetComercioExterior20"),
    RefuseIfExists("cce20:Receptor", "(CCE20SetReceptor) Operacion descartada. Nodo <cce20:Receptor> creado previamente")};
// NumRegIdTrib is argument 0. AnyOf(1, 10) below tests arguments 1 to 10, the ten address values,
// so when all of them are empty the result is a bare cce20:Receptor.
constexpr Attr kReceptorAttrs[] = {FromArg("NumRegIdTrib", 0)};
// The schema makes the receiver's address optional with required attributes: made only when given.
constexpr Child kReceptorChildren[] = {{.prototype = Proto<CfdiPrototype::cce20_Domicilio_Receptor>,
                                        .attributes = kAddressAfterOne,
                                        .when = AnyOf(1, 10)}};
constexpr Builder kSetReceptor{
    .name = "CCE20SetReceptor",
    .checks = kReceptorChecks,
    .prototype = Proto<CfdiPrototype::cce20_Receptor>,
    .parent = kComplement,
    .attributes = kReceptorAttrs,
    .children = kReceptorChildren,
    .before = kAfterReceptor};

// Needs only the root, so recipients are repeatable, like owners.
constexpr Check kDestinatarioChecks[] = {RefuseIfMissing(
    "cce20:ComercioExterior",
    "(CCE20AddDestinatario) Operacion descartada. Nodo <cce20:ComercioExterior> no existe. Tip: antes llamar SetComercioExterior20")};
constexpr Attr kDestinatarioAttrs[] = {FromArg("NumRegIdTrib", 0), FromArg("Nombre", 1)};
// Each recipient gets its first address at creation; further addresses come from
// CCE20AddDestinatarioDomicilio.
constexpr Child kDestinatarioChildren[] = {
    {.prototype = Proto<CfdiPrototype::cce20_Domicilio_Destinatario>, .attributes = kAddressAfterTwo}};
// The cursor takes the placed recipient and replaces the previous one, so extra addresses always
// go to the latest recipient.
constexpr Builder kAddDestinatario{
    .name = "CCE20AddDestinatario",
    .checks = kDestinatarioChecks,
    .prototype = Proto<CfdiPrototype::cce20_Destinatario>,
    .parent = kComplement,
    .attributes = kDestinatarioAttrs,
    .children = kDestinatarioChildren,
    .before = kAfterDestinatario,
    .cursor = Ref<&CfdiDocument::CurrentCceDestinatario>};

// Reads the recipient cursor; it serves both as the target of a check and as the parent of extra
// addresses.
constexpr auto kDestinatario = At<&CfdiDocument::CurrentCceDestinatario>;
constexpr std::string_view kNoDestinatario =
    "(CCE20AddDestinatarioDomicilio) Operacion descartada. Nodo <cce20:Destinatario> no existe. Tip: antes llamar CCE20AddDestinatario";
// Checked in order: root, then any recipient in the document, then the cursor itself. The last two
// share kNoDestinatario, so the caller gets the same tip whether the element or the cursor is
// absent.
constexpr Check kDestinatarioDomicilioChecks[] = {
    RefuseIfMissing("cce20:ComercioExterior",
                    "(CCE20AddDestinatarioDomicilio) Operacion descartada. Nodo <cce20:ComercioExterior> no existe. Tip: antes llamar SetComercioExterior20"),
    RefuseIfMissing("cce20:Destinatario", kNoDestinatario), RefuseIfUnset(kDestinatario, kNoDestinatario)};
// The address goes into whichever recipient the cursor holds, and the arguments are the ten
// address values alone.
constexpr Builder kAddDestinatarioDomicilio{
    .name = "CCE20AddDestinatarioDomicilio",
    .checks = kDestinatarioDomicilioChecks,
    .prototype = Proto<CfdiPrototype::cce20_Domicilio_Destinatario>,
    .parent = kDestinatario,
    .attributes = kAddressAlone};

// Goods need only the root, because the row's parent function makes the container on demand.
constexpr Check kMercanciaChecks[] = {RefuseIfMissing(
    "cce20:ComercioExterior",
    "(CCE20AddMercancia) Operacion descartada. Nodo <cce20:ComercioExterior> no existe. Tip: antes llamar SetComercioExterior20")};
// Arguments 0 to 5 fill the good; Marca to NumeroSerie follow at 6 to 9.
constexpr Attr kMercanciaAttrs[] = {FromArg("NoIdentificacion", 0),    FromArg("FraccionArancelaria", 1),
                                    FromArg("CantidadAduana", 2),      FromArg("UnidadAduana", 3),
                                    FromArg("ValorUnitarioAduana", 4), FromArg("ValorDolares", 5)};
// Marca from argument 6 through NumeroSerie from argument 9.
constexpr auto kDescripcionAfterSix = Consecutive(kDescripcion, 6);
// AnyOf(6, 4) tests arguments 6 to 9, so a good whose four description values are all empty gets
// no cce20:DescripcionesEspecificas.
constexpr Child kMercanciaChildren[] = {{.prototype = Proto<CfdiPrototype::cce20_DescripcionesEspecificas>,
                                         .attributes = kDescripcionAfterSix,
                                         .when = AnyOf(6, 4)}};
// The parent is the Mercancias function rather than a fixed locator, so the first good creates the
// container. The cursor then holds the new good.
constexpr Builder kAddMercancia{
    .name = "CCE20AddMercancia",
    .checks = kMercanciaChecks,
    .prototype = Proto<CfdiPrototype::cce20_Mercancia>,
    .parent = Mercancias,
    .attributes = kMercanciaAttrs,
    .children = kMercanciaChildren,
    .cursor = Ref<&CfdiDocument::CurrentCceMercancia>};

// Reads the goods cursor, the parent of extra descriptions.
constexpr auto kMercancia = At<&CfdiDocument::CurrentCceMercancia>;
constexpr std::string_view kNoMercancias =
    "(CCE20AddMercanciaDescripcionesEspecificas) Operacion descartada. Nodo <cce20:Mercancias> no existe. Tip: antes llamar ComercioExterior20AddMercancia";
// Checks the root, then the container, then the cursor; the last two share kNoMercancias.
constexpr Check kDescripcionesChecks[] = {
    RefuseIfMissing("cce20:ComercioExterior",
                    "(CCE20AddMercanciaDescripcionesEspecificas) Operacion descartada. Nodo <cce20:ComercioExterior> no existe. Tip: antes llamar SetComercioExterior20"),
    RefuseIfMissing("cce20:Mercancias", kNoMercancias), RefuseIfUnset(kMercancia, kNoMercancias)};
// Marca to NumeroSerie at arguments 0 to 3.
constexpr auto kDescripcionAttrs = Consecutive(kDescripcion, 0);
// Appended to the good the cursor holds, which is the last good added.
constexpr Builder kAddDescripciones{
    .name = "CCE20AddMercanciaDescripcionesEspecificas",
    .checks = kDescripcionesChecks,
    .prototype = Proto<CfdiPrototype::cce20_DescripcionesEspecificas>,
    .parent = kMercancia,
    .attributes = kDescripcionAttrs};

}  // namespace

void SetComercioExterior20(TimbradoBase& doc, std::string_view MotivoTraslado,
                           std::string_view ClaveDePedimento, std::string_view CertificadoOrigen,
                           std::string_view NumCertificadoOrigen, std::string_view NumeroExportadorConfiable,
                           std::string_view Incoterm, std::string_view Observaciones,
                           std::string_view TipoCambioUSD, std::string_view TotalUSD) {
  // The positions in this braced list are the FromArg indices of kRootAttrs. Reordering either
  // side moves values into other attributes, and an index past the list's end makes ArgAt throw,
  // which Build turns into an internal-error refusal.
  Build(doc, kSetComercioExterior,
        {MotivoTraslado, ClaveDePedimento, CertificadoOrigen, NumCertificadoOrigen, NumeroExportadorConfiable,
         Incoterm, Observaciones, TipoCambioUSD, TotalUSD});
}

void CCE20SetEmisor(TimbradoBase& doc, std::string_view Curp, std::string_view Calle,
                    std::string_view NumeroExterior, std::string_view NumeroInterior,
                    std::string_view Colonia, std::string_view Localidad, std::string_view Referencia,
                    std::string_view Municipio, std::string_view Estado, std::string_view Pais,
                    std::string_view CodigoPostal) {
  // Curp first, then the address in kAddress order, matching kAddressAfterOne.
  Build(doc, kSetEmisor,
        {Curp, Calle, NumeroExterior, NumeroInterior, Colonia, Localidad, Referencia, Municipio, Estado, Pais,
         CodigoPostal});
}

void CCE20AddPropietario(TimbradoBase& doc, std::string_view NumRegIdTrib, std::string_view ResidenciaFiscal) {
  Build(doc, kAddPropietario, {NumRegIdTrib, ResidenciaFiscal});
}

void CCE20SetReceptor(TimbradoBase& doc, std::string_view NumRegIdTrib, std::string_view Calle,
                      std::string_view NumeroExterior, std::string_view NumeroInterior,
                      std::string_view Colonia, std::string_view Localidad, std::string_view Referencia,
                      std::string_view Municipio, std::string_view Estado, std::string_view Pais,
                      std::string_view CodigoPostal) {
  // NumRegIdTrib, then the ten address values that AnyOf(1, 10) tests.
  Build(doc, kSetReceptor,
        {NumRegIdTrib, Calle, NumeroExterior, NumeroInterior, Colonia, Localidad, Referencia, Municipio, Estado,
         Pais, CodigoPostal});
}

void CCE20AddDestinatario(TimbradoBase& doc, std::string_view NumRegIdTrib, std::string_view Nombre,
                          std::string_view Calle, std::string_view NumeroExterior,
                          std::string_view NumeroInterior, std::string_view Colonia,
                          std::string_view Localidad, std::string_view Referencia,
                          std::string_view Municipio, std::string_view Estado, std::string_view Pais,
                          std::string_view CodigoPostal) {
  // Twelve values: 0 and 1 for the recipient, 2 to 11 for its address.
  Build(doc, kAddDestinatario,
        {NumRegIdTrib, Nombre, Calle, NumeroExterior, NumeroInterior, Colonia, Localidad, Referencia, Municipio,
         Estado, Pais, CodigoPostal});
}

void CCE20AddDestinatarioDomicilio(TimbradoBase& doc, std::string_view Calle, std::string_view NumeroExterior,
                                   std::string_view NumeroInterior, std::string_view Colonia,
                                   std::string_view Localidad, std::string_view Referencia,
                                   std::string_view Municipio, std::string_view Estado,
                                   std::string_view Pais, std::string_view CodigoPostal) {
  // Ten values at 0 to 9, matching kAddressAlone.
  Build(doc, kAddDestinatarioDomicilio,
        {Calle, NumeroExterior, NumeroInterior, Colonia, Localidad, Referencia, Municipio, Estado, Pais,
         CodigoPostal});
}

void CCE20AddMercancia(TimbradoBase& doc, std::string_view NoIdentificacion,
                       std::string_view FraccionArancelaria, std::string_view CantidadAduana,
                       std::string_view UnidadAduana, std::string_view ValorUnitarioAduana,
                       std::string_view ValorDolares, std::string_view Marca, std::string_view Modelo,
                       std::string_view SubModelo, std::string_view NumeroSerie) {
  // Ten values: six for the good, then the four that AnyOf(6, 4) tests.
  Build(doc, kAddMercancia,
        {NoIdentificacion, FraccionArancelaria, CantidadAduana, UnidadAduana, ValorUnitarioAduana, ValorDolares,
         Marca, Modelo, SubModelo, NumeroSerie});
}

void CCE20AddMercanciaDescripcionesEspecificas(TimbradoBase& doc, std::string_view Marca,
                                               std::string_view Modelo, std::string_view SubModelo,
                                               std::string_view NumeroSerie) {
  // Refused until a good has been added to this document and the goods cursor is set.
  Build(doc, kAddDescripciones, {Marca, Modelo, SubModelo, NumeroSerie});
}

}  // namespace flnx::complements
