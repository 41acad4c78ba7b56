/*
 * Defines the two Concepto complements as builder tables run by the kit's Build. Each table lists
 * its refusal checks, a prototype element, the parent resolver that gives the current Concepto's
 * ComplementoConcepto container, and the argument positions its attributes take. The iedu
 * complement is a plain table. The vehicle complement runs through a hook: the hook declares the
 * namespace itself, tests for a Concepto, applies an inner table without checks, and then removes
 * the namespace declaration that came with the copied element. HoldsAnotherKind reads
 * CurrentComplementoConcepto, so a container keeps to one kind of complement.
 */
#include "complements/payroll/concepto_complementos.h"

#include <string>

#include "document/builder_kit.h"
#include "document/complemento.h"
#include "foundation/dom_helpers.h"

namespace flnx::complements {
namespace {

using namespace timbrado::kit;
using timbrado::CfdiDocument;
using timbrado::CfdiPrototype;

// An unchecked static_cast: every TimbradoBase passed to these builders must really be a
// CfdiDocument.
CfdiDocument& Cfdi(TimbradoBase& doc) { return static_cast<CfdiDocument&>(doc); }

// True when the current Concepto's container starts with a node other than an `Own` element.
template <QName Own>
bool HoldsAnotherKind(TimbradoBase& doc, Args) {
  // Without a container there is nothing to clash with, so the call is not refused on this ground.
  const xml::Node container = Cfdi(doc).CurrentComplementoConcepto;
  if (!container) return false;
  const xml::Node first = container.FirstChild();
  // An empty container also passes. The test compares qualified names as text: if
  // iedu:instEducativas comes first, a VentaVehiculos call is refused, but a second VentaVehiculos
  // element is allowed.
  return first && first.Name() != Own.view();
}

// Both tables use this parent resolver, so both complements share the same container of the
// current Concepto.
xml::Node Container(TimbradoBase& doc) { return timbrado::ConceptoComplementoContainer(Cfdi(doc)); }

// The kind check is listed ahead of the Concepto check.
constexpr Check kIeduChecks[] = {
    RefuseIf(HoldsAnotherKind<"iedu:instEducativas">,
             "(AddConceptoComplementoIedu10) Operacion descartada. Por Concepto, solo un ComplementoConcepto es permitido"),
    RefuseIfUnset(At<&CfdiDocument::CurrentConcepto>,
                  "(AddConceptoComplementoIedu10) No se ha definido ningun concepto. Utilice AddConcepto_cfdiXX antes")};
// The indexes follow the initializer order in AddConceptoComplementoIedu10; AddinstEducativas
// reorders its own parameters into this order.
constexpr Attr kIeduAttrs[] = {FromArg("nombreAlumno", 0), FromArg("CURP", 1), FromArg("nivelEducativo", 2),
                               FromArg("autRVOE", 3), FromArg("rfcPago", 4)};
constexpr Builder kIedu{
    .name = "AddConceptoComplementoIedu10",
    .checks = kIeduChecks,
    .prototype = Proto<CfdiPrototype::iedu_instEducativas>,
    .parent = Container,
    .declares = {"iedu", "/iedu", "/sitio_internet/cfd/iedu/iedu.xsd"},
    .attributes = kIeduAttrs};

// This is kept apart from the builder's declares field because AddVehiculo declares it by hand.
constexpr Declares kVehiculosNs{"ventavehiculos", "/ventavehiculos",
                                "/sitio_internet/cfd/ventavehiculos/ventavehiculos11.xsd"};
constexpr Attr kVehiculoAttrs[] = {FromArg("ClaveVehicular", 0), FromArg("Niv", 1)};
// The customs attributes take arguments 2 to 4: numero, fecha and aduana.
constexpr Attr kAduanaAttrs[] = {FromArg("numero", 2), FromArg("fecha", 3), FromArg("aduana", 4)};
// AnyOf(2, 3) covers arguments 2, 3 and 4. With numero and fecha empty and aduana given,
// InformacionAduanera is still made.
constexpr Child kVehiculoChildren[] = {{.prototype = Proto<CfdiPrototype::ventavehiculos_InformacionAduanera>,
                                        .attributes = kAduanaAttrs,
                                        .when = AnyOf(2, 3)}};
// The element alone; the namespace is the hook's.
constexpr Builder kVehiculoElement{
    .name = "AddConceptoComplementoVentaVehiculos11",
    .prototype = Proto<CfdiPrototype::ventavehiculos_VentaVehiculos>,
    .parent = Container,
    .attributes = kVehiculoAttrs,
    .children = kVehiculoChildren};

// The steps run in a set order: declare, then test the Concepto, then build. A call refused for
// lacking a Concepto has already declared the namespace. Once a container exists, the namespace is
// not declared again.
void AddVehiculo(TimbradoBase& doc, const Builder&, Args args) {
  CfdiDocument& d = Cfdi(doc);
  if (!d.CurrentComplementoConcepto) DeclareNamespace(doc, kVehiculosNs);
  if (!d.CurrentConcepto)
    return Refuse(doc,
                  "(AddConceptoComplementoVentaVehiculos11) No se ha definido ningun concepto. Tip: Utilice AddConcepto_cfdiXX antes");
  // Apply returns the element it made. Removing the declaration copied from the prototype leaves
  // only the one DeclareNamespace placed.
  DropCopiedDeclaration(Apply(doc, kVehiculoElement, args), kVehiculosNs);
}

constexpr Check kVehiculoChecks[] = {RefuseIf(
    HoldsAnotherKind<"ventavehiculos:VentaVehiculos">,
    "(AddConceptoComplementoVentaVehiculos11) Operacion descartada. Por Concepto, solo un ComplementoConcepto es permitido")};
// This table has no prototype or parent; after its check, the hook does all the building.
constexpr Builder kVehiculo{
    .name = "AddConceptoComplementoVentaVehiculos11",
    .checks = kVehiculoChecks,
    .hook = AddVehiculo};

}  // namespace

void AddConceptoComplementoIedu10(TimbradoBase& doc, std::string_view nombreAlumno, std::string_view CURP,
                                  std::string_view nivelEducativo, std::string_view autRVOE,
                                  std::string_view rfcPago) {
  // The order of this list sets the argument indexes that kIeduAttrs and the other tables refer
  // to.
  Build(doc, kIedu, {nombreAlumno, CURP, nivelEducativo, autRVOE, rfcPago});
}

void AddinstEducativas(TimbradoBase& doc, std::string_view CURP, std::string_view autRVOE,
                       std::string_view nivelEducativo, std::string_view nombreAlumno, std::string_view rfcPago) {
  // Only reorders the values: CURP and autRVOE come first here, but nombreAlumno is index 0 for
  // the builder.
  AddConceptoComplementoIedu10(doc, nombreAlumno, CURP, nivelEducativo, autRVOE, rfcPago);
}

void AddConceptoComplementoVentaVehiculos11(TimbradoBase& doc, std::string_view ClaveVehicular,
                                            std::string_view Niv, std::string_view numero,
                                            std::string_view fecha, std::string_view aduana) {
  // Arguments 0 and 1 fill the vehicle element; arguments 2 to 4 fill its customs child.
  Build(doc, kVehiculo, {ClaveVehicular, Niv, numero, fecha, aduana});
}

}  // namespace flnx::complements
