// Nómina 1.2: the levels of each Nómina, the replaced containers, the placement of the entries and
// their optional children, the UTF-8 attribute names, and the clean-up of a document built here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builders/builders_test_util.h"
#include "complements/payroll/nomina12.h"
#include "stamping/final_cleanup.h"

namespace flnx::test {
namespace {

using namespace complements;
using timbrado::CfdiDocument;
using Names = std::vector<std::string>;

// The Nóminas of the document, in document order.
std::vector<xml::Node> Nominas(CfdiDocument& d) {
  // Only element children of LiveComplemento are walked, and only those named nomina12:Nomina are
  // kept, so other complements beside them are skipped.
  std::vector<xml::Node> found;
  for (xml::Node c = d.LiveComplemento.FirstChildElement(); c; c = c.NextSiblingElement())
    if (c.Name() == "nomina12:Nomina") found.push_back(c);
  return found;
}

// Every fresh Nómina gets these container levels in exactly this order; later tests compare
// against the list again to show that replacing a level keeps its place.
const Names kSixLevels = {"nomina12:Emisor",      "nomina12:Receptor",   "nomina12:Percepciones",
                          "nomina12:Deducciones", "nomina12:OtrosPagos", "nomina12:Incapacidades"};

// Only TipoNomina is given; the other seven arguments stay empty, so they add no attributes (see
// the all-empty test below).
void Nomina(CfdiDocument& d, const char* tipo = "O") { SetNomina12(d, tipo, "", "", "", "", "", "", ""); }

// Searches only the Nómina that CurrentNomina12 points to, which is the one made by the latest
// SetNomina12, never an earlier sibling.
xml::Node Level(CfdiDocument& d, const char* name) { return FindChildByName(d.CurrentNomina12, name); }

std::string Attr(xml::Node e, const char* name) { return GetAttributeValue(e, name); }

// Two SetNomina12 calls give two sibling Nóminas rather than replacing the first; the newest
// becomes the cursor and receives later entries.
TEST(Nomina12, EachSetNomina12AddsAFreshNominaDeclaredOnceAndTheNewestIsFilled) {
  auto doc = NewCfdi();
  // The log length before the calls, so only lines written by these calls are counted below.
  const std::size_t mark = doc->Log.GetLogText().size();
  Nomina(*doc, "O");
  Nomina(*doc, "E");
  const std::vector<xml::Node> nominas = Nominas(*doc);
  ASSERT_EQ(nominas.size(), 2u);
  // The new Nómina is appended at the end of the Complemento, after the one before it.
  EXPECT_EQ(doc->LiveComplemento.LastChild(), nominas[1]);
  EXPECT_EQ(nominas[0].NextSiblingElement(), nominas[1]);
  xml::Node first = nominas[0], second = nominas[1];
  EXPECT_EQ(Attr(first, "TipoNomina"), "O");
  EXPECT_EQ(Attr(second, "TipoNomina"), "E");
  EXPECT_EQ(ChildNames(first), kSixLevels);
  EXPECT_EQ(ChildNames(second), kSixLevels);
  EXPECT_EQ(doc->CurrentNomina12, second);
  // The namespace is declared on the document root, not on each Nómina.
  EXPECT_EQ(Attr(Root(*doc), "xmlns:nomina12"), "http://www.sat.gob.mx/nomina12");
  EXPECT_EQ(Occurrences(Attr(Root(*doc), "xsi:schemaLocation"), "nomina12.xsd"), 1u);
  // The namespace call is traced once per SetNomina12 (twice here), while the root holds the
  // declaration and the schemaLocation holds nomina12.xsd only once, so a repeated declaration
  // does not duplicate them.
  EXPECT_EQ(Occurrences(doc->Log.GetLogText().substr(mark),
                        "|>|FLNX_AddNameSpace|xmlns:nomina12|http://www.sat.gob.mx/nomina12|"
                        "http://www.sat.gob.mx/sitio_internet/cfd/nomina/nomina12.xsd|<|"),
            2u);
  // The deduction lands under the newest Nómina's Deducciones; the first Nómina's Deducciones
  // stays empty.
  Nomina12AddDeduccion(*doc, "002", "1", "ISR", "5");
  EXPECT_EQ(ChildNames(FindChildByName(second, "nomina12:Deducciones")), Names{"nomina12:Deduccion"});
  EXPECT_TRUE(ChildNames(FindChildByName(first, "nomina12:Deducciones")).empty());
}

// With every argument empty the Nómina still gets Version 1.2, the only attribute, and carries no
// xmlns of its own.
TEST(Nomina12, AllEmptyGivesOnlyTheVersionAndNoDeclarationOnTheNomina) {
  auto doc = NewCfdi();
  SetNomina12(*doc, "", "", "", "", "", "", "", "");
  EXPECT_EQ(AttributeNames(doc->CurrentNomina12), Names{"Version"});
  EXPECT_EQ(Attr(doc->CurrentNomina12, "Version"), "1.2");
}

// Each SetEmisor and SetReceptor call replaces the whole element, children included, at the
// position it already holds among the six levels.
TEST(Nomina12, IssuerAndReceiverAreReplacedWholeWhereTheyStand) {
  auto doc = NewCfdi();
  Nomina(*doc);
  struct Case {
    std::string origen, monto;
    Names children;
    std::string origenValue;
  } cases[] = {{"", "", {}, ""}, {"  ", "", {"nomina12:EntidadSNCF"}, ""}, {"IM", "10.5", {"nomina12:EntidadSNCF"}, "IM"}};
  for (const Case& c : cases) {
    // The registro patronal is passed with spaces around it and read back trimmed as B5510768108.
    Nomina12SetEmisor(*doc, "", " B5510768108 ", "", c.origen, c.monto);
    // After each replacement the Emisor is still the Nómina's first child.
    xml::Node emisor = doc->CurrentNomina12.FirstChildElement();
    ASSERT_EQ(emisor.Name(), "nomina12:Emisor");
    EXPECT_EQ(Attr(emisor, "RegistroPatronal"), "B5510768108");
    EXPECT_EQ(ChildNames(emisor), c.children);
    if (!c.children.empty()) {
      xml::Node entidad = emisor.FirstChildElement();
      // The attribute exists even when its value is empty, which is how a blank argument differs
      // from an empty one.
      EXPECT_TRUE(entidad.HasAttribute("OrigenRecurso"));
      EXPECT_EQ(Attr(entidad, "OrigenRecurso"), c.origenValue);
    }
  }
  // Only the non-empty arguments become attributes, in schema order: "CURP" (1st) Curp, "P1W"
  // (4th) Antigüedad, "01" (5th) TipoContrato, "02" (8th) TipoRegimen, "9" (9th) NumEmpleado, "04"
  // (13th) PeriodicidadPago, "JAL" (18th) ClaveEntFed.
  Nomina12SetReceptor(*doc, "CURP", "", "", "P1W", "01", "", "", "02", "9", "", "", "", "04", "", "", "", "", "JAL");
  // Each SubContratacion is appended under the current Receptor in call order.
  Nomina12AddSubContratacion(*doc, "RFC1", "50");
  Nomina12AddSubContratacion(*doc, "RFC2", "50");
  xml::Node receptor = Level(*doc, "nomina12:Receptor");
  EXPECT_EQ(ChildNames(receptor), (Names{"nomina12:SubContratacion", "nomina12:SubContratacion"}));
  EXPECT_EQ(AttributeNames(receptor),
            (Names{"Curp", "Antigüedad", "TipoContrato", "TipoRegimen", "NumEmpleado", "PeriodicidadPago", "ClaveEntFed"}));
  // A second SetReceptor drops both SubContrataciones with the old element, and the six levels
  // keep their order.
  Nomina12SetReceptor(*doc, "CURP2", "", "", "", "01", "", "", "02", "9", "", "", "", "04", "", "", "", "", "JAL");
  EXPECT_TRUE(ChildNames(Level(*doc, "nomina12:Receptor")).empty());
  EXPECT_EQ(ChildNames(doc->CurrentNomina12), kSixLevels);
  EXPECT_FALSE(doc->State.Aborted);
}

// The calls come in an order that breaks the schema: the SeparacionIndemnizacion is set before the
// JubilacionPensionRetiro entries and both before any Percepcion, yet the children below come out
// in schema order.
TEST(Nomina12, PerceptionsKeepTheSchemaOrderWhateverTheCallOrder) {
  auto doc = NewCfdi();
  Nomina(*doc);
  Nomina12SetPercepciones(*doc, "1", "2", "3", "4", "5");
  Nomina12SetSeparacionIndemnizacion(*doc, "10", "9", "8", "7", "6");
  Nomina12SetJubilacionPensionRetiro(*doc, "1", "", "", "2", "3");
  // A second JubilacionPensionRetiro is added after the first, not in its place.
  Nomina12SetJubilacionPensionRetiro(*doc, "4", "", "", "5", "6");
  // A Percepcion whose optional arguments are all empty gets no children.
  Nomina12AddPercepcion(*doc, "001", "A", "a", "1", "0", "", "", "", "", "", "");
  Nomina12AddPercepcion(*doc, "019", "B", "b", "1", "0", "", "", "", "5.00", "", "");
  Nomina12AddPercepcion(*doc, "045", "C", "c", "1", "0", "1", "01", "2", "3", "4", "5");
  xml::Node percepciones = Level(*doc, "nomina12:Percepciones");
  EXPECT_EQ(ChildNames(percepciones),
            (Names{"nomina12:Percepcion", "nomina12:Percepcion", "nomina12:Percepcion",
                   "nomina12:JubilacionPensionRetiro", "nomina12:JubilacionPensionRetiro",
                   "nomina12:SeparacionIndemnizacion"}));
  xml::Node a = percepciones.FirstChildElement(), b = a.NextSiblingElement(), c = b.NextSiblingElement();
  EXPECT_TRUE(ChildNames(a).empty());
  // One non-empty overtime value (5.00) gives a HorasExtra with only the ImportePagado attribute.
  EXPECT_EQ(ChildNames(b), Names{"nomina12:HorasExtra"});
  EXPECT_EQ(AttributeNames(b.FirstChildElement()), Names{"ImportePagado"});
  // When both optional children are made, AccionesOTitulos stands before HorasExtra.
  EXPECT_EQ(ChildNames(c), (Names{"nomina12:AccionesOTitulos", "nomina12:HorasExtra"}));
  EXPECT_EQ(Attr(c.FirstChildElement(), "PrecioAlOtorgarse"), "5");
  xml::Node jubilacion = c.NextSiblingElement();
  EXPECT_EQ(Attr(jubilacion, "TotalUnaExhibicion"), "1");
  EXPECT_EQ(Attr(jubilacion.NextSiblingElement(), "TotalUnaExhibicion"), "4");
  xml::Node separacion = FindChildByName(percepciones, "nomina12:SeparacionIndemnizacion");
  // The attribute names hold UTF-8 (NumAñosServicio), and all five values are present in schema
  // order.
  EXPECT_EQ(AttributeNames(separacion),
            (Names{"TotalPagado", "NumAñosServicio", "UltimoSueldoMensOrd", "IngresoAcumulable", "IngresoNoAcumulable"}));
  // Replacing the container keeps its place and drops everything added to it.
  Nomina12SetPercepciones(*doc, "", "", "", "9", "0");
  EXPECT_TRUE(ChildNames(Level(*doc, "nomina12:Percepciones")).empty());
  // Only the non-empty arguments remain as attributes; "0" counts as a value, not as empty.
  EXPECT_EQ(AttributeNames(Level(*doc, "nomina12:Percepciones")), (Names{"TotalGravado", "TotalExento"}));
  EXPECT_EQ(ChildNames(doc->CurrentNomina12), kSixLevels);
}

// A later SetDeducciones replaces the container, so the deduction added before it is gone.
TEST(Nomina12, DeductionsOtherPaymentsAndIncapacities) {
  auto doc = NewCfdi();
  Nomina(*doc);
  Nomina12AddDeduccion(*doc, "002", "1", "ISR", "5");
  Nomina12SetDeducciones(*doc, "1", "5");
  xml::Node deducciones = Level(*doc, "nomina12:Deducciones");
  EXPECT_TRUE(ChildNames(deducciones).empty());
  EXPECT_EQ(Attr(deducciones, "TotalImpuestosRetenidos"), "5");

  // Each case gives one OtroPago's saldo, year, remanente and subsidy, and the children that this
  // should produce.
  struct Case {
    std::string saldo, ano, remanente, subsidio;
    Names children;
  } cases[] = {{"", "", "", "", {}},
               {"", "", "", "0.00", {"nomina12:SubsidioAlEmpleo"}},
               {"", "2023", "", "", {"nomina12:CompensacionSaldosAFavor"}},
               {"1", "2023", "0", "5", {"nomina12:SubsidioAlEmpleo", "nomina12:CompensacionSaldosAFavor"}}};
  // One OtroPago per case, appended in order, so the walk below pairs each element with its case;
  // a subsidy of "0.00" still counts as given, a year alone makes CompensacionSaldosAFavor, and
  // with both the subsidy comes first.
  for (const Case& c : cases) Nomina12AddOtroPago(*doc, "002", "1", "c", "1", c.saldo, c.ano, c.remanente, c.subsidio);
  xml::Node otro = Level(*doc, "nomina12:OtrosPagos").FirstChildElement();
  for (const Case& c : cases) {
    ASSERT_TRUE(otro);
    EXPECT_EQ(ChildNames(otro), c.children);
    otro = otro.NextSiblingElement();
  }
  // The third OtroPago, made from the case with only the year "2023".
  xml::Node onlyAno = Level(*doc, "nomina12:OtrosPagos").FirstChildElement().NextSiblingElement().NextSiblingElement();
  // Its CompensacionSaldosAFavor carries only the UTF-8 attribute Año.
  EXPECT_EQ(AttributeNames(onlyAno.FirstChildElement()), Names{"Año"});

  // An empty third argument leaves the Incapacidad with two attributes.
  Nomina12AddIncapacidad(*doc, "1", "01", "");
  Nomina12AddIncapacidad(*doc, "2", "02", "3");
  EXPECT_EQ(ChildNames(Level(*doc, "nomina12:Incapacidades")), (Names{"nomina12:Incapacidad", "nomina12:Incapacidad"}));
  EXPECT_EQ(AttributeNames(Level(*doc, "nomina12:Incapacidades").FirstChildElement()),
            (Names{"DiasIncapacidad", "TipoIncapacidad"}));
  EXPECT_FALSE(doc->State.Aborted);
}

// A CFDI 3.3 document is refused and an already aborted one is blocked; in both, each call only
// writes its trace line.
TEST(Nomina12, GatedDocumentsOnlyRecordTheCall) {
  auto refused = NewCfdi("3.3");
  auto aborted = NewCfdi();
  aborted->SetErrorAbort("x");
  for (CfdiDocument* doc : {refused.get(), aborted.get()}) {
    const std::size_t mark = doc->Log.GetLogText().size();
    Nomina(*doc);
    Nomina12SetEmisor(*doc, "a", "", "", "", "");
    // Exactly the two trace lines: no namespace line and no new abort line.
    EXPECT_EQ(LogLinesSince(*doc, mark),
              (Names{"|>|FLNX_SetNomina12|O||||||||<|", "|>|FLNX_Nomina12SetEmisor|a|||||<|"}));
    // No Nómina is ever created, so the cursor stays empty.
    EXPECT_FALSE(doc->CurrentNomina12);
  }
}

// The clean-up of the stamping run on Nóminas built here: what was never filled goes, with one
// line per kind of level; the receiver stays; the levels gone refuse later calls.
TEST(Nomina12, CleanUpPrunesTheEmptyLevelsAndLaterCallsFindThemGone) {
  // The first Nómina has an all-empty Emisor, a filled Receptor, all-empty Percepciones and a
  // deduction.
  auto doc = NewCfdi();
  Nomina(*doc);
  Nomina12SetEmisor(*doc, "", "", "", "", "");  // all empty: pruned like one never set
  Nomina12SetReceptor(*doc, "C", "", "", "", "01", "", "", "02", "1", "", "", "", "04", "", "", "", "", "JAL");
  Nomina12SetPercepciones(*doc, "", "", "", "", "");
  Nomina12AddDeduccion(*doc, "002", "1", "ISR", "5");
  // The second Nómina is never filled beyond its creation.
  Nomina(*doc);
  const std::size_t mark = doc->Log.GetLogText().size();
  timbrado::FinalCleanup(*doc);
  // Both Nóminas lose an Emisor and more, yet each kind of level is reported on one line; the
  // Receptor never appears because it is kept.
  EXPECT_EQ(LogLinesSince(*doc, mark),
            (Names{"|*|FinalCleanup|Start|*|", "|*|finalCleanup.Nomina12|Nodo.Emisor.Eliminado|*|",
                   "|*|finalCleanup.Nomina12|Nodo.Percepciones.Eliminado|*|",
                   "|*|finalCleanup.Nomina12|Nodo.Deducciones.Eliminado|*|",
                   "|*|finalCleanup.Nomina12|Nodo.OtrosPagos.Eliminado|*|",
                   "|*|finalCleanup.Nomina12|Nodo.Incapacidades.Eliminado|*|", "|*|FinalCleanup|Finished|*|"}));
  const std::vector<xml::Node> nominas = Nominas(*doc);
  ASSERT_EQ(nominas.size(), 2u);
  // The Deducciones holding a deduction survives; the Emisor and Percepciones given only empty
  // values are gone.
  EXPECT_EQ(ChildNames(nominas[0]), (Names{"nomina12:Receptor", "nomina12:Deducciones"}));
  // Even a Receptor that was never set stays.
  EXPECT_EQ(ChildNames(nominas[1]), Names{"nomina12:Receptor"});

  // A call made after clean-up and the exact abort it must give; SetEmisor and SetPercepciones do
  // not recreate the pruned element, and the others cannot find their parent.
  struct Case {
    void (*call)(CfdiDocument&);
    std::string message;
  } cases[] = {
      {[](CfdiDocument& d) { Nomina12SetEmisor(d, "", "", "", "", ""); },
       "(Nomina12SetEmisor) No existe elemento <nomina12:Emisor>"},
      {[](CfdiDocument& d) { Nomina12SetPercepciones(d, "", "", "", "1", "0"); },
       "(Nomina12SetPercepciones) Operacion descartada. No existe elemento <nomina12:Percepciones>"},
      {[](CfdiDocument& d) { Nomina12SetJubilacionPensionRetiro(d, "", "", "", "1", "0"); },
       "(Nomina12SetJubilacionPensionRetiro) Operacion descartada. No existe elemento padre <nomina12:Percepciones>"},
      {[](CfdiDocument& d) { Nomina12AddDeduccion(d, "002", "1", "c", "1"); },
       "(Nomina12AddDeduccion) Operacion descartada. No existe elemento padre <nomina12:Deducciones>"},
      {[](CfdiDocument& d) { Nomina12AddOtroPago(d, "002", "1", "c", "1", "", "", "", ""); },
       "(Nomina12AddOtroPago) Operacion descartada. No existe elemento padre <nomina12:OtrosPagos>"},
      {[](CfdiDocument& d) { Nomina12AddIncapacidad(d, "1", "01", ""); },
       "(Nomina12AddIncapacidad) Operacion descartada. No existe elemento padre <nomina12:Incapacidades>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // A fresh document per case, because the first refusal aborts a document and would block the
    // rest.
    auto pruned = NewCfdi();
    Nomina(*pruned);
    // Clean-up on a Nómina that was never filled removes every level but the Receptor.
    timbrado::FinalCleanup(*pruned);
    c.call(*pruned);
    EXPECT_EQ(pruned->State.AbortText.Text(), c.message);
  }
}

}  // namespace
}  // namespace flnx::test
