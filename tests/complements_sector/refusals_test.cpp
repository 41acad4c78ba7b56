// The refusals of the six sector complements, each message exact (double blanks and odd names
// included): the document is aborted and its tree unchanged, except the Gastos Hidrocarburos root
// that stays when related-document values come without an expense. Then the same builders handed
// a withholding document, and the cursor builders after a whole-document replacement.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "builders/builders_test_util.h"
#include "complements/sector/combustibles.h"
#include "complements/sector/destruccion.h"
#include "complements/sector/hidrocarburos.h"
#include "complements/sector/renovacion_vehiculos.h"
#include "document/complete_xml.h"
#include "flnx/retenciones.h"
#include "sector_test_util.h"

namespace flnx::test {
namespace {

using namespace complements;
using timbrado::TimbradoBase;
using Step = std::function<void(TimbradoBase&)>;

// Each builder with its values empty, or with just enough to make the groups the case needs.
void SetRenov(TimbradoBase& d) { SetRenovSustitVehiculos10(d, "01"); }
// Empty values are accepted once the root exists, because Both(SetRenov, AddRenov) must pass as a
// setup before the second call is refused.
void AddRenov(TimbradoBase& d) {
  RenovSustitVehiculos10AddRenovVehicular(d, "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                                          "", "");
}
// Used only as a refused call, never as a setup.
void AddUsed(TimbradoBase& d) {
  RenovSustitVehiculos10AddRenovVehicularVehiculoUsado(d, "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                                                       "");
}
void AddSustit(TimbradoBase& d) {
  RenovSustitVehiculos10AddSustitVehicular(d, "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                                           "", "", "", "");
}
// Every value is empty; even so, the second call must find the first node and refuse.
void SetDestruccion(TimbradoBase& d) {
  SetDestruccion10(d, "", "", "", "", "", "", "", "", "", "", "", "", "", "");
}
// Also creates consumodecombustibles11:Conceptos, which the Without cases remove to reach that
// node's own refusal.
void SetConsumo(TimbradoBase& d) { SetConsumoDeCombustibles11(d, "1", "", "2"); }
// After SetConsumo this also creates consumodecombustibles11:Determinados, the node removed in the
// last Consumo case.
void AddConsumo(TimbradoBase& d) {
  ConsumoDeCombustibles11AddConcepto(d, "", "", "", "", "", "", "", "", "", "");
}
void AddDeterminado(TimbradoBase& d) { ConsumoDeCombustibles11AddConceptoDeterminado(d, "", "", ""); }
void SetEcc(TimbradoBase& d) { SetEstadoDeCuentaCombustible12(d, "1", "", "2"); }
// Refused without its root, its expected message is prefixed by ecc12SetConceptos rather than by
// the called builder. After SetEcc it creates ecc12:Traslados.
void AddEcc(TimbradoBase& d) {
  EstadoDeCuentaCombustible12AddConcepto(d, "", "", "", "", "", "", "", "", "", "", "");
}
void AddEccTraslado(TimbradoBase& d) { EstadoDeCuentaCombustible12AddConceptoTraslado(d, "", "", ""); }
// Creates the root with no children and logs Erogacion.Data.Input.Empty, as the info-line test
// checks.
void SetGastos(TimbradoBase& d) {
  SetGastosHidrocarburos10(d, "C-1", "A-1", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "");
}
// Related-document values without an expense.
void SetGastosDocumentoOnly(TimbradoBase& d) {
  // The only value past the first two sits in a related-document position. The abort it causes
  // still leaves the root in the tree.
  SetGastosHidrocarburos10(d, "C-1", "A-1", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "05",
                           "");
}
// Accepted after SetGastos: it makes an empty gceh:Erogacion and points the expense cursor at it.
void AddErogacion(TimbradoBase& d) {
  gceh10AddErogacion(d, "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "");
}
void AddGcehDocumento(TimbradoBase& d) {
  gceh10AddDocumentoRelacionado(d, "", "", "", "", "", "", "", "", "", "", "", "", "", "", "");
}
void SetIngresos(TimbradoBase& d) { SetIngresosHidrocarburos10(d, "C-2", "1.00", "1.000", "", "", ""); }
void AddIngresoDocumento(TimbradoBase& d) { ieeh10AddDocumentoRelacionado(d, "", "", ""); }

// Takes away an element the builders always make, to reach the refusals for its absence.
Step Without(const char* name, Step before) {
  // The name is a literal and the setup is copied into the closure, so both outlive the call. The
  // element is removed through the DOM, not a builder, so no abort or log line is added and the
  // setup assertion still holds.
  return [name, before](TimbradoBase& d) {
    before(d);
    xml::Node n = FindElementByName(name, d.Dom.get());
    n.Parent().RemoveChild(n);
  };
}
// Runs a, then b, on the same document; used to build the prerequisite groups a refusal needs.
Step Both(Step a, Step b) {
  return [a, b](TimbradoBase& d) { a(d); b(d); };
}
// The setup for refusals that need no complement at all.
void Nothing(TimbradoBase&) {}

struct Refusal {
  Step setup;
  Step call;
  std::string message;
};

// Some prerequisite orders are visible here. Used-vehicle data after only a substitution names
// RenovSustitVehiculos10AddRenovVehicular. A traslado names the concept builder both with and
// without the ecc root, so its concept check comes first.
const std::vector<Refusal> kRefusals = {
    {SetRenov, SetRenov,
     "(SetRenovSustitVehiculos10) Operacion descartada. Ya existe un complemento renovacionysustitucionvehiculos"},
    {Nothing, AddRenov,
     "(RenovSustitVehiculos10AddRenovVehicular) Operacion descartada. No se ha llamado al metodo SetRenovSustitVehiculos10"},
    {Nothing, AddUsed,
     "(RenovSustitVehiculos10AddRenovVehicularVehiculoUsado) Operacion descartada. No se ha llamado al metodo SetRenovSustitVehiculos10"},
    {Nothing, AddSustit,
     "(RenovSustitVehiculos10AddSustitVehicular) Operacion descartada. No se ha llamado al metodo SetRenovSustitVehiculos10"},
    {Both(SetRenov, AddSustit), AddUsed,
     "(RenovSustitVehiculos10AddRenovVehicularVehiculoUsado) Operacion descartada. No se ha llamado al metodo RenovSustitVehiculos10AddRenovVehicular"},
    {Both(SetRenov, AddRenov), AddRenov,
     "(RenovSustitVehiculos10AddRenovVehicular) Operacion descartada. Solo puede existir 1 elemento DecretoRenovVehicular por complemento renovacionysustitucionvehiculos"},
    {Both(SetRenov, AddSustit), AddSustit,
     "(RenovSustitVehiculos10AddSustitVehicular) Operacion descartada. Solo puede existir 1 elemento DecretoSustitVehicular por complemento renovacionysustitucionvehiculos"},
    {SetDestruccion, SetDestruccion,
     "(SetDestruccion10) Operacion descartada. Nodo <destruccion:certificadodedestruccion> creado previamente"},
    {SetConsumo, SetConsumo,
     "(SetConsumoDeCombustibles11) Operacion descartada. Nodo <consumodecombustibles11:ConsumoDeCombustibles> creado previamente"},
    {Nothing, AddConsumo,
     "(ConsumoDeCombustibles11AddConcepto) Operacion descartada. Nodo <consumodecombustibles11:ConsumoDeCombustibles> no existe. Llamar funcion SetConsumoDeCombustibles11"},
    {Without("consumodecombustibles11:Conceptos", SetConsumo), AddConsumo,
     "(ConsumoDeCombustibles11AddConcepto) Operacion descartada. Nodo <consumodecombustibles11:Conceptos> no existe"},
    {Nothing, AddDeterminado,
     "(ConsumoDeCombustibles11AddConceptoDeterminado) Operacion descartada. Nodo <consumodecombustibles11:ConsumoDeCombustibles> no existe. No se ha llamado a la funcion SetConsumoDeCombustibles11"},
    {Without("consumodecombustibles11:Conceptos", SetConsumo), AddDeterminado,
     "(ConsumoDeCombustibles11AddConceptoDeterminado) Operacion descartada. Nodo <consumodecombustibles11:Conceptos> no existe"},
    {SetConsumo, AddDeterminado,
     "(ConsumoDeCombustibles11AddConceptoDeterminado) Operacion descartada. No se ha llamado a la funcion ConsumoDeCombustibles11AddConcepto"},
    {Without("consumodecombustibles11:Determinados", Both(SetConsumo, AddConsumo)), AddDeterminado,
     "(ConsumoDeCombustibles11AddConceptoDeterminado) Operacion descartada.  No existe elemento padre <consumodecombustibles11:Determinados>"},
    {SetEcc, SetEcc,
     "(SetEstadoDeCuentaCombustible12) Operacion descartada. Nodo <ecc12:EstadoDeCuentaCombustible> creado previamente"},
    {Nothing, AddEcc, "(ecc12SetConceptos) Operacion descartada. No existe elemento padre <ecc12:Conceptos>"},
    {Nothing, AddEccTraslado,
     "(EstadoDeCuentaCombustible12AddConceptoTraslado) Operacion descartada. No se ha llamado al metodo EstadoDeCuentaCombustible12AddConcepto"},
    {SetEcc, AddEccTraslado,
     "(EstadoDeCuentaCombustible12AddConceptoTraslado) Operacion descartada. No se ha llamado al metodo EstadoDeCuentaCombustible12AddConcepto"},
    {Without("ecc12:Traslados", Both(SetEcc, AddEcc)), AddEccTraslado,
     "(EstadoDeCuentaCombustible12AddConceptoTraslado) Operacion descartada.  No existe elemento padre <ecc12:Traslados>"},
    {SetGastos, SetGastos,
     "(SetGastosHidrocarburos10) Operacion descartada. Solo 1 complemento gceh:GastosHidrocarburos10 es permitido"},
    {Nothing, AddErogacion,
     "(GastosHidrocarburos10AddErogacion) Operacion descartada. No se ha llamado al metodo SetGastosHidrocarburos10"},
    {Nothing, AddGcehDocumento,
     "(gceh10AddDocumentoRelacionado) Operacion descartada. No se ha llamado al metodo SetGastosHidrocarburos10"},
    {SetGastos, AddGcehDocumento,
     "(gceh10AddDocumentoRelacionado) Operacion descartada. No se ha llamado al metodo gceh10AddErogacion"},
    {SetIngresos, SetIngresos,
     "(SetIngresosHidrocarburos10) Operacion descartada. Solo 1 complemento ieeh:IngresosHidrocarburos es permitido"},
    {Nothing, AddIngresoDocumento,
     "(ieeh10AddDocumentoRelacionado) Operacion descartada. No se ha llamado al metodo SetIngresosHidrocarburos10"},
};

TEST(SectorRefusals, EachAbortsWithItsMessageAndLeavesTheTreeAsItWas) {
  for (const Refusal& r : kRefusals) {
    SCOPED_TRACE(r.message);
    auto doc = NewCfdi();
    // An empty setup must not abort. ASSERT ends the test at the first setup that does.
    r.setup(*doc);
    ASSERT_FALSE(doc->State.Aborted) << doc->State.AbortText.Text();
    const std::string before = Markup(*doc);
    // Marks the log length, so only lines written by the refused call are read.
    const std::size_t mark = doc->Log.GetLogText().size();
    r.call(*doc);
    EXPECT_TRUE(doc->State.Aborted);
    EXPECT_EQ(doc->State.AbortText.Text(), r.message);
    // Setup groups created before the refusal must survive it untouched.
    EXPECT_EQ(Markup(*doc), before);
    const std::vector<std::string> lines = LogLinesSince(*doc, mark);
    ASSERT_EQ(lines.size(), 2u);  // the builder's trace line, then the abort
    // The abort line wraps the exact message between "|*|Error.Abort|" and "|*|".
    EXPECT_EQ(lines[1], "|*|Error.Abort|" + r.message + "|*|");
  }
}

TEST(SectorRefusals, GastosRootStaysWhenRelatedDocumentValuesComeWithoutAnExpense) {
  auto doc = NewCfdi();
  const std::size_t mark = doc->Log.GetLogText().size();
  // Its values pass the root checks, then fail the related-document check after the root is
  // placed.
  SetGastosDocumentoOnly(*doc);
  EXPECT_EQ(doc->State.AbortText.Text(),
            "(SetGastosHidrocarburos10) Operacion descartada. Se especifico informacion de DocumentoRelacionado pero no "
            "de Erogacion");
  // The root is appended as the last child of the live complement, despite the abort.
  EXPECT_EQ(ChildNames(doc->LiveComplemento).back(), "gceh:GastosHidrocarburos");
  xml::Node root = FindElementByName("gceh:GastosHidrocarburos", doc->Dom.get());
  // The exact list also shows that the related-document value does not become an attribute of the
  // root.
  EXPECT_EQ(AttributeNames(root), (std::vector<std::string>{"Version", "NumeroContrato", "AreaContractual"}));
  EXPECT_TRUE(ChildNames(root).empty());
  // The namespace declaration is checked on the node Root returns for the document.
  EXPECT_EQ(GetAttributeValue(Root(*doc), "xmlns:gceh"), "http://www.sat.gob.mx/GastosHidrocarburos10");
  const std::vector<std::string> lines = LogLinesSince(*doc, mark);
  // The second line shows the namespace was added before the refusal was logged.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].rfind("|>|FLNX_AddNameSpace|xmlns:gceh|", 0), 0u);
  // Aborted: what follows only records its call.
  AddErogacion(*doc);
  EXPECT_TRUE(ChildNames(root).empty());
}

TEST(SectorRefusals, InfoLinesForMissingGroupsDoNotAbort) {
  struct Case {
    Step call;
    std::vector<std::string> info;  // the "Info" lines written
    std::vector<std::string> made;  // the root's children afterwards
  };
  // Each case gives the Info lines in the order they are written and the root's children in tree
  // order.
  const Case cases[] = {
      {SetGastos, {"Erogacion.Data.Input.Empty"}, {}},
      {[](TimbradoBase& d) {
         // A value in an expense position makes gceh:Erogacion. The empty related-document values
         // only log their Info line.
         SetGastosHidrocarburos10(d, "C-1", "", "Costo", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                                  "", "");
       },
       {"DocumentoRelacionado.Data.Input.Empty"},
       {"gceh:Erogacion"}},
      {Both(SetGastos, AddErogacion), {"Erogacion.Data.Input.Empty", "DocumentoRelacionado.Data.Input.Empty"},
       {"gceh:Erogacion"}},
  };
  for (const Case& c : cases) {
    auto doc = NewCfdi();
    c.call(*doc);
    EXPECT_FALSE(doc->State.Aborted) << doc->State.AbortText.Text();
    std::vector<std::string> info;
    // Reads the whole log from offset zero, because the document starts empty here.
    for (const std::string& line : LogLinesSince(*doc, 0))
      if (line.rfind("|*|Info|", 0) == 0) info.push_back(line.substr(8, line.size() - 11));
    EXPECT_EQ(info, c.info);
    xml::Node root = FindElementByName("gceh:GastosHidrocarburos", doc->Dom.get());
    EXPECT_EQ(ChildNames(root), c.made);
    xml::Node erogacion = FindElementByName("gceh:Erogacion", doc->Dom.get());
    // In the first case no expense exists, so the cursor must be empty as well; otherwise it must
    // be the one created.
    EXPECT_EQ(doc->CurrentGcehErogacion, erogacion);
    // Only empty values were given, so no groups appear under the expense.
    if (erogacion) EXPECT_TRUE(ChildNames(erogacion).empty());
  }
}

// A withholding document: the root builders refuse as methods of CFDI 4.0; the others, whose
// first check looks for their complement by name and finds none, with their own message.
TEST(SectorRefusals, AWithholdingDocumentIsRefusedAndLeftAsItWas) {
  struct Case {
    Step call;
    std::string message;
  };
  // A shared suffix for the root builders; each message adds its builder's name before it.
  const std::string cfdiOnly = ") Operacion descartada. Metodo valido unicamente para version cfdi40";
  // AddEccTraslado is the one add builder expected to give the CFDI 4.0 message. AddEcc again
  // reports through ecc12SetConceptos.
  const Case cases[] = {
      {SetRenov, "(SetRenovSustitVehiculos10" + cfdiOnly},
      {AddRenov, "(RenovSustitVehiculos10AddRenovVehicular) Operacion descartada. No se ha llamado al metodo SetRenovSustitVehiculos10"},
      {AddUsed, "(RenovSustitVehiculos10AddRenovVehicularVehiculoUsado) Operacion descartada. No se ha llamado al metodo SetRenovSustitVehiculos10"},
      {AddSustit, "(RenovSustitVehiculos10AddSustitVehicular) Operacion descartada. No se ha llamado al metodo SetRenovSustitVehiculos10"},
      {SetDestruccion, "(SetDestruccion10" + cfdiOnly},
      {SetConsumo, "(SetConsumoDeCombustibles11" + cfdiOnly},
      {AddConsumo, "(ConsumoDeCombustibles11AddConcepto) Operacion descartada. Nodo <consumodecombustibles11:ConsumoDeCombustibles> no existe. Llamar funcion SetConsumoDeCombustibles11"},
      {AddDeterminado, "(ConsumoDeCombustibles11AddConceptoDeterminado) Operacion descartada. Nodo <consumodecombustibles11:ConsumoDeCombustibles> no existe. No se ha llamado a la funcion SetConsumoDeCombustibles11"},
      {SetEcc, "(SetEstadoDeCuentaCombustible12" + cfdiOnly},
      {AddEcc, "(ecc12SetConceptos) Operacion descartada. No existe elemento padre <ecc12:Conceptos>"},
      {AddEccTraslado, "(EstadoDeCuentaCombustible12AddConceptoTraslado" + cfdiOnly},
      {SetGastos, "(SetGastosHidrocarburos10" + cfdiOnly},
      {AddErogacion, "(GastosHidrocarburos10AddErogacion) Operacion descartada. No se ha llamado al metodo SetGastosHidrocarburos10"},
      {AddGcehDocumento, "(gceh10AddDocumentoRelacionado) Operacion descartada. No se ha llamado al metodo SetGastosHidrocarburos10"},
      {[](TimbradoBase& d) { gceh10AddActividades(d, "01"); }, "(gceh10AddActividades) Operacion descartada. No se ha llamado al metodo SetGastosHidrocarburos10"},
      {[](TimbradoBase& d) { gceh10AddSubActividades(d, "001"); }, "(gceh10AddSubActividades) Operacion descartada. No se ha llamado al metodo SetGastosHidrocarburos10"},
      {[](TimbradoBase& d) { gceh10AddTareas(d, "0001"); }, "(gceh10AddTareas) Operacion descartada. No se ha llamado al metodo SetGastosHidrocarburos10"},
      {[](TimbradoBase& d) { gceh10AddCentroCostos(d, "C"); }, "(gceh10AddCentroCostos) Operacion descartada. No se ha llamado al metodo SetGastosHidrocarburos10"},
      {[](TimbradoBase& d) { gceh10AddYacimientos(d, "Y"); }, "(gceh10AddYacimientos) Operacion descartada. No se ha llamado al metodo SetGastosHidrocarburos10"},
      {[](TimbradoBase& d) { gceh10AddPozos(d, "P"); }, "(gceh10AddPozos) Operacion descartada. No se ha llamado al metodo SetGastosHidrocarburos10"},
      {SetIngresos, "(SetIngresosHidrocarburos10" + cfdiOnly},
      {AddIngresoDocumento, "(ieeh10AddDocumentoRelacionado) Operacion descartada. No se ha llamado al metodo SetIngresosHidrocarburos10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Each case gets its own withholding handle, freed at the end of its iteration. Head resolves
    // the handle through the document registry.
    FLNX_HANDLE h = FLNXRET_NewWithLog("2.0", "");
    TimbradoBase& ret = Head(h);
    // The raw DOM text is compared here instead of Markup.
    const std::string before = ret.Dom->Xml();
    const std::size_t mark = ret.Log.GetLogText().size();
    c.call(ret);
    EXPECT_TRUE(ret.State.Aborted);
    EXPECT_EQ(ret.State.AbortText.Text(), c.message);
    EXPECT_EQ(ret.Dom->Xml(), before);
    // The first line logged after the call must start with "|>|FLNXRET_".
    EXPECT_EQ(LogLinesSince(ret, mark)[0].rfind("|>|FLNXRET_", 0), 0u);
    FLNXRET_Free(h);
  }
}

// After a whole-document replacement the cursors point nowhere: every builder that reads one
// refuses with its own message instead of writing into the replaced tree.
TEST(SectorRefusals, CursorBuildersRefuseAfterAWholeDocumentReplacement) {
  // The source tree has a sub-activity and a reservoir, which the replaced document never built
  // itself.
  auto full = NewCfdi();
  SetRenov(*full);
  AddRenov(*full);
  SetConsumo(*full);
  AddConsumo(*full);
  SetEcc(*full);
  AddEcc(*full);
  SetGastos(*full);
  AddErogacion(*full);
  gceh10AddActividades(*full, "01");
  gceh10AddSubActividades(*full, "001");
  gceh10AddCentroCostos(*full, "C");
  gceh10AddYacimientos(*full, "Y");
  ASSERT_FALSE(full->State.Aborted) << full->State.AbortText.Text();
  // This markup later replaces the whole tree of each test document.
  const std::string markup = Markup(*full);

  struct Case {
    Step call;
    std::string message;
  };
  // Every gceh level, whatever its own parent, names gceh10AddErogacion: the expense cursor is
  // checked first and is empty.
  const Case cases[] = {
      {AddUsed, "(RenovSustitVehiculos10AddRenovVehicularVehiculoUsado) Operacion descartada. No se ha llamado al metodo RenovSustitVehiculos10AddRenovVehicular"},
      {AddDeterminado, "(ConsumoDeCombustibles11AddConceptoDeterminado) Operacion descartada. No se ha llamado a la funcion ConsumoDeCombustibles11AddConcepto"},
      {AddEccTraslado, "(EstadoDeCuentaCombustible12AddConceptoTraslado) Operacion descartada. No se ha llamado al metodo EstadoDeCuentaCombustible12AddConcepto"},
      {AddGcehDocumento, "(gceh10AddDocumentoRelacionado) Operacion descartada. No se ha llamado al metodo gceh10AddErogacion"},
      {[](TimbradoBase& d) { gceh10AddActividades(d, "01"); }, "(gceh10AddActividades) Operacion descartada. No se ha llamado al metodo gceh10AddErogacion"},
      {[](TimbradoBase& d) { gceh10AddTareas(d, "0001"); }, "(gceh10AddTareas) Operacion descartada. No se ha llamado al metodo gceh10AddErogacion"},
      {[](TimbradoBase& d) { gceh10AddPozos(d, "P"); }, "(gceh10AddPozos) Operacion descartada. No se ha llamado al metodo gceh10AddErogacion"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Before the replacement each document has live cursors of its own: an expense, an activity
    // and a cost centre.
    auto doc = NewCfdi();
    SetRenov(*doc);
    AddRenov(*doc);
    SetConsumo(*doc);
    AddConsumo(*doc);
    SetEcc(*doc);
    AddEcc(*doc);
    SetGastos(*doc);
    AddErogacion(*doc);
    gceh10AddActividades(*doc, "01");
    gceh10AddCentroCostos(*doc, "C");
    // After this the cursors no longer point into the tree, so each builder below refuses as if
    // its prerequisite was never called.
    timbrado::SetCompleteXML(*doc, markup);
    ASSERT_FALSE(doc->State.Aborted) << doc->State.AbortText.Text();
    const std::string before = Markup(*doc);
    c.call(*doc);
    EXPECT_EQ(doc->State.AbortText.Text(), c.message);
    // The replaced tree must not change, so nothing is written into the old or the new elements.
    EXPECT_EQ(Markup(*doc), before);
  }
}

}  // namespace
}  // namespace flnx::test
