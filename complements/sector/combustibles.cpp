/*
 * Builds the two fuel complements from Builder tables run by Build, and both follow one pattern.
 * The root call makes the root together with an empty purchase list. The purchase call appends a
 * purchase under that list and records it in a cursor field of CfdiDocument. The tax call appends
 * a line under the tax list of the purchase the cursor holds. These cursors,
 * CurrentConsumoConcepto and CurrentEccConcepto, are per-document state shared across calls, so
 * the calls must come in the order root, purchase, taxes. Consumo checks each step of that order,
 * while Estado de Cuenta checks less.
 */
#include "complements/sector/combustibles.h"

#include "document/builder_kit.h"
#include "foundation/dom_helpers.h"

namespace flnx::complements {
namespace {

using namespace timbrado;
using namespace timbrado::kit;

// A named direct child of a cursor's element: the current purchase's list of taxes.
template <auto Cursor, QName Name>
xml::Node ChildOf(TimbradoBase& doc) {
  // Both the cursor field and the child name are template arguments, so each use is a separate
  // function with no parameters besides the document, fit to serve as a Builder .parent.
  return FindChildByName(At<Cursor>(doc), Name.view());
}

// Consumo de Combustibles 1.1

constexpr std::string_view kConsumoRoot = "consumodecombustibles11:ConsumoDeCombustibles";
// Used by the checks of both Consumo adders.
constexpr std::string_view kConsumoConceptos = "consumodecombustibles11:Conceptos";
// Reads the purchase last recorded by ConsumoDeCombustibles11AddConcepto; the tax adder tests it
// and hangs its parent from it.
constexpr auto kConsumoConcepto = At<&CfdiDocument::CurrentConsumoConcepto>;

constexpr Check kSetConsumoChecks[] = {RefuseIfExists(
    kConsumoRoot,
    "(SetConsumoDeCombustibles11) Operacion descartada. Nodo <consumodecombustibles11:ConsumoDeCombustibles> creado previamente")};
constexpr Attr kConsumoRootAttrs[] = {FromArg("numeroDeCuenta", 0), FromArg("subTotal", 1),
                                      FromArg("total", 2)};
// The list has no .when, so it is made even when all three root values are empty.
constexpr Child kConsumoList[] = {{.prototype = Proto<CfdiPrototype::consumodecombustibles11_Conceptos>}};
constexpr Builder kSetConsumo{
    .name = "SetConsumoDeCombustibles11",
    .checks = kSetConsumoChecks,
    .prototype = Proto<CfdiPrototype::consumodecombustibles11_ConsumoDeCombustibles>,
    .parent = LiveComplemento,
    .declares = {"consumodecombustibles11", "/ConsumoDeCombustibles11",
                 "/sitio_internet/cfd/consumodecombustibles/consumodeCombustibles11.xsd"},
    .attributes = kConsumoRootAttrs,
    .children = kConsumoList};

// Checked in order: the root first, then its list, each with its own refusal text.
constexpr Check kConsumoConceptoChecks[] = {
    RefuseIfMissing(kConsumoRoot, "(ConsumoDeCombustibles11AddConcepto) Operacion descartada. Nodo <consumodecombustibles11:ConsumoDeCombustibles> no existe. Llamar funcion SetConsumoDeCombustibles11"),
    RefuseIfMissing(kConsumoConceptos, "(ConsumoDeCombustibles11AddConcepto) Operacion descartada. Nodo <consumodecombustibles11:Conceptos> no existe")};
// Positions 0 to 9, with tipoCombustible at 4 and cantidad at 5.
constexpr Attr kConsumoConceptoAttrs[] = {
    FromArg("identificador", 0),     FromArg("fecha", 1),          FromArg("rfc", 2),
    FromArg("claveEstacion", 3),     FromArg("tipoCombustible", 4), FromArg("cantidad", 5),
    FromArg("nombreCombustible", 6), FromArg("folioOperacion", 7), FromArg("valorUnitario", 8),
    FromArg("importe", 9)};
// Each purchase gets its own empty Determinados, which the tax adder later finds through the
// cursor.
constexpr Child kConsumoTaxList[] = {{.prototype = Proto<CfdiPrototype::consumodecombustibles11_Determinados>}};
// First takes the first Conceptos of that name, and .cursor then stores the new purchase in
// CurrentConsumoConcepto so that later tax lines attach to it.
constexpr Builder kConsumoAddConcepto{
    .name = "ConsumoDeCombustibles11AddConcepto",
    .checks = kConsumoConceptoChecks,
    .prototype = Proto<CfdiPrototype::consumodecombustibles11_ConceptoConsumoDeCombustibles>,
    .parent = First<"consumodecombustibles11:Conceptos">,
    .attributes = kConsumoConceptoAttrs,
    .children = kConsumoTaxList,
    .cursor = Ref<&CfdiDocument::CurrentConsumoConcepto>};

// Four checks from outer to inner: the root, its list, a purchase held in the cursor, and that
// purchase's Determinados; the last one makes sure the ChildOf parent below has an element to
// find.
constexpr Check kDeterminadoChecks[] = {
    RefuseIfMissing(kConsumoRoot, "(ConsumoDeCombustibles11AddConceptoDeterminado) Operacion descartada. Nodo <consumodecombustibles11:ConsumoDeCombustibles> no existe. No se ha llamado a la funcion SetConsumoDeCombustibles11"),
    RefuseIfMissing(kConsumoConceptos, "(ConsumoDeCombustibles11AddConceptoDeterminado) Operacion descartada. Nodo <consumodecombustibles11:Conceptos> no existe"),
    RefuseIfUnset(kConsumoConcepto, "(ConsumoDeCombustibles11AddConceptoDeterminado) Operacion descartada. No se ha llamado a la funcion ConsumoDeCombustibles11AddConcepto"),
    RefuseIfNoChild(kConsumoConcepto, "consumodecombustibles11:Determinados",
                    "(ConsumoDeCombustibles11AddConceptoDeterminado) Operacion descartada.  No existe elemento padre <consumodecombustibles11:Determinados>")};
// Three values, in the order ConsumoDeCombustibles11AddConceptoDeterminado passes them.
constexpr Attr kDeterminadoAttrs[] = {FromArg("impuesto", 0), FromArg("tasaOCuota", 1),
                                      FromArg("importe", 2)};
// The parent is worked out again on each call, so after a second purchase is added the next
// Determinado goes into the second purchase, not the first.
constexpr Builder kConsumoAddDeterminado{
    .name = "ConsumoDeCombustibles11AddConceptoDeterminado",
    .checks = kDeterminadoChecks,
    .prototype = Proto<CfdiPrototype::consumodecombustibles11_Determinado>,
    .parent = ChildOf<&CfdiDocument::CurrentConsumoConcepto, "consumodecombustibles11:Determinados">,
    .attributes = kDeterminadoAttrs};

// Estado de Cuenta de Combustibles 1.2

constexpr auto kEccConcepto = At<&CfdiDocument::CurrentEccConcepto>;

constexpr Check kSetEccChecks[] = {RefuseIfExists(
    "ecc12:EstadoDeCuentaCombustible",
    "(SetEstadoDeCuentaCombustible12) Operacion descartada. Nodo <ecc12:EstadoDeCuentaCombustible> creado previamente")};
// Positions 0 to 2, in the same order as the Consumo root's attributes but with capitalised names.
constexpr Attr kEccRootAttrs[] = {FromArg("NumeroDeCuenta", 0), FromArg("SubTotal", 1),
                                  FromArg("Total", 2)};
// As with Consumo, the list has no .when and is made with every root.
constexpr Child kEccList[] = {{.prototype = Proto<CfdiPrototype::ecc12_Conceptos>}};
constexpr Builder kSetEcc{
    .name = "SetEstadoDeCuentaCombustible12",
    .checks = kSetEccChecks,
    .prototype = Proto<CfdiPrototype::ecc12_EstadoDeCuentaCombustible>,
    .parent = LiveComplemento,
    .declares = {"ecc12", "/EstadoDeCuentaCombustible12",
                 "/sitio_internet/cfd/EstadoDeCuentaCombustible/ecc12.xsd"},
    .attributes = kEccRootAttrs,
    .children = kEccList};

// A purchase is made ready before its list is looked for, so a refusal only discards it: the
// check before the element says the same.
constexpr Check kEccConceptoChecks[] = {RefuseIfMissing(
    "ecc12:Conceptos", "(ecc12SetConceptos) Operacion descartada. No existe elemento padre <ecc12:Conceptos>")};
// Cantidad sits at 4 and TipoCombustible at 5, the reverse of Consumo's positions; the wrapper
// passes them in this order, so changing only one side would write each value under the other's
// name.
constexpr Attr kEccConceptoAttrs[] = {
    FromArg("Identificador", 0),  FromArg("Fecha", 1),           FromArg("Rfc", 2),
    FromArg("ClaveEstacion", 3),  FromArg("Cantidad", 4),        FromArg("TipoCombustible", 5),
    FromArg("Unidad", 6),         FromArg("NombreCombustible", 7), FromArg("FolioOperacion", 8),
    FromArg("ValorUnitario", 9),  FromArg("Importe", 10)};
// Each purchase gets its own empty Traslados, which the tax adder finds through
// CurrentEccConcepto.
constexpr Child kEccTaxList[] = {{.prototype = Proto<CfdiPrototype::ecc12_Traslados>}};
// .cursor stores the new purchase in CurrentEccConcepto, so later Traslado calls attach to the
// purchase added last.
constexpr Builder kEccAddConcepto{
    .name = "EstadoDeCuentaCombustible12AddConcepto",
    .checks = kEccConceptoChecks,
    .prototype = Proto<CfdiPrototype::ecc12_ConceptoEstadoDeCuentaCombustible>,
    .parent = First<"ecc12:Conceptos">,
    .attributes = kEccConceptoAttrs,
    .children = kEccTaxList,
    .cursor = Ref<&CfdiDocument::CurrentEccConcepto>};

// Only the cursor and its Traslados are checked; unlike Consumo's tax adder, the root and the
// purchase list are not looked for.
constexpr Check kEccTrasladoChecks[] = {
    RefuseIfUnset(kEccConcepto, "(EstadoDeCuentaCombustible12AddConceptoTraslado) Operacion descartada. No se ha llamado al metodo EstadoDeCuentaCombustible12AddConcepto"),
    RefuseIfNoChild(kEccConcepto, "ecc12:Traslados",
                    "(EstadoDeCuentaCombustible12AddConceptoTraslado) Operacion descartada.  No existe elemento padre <ecc12:Traslados>")};
// Three values, in the order EstadoDeCuentaCombustible12AddConceptoTraslado passes them.
constexpr Attr kEccTrasladoAttrs[] = {FromArg("Impuesto", 0), FromArg("TasaOCuota", 1),
                                      FromArg("Importe", 2)};
constexpr Builder kEccAddTraslado{
    .name = "EstadoDeCuentaCombustible12AddConceptoTraslado",
    .checks = kEccTrasladoChecks,
    .prototype = Proto<CfdiPrototype::ecc12_Traslado>,
    .parent = ChildOf<&CfdiDocument::CurrentEccConcepto, "ecc12:Traslados">,
    .attributes = kEccTrasladoAttrs};

}  // namespace

void SetConsumoDeCombustibles11(TimbradoBase& doc, std::string_view numeroDeCuenta,
                                std::string_view subTotal, std::string_view total) {
  // The three values map to the positions in kConsumoRootAttrs.
  Build(doc, kSetConsumo, {numeroDeCuenta, subTotal, total});
}

void ConsumoDeCombustibles11AddConcepto(
    TimbradoBase& doc, std::string_view identificador, std::string_view fecha, std::string_view rfc,
    std::string_view claveEstacion, std::string_view tipoCombustible, std::string_view cantidad,
    std::string_view nombreCombustible, std::string_view folioOperacion,
    std::string_view valorUnitario, std::string_view importe) {
  // Ten values, in the positions set by kConsumoConceptoAttrs.
  Build(doc, kConsumoAddConcepto,
        {identificador, fecha, rfc, claveEstacion, tipoCombustible, cantidad, nombreCombustible,
         folioOperacion, valorUnitario, importe});
}

void ConsumoDeCombustibles11AddConceptoDeterminado(TimbradoBase& doc, std::string_view impuesto,
                                                   std::string_view tasaOCuota,
                                                   std::string_view importe) {
  // The parent comes from the cursor that the last purchase call set.
  Build(doc, kConsumoAddDeterminado, {impuesto, tasaOCuota, importe});
}

void SetEstadoDeCuentaCombustible12(TimbradoBase& doc, std::string_view NumeroDeCuenta,
                                    std::string_view SubTotal, std::string_view Total) {
  Build(doc, kSetEcc, {NumeroDeCuenta, SubTotal, Total});
}

void EstadoDeCuentaCombustible12AddConcepto(
    TimbradoBase& doc, std::string_view Identificador, std::string_view Fecha, std::string_view Rfc,
    std::string_view ClaveEstacion, std::string_view Cantidad, std::string_view TipoCombustible,
    std::string_view Unidad, std::string_view NombreCombustible, std::string_view FolioOperacion,
    std::string_view ValorUnitario, std::string_view Importe) {
  // Eleven values; Cantidad goes before TipoCombustible, to match kEccConceptoAttrs.
  Build(doc, kEccAddConcepto,
        {Identificador, Fecha, Rfc, ClaveEstacion, Cantidad, TipoCombustible, Unidad,
         NombreCombustible, FolioOperacion, ValorUnitario, Importe});
}

void EstadoDeCuentaCombustible12AddConceptoTraslado(TimbradoBase& doc, std::string_view Impuesto,
                                                    std::string_view TasaOCuota,
                                                    std::string_view Importe) {
  // The target purchase is whatever CurrentEccConcepto holds at the time of the call.
  Build(doc, kEccAddTraslado, {Impuesto, TasaOCuota, Importe});
}

}  // namespace flnx::complements
