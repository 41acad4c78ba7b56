// The Gastos Hidrocarburos levels below the expense: each one-value builder in each state of the
// five cursors refuses with the first missing level, or places its element under the current
// element of its parent level, the expense's children staying in the schema's order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "builders/builders_test_util.h"
#include "complements/sector/hidrocarburos.h"

namespace flnx::test {
namespace {

using namespace complements;
using timbrado::CfdiDocument;
using timbrado::TimbradoBase;

// Only the contract value is given, so the root has no expense: in the "root without expense"
// state every level refuses naming gceh10AddErogacion.
void Root(TimbradoBase& d) {
  SetGastosHidrocarburos10(d, "C-1", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "");
}
void Expense(TimbradoBase& d) {
  // These values are enough for the expense to be accepted; the test asserts the document is not
  // aborted after each state's steps.
  gceh10AddErogacion(d, "Costo", "1.00", "1.000", "Nacional", "", "", "", "", "", "", "", "", "", "", "", "", "01",
                     "1.00");
}
// Each level builder gets a single value, so the only thing that can refuse it is a missing parent
// level.
void Activity(TimbradoBase& d) { gceh10AddActividades(d, "01"); }
void SubActivity(TimbradoBase& d) { gceh10AddSubActividades(d, "001"); }
void Task(TimbradoBase& d) { gceh10AddTareas(d, "0001"); }
void CostCentre(TimbradoBase& d) { gceh10AddCentroCostos(d, "Campo"); }
void Reservoir(TimbradoBase& d) { gceh10AddYacimientos(d, "Yacimiento"); }
void Well(TimbradoBase& d) { gceh10AddPozos(d, "Pozo"); }

using Step = void (*)(TimbradoBase&);

// Ties a builder's name, which appears in its expected refusal and in the trace, to its call, to
// the element it adds and to the cursor of the document read before the call.
struct Level {
  const char* builder;
  Step call;
  const char* element;
  xml::Node CfdiDocument::*parent;  // the cursor the element goes under
};
// The order here is the index into State::missing. There are two chains under the expense:
// Actividades, SubActividades, Tareas, and CentroCostos, Yacimientos, Pozos. Reordering this table
// means reordering every missing vector.
const Level kLevels[] = {
    {"gceh10AddActividades", Activity, "gceh:Actividades", &CfdiDocument::CurrentGcehErogacion},
    {"gceh10AddSubActividades", SubActivity, "gceh:SubActividades", &CfdiDocument::CurrentGcehActividades},
    {"gceh10AddTareas", Task, "gceh:Tareas", &CfdiDocument::CurrentGcehSubActividades},
    {"gceh10AddCentroCostos", CostCentre, "gceh:CentroCostos", &CfdiDocument::CurrentGcehErogacion},
    {"gceh10AddYacimientos", Reservoir, "gceh:Yacimientos", &CfdiDocument::CurrentGcehCentroCostos},
    {"gceh10AddPozos", Well, "gceh:Pozos", &CfdiDocument::CurrentGcehYacimientos},
};

// A state is the builder calls replayed on a fresh document before one level builder is tried.
struct State {
  const char* what;
  std::vector<Step> steps;
  // Per level in kLevels order: the builder named as missing, or "" when the call is accepted.
  std::vector<std::string> missing;
};

// Tareas and Pozos never appear as a missing level, because nothing in kLevels sits below them.
const std::string kE = "gceh10AddErogacion", kA = "gceh10AddActividades", kS = "gceh10AddSubActividades",
                  kC = "gceh10AddCentroCostos", kY = "gceh10AddYacimientos";

// Worked row, "cost centre": Actividades and CentroCostos are accepted, SubActividades and Tareas
// name kA, Yacimientos is accepted and Pozos names kY. The "new expense" row matches the "expense"
// row, so a new expense empties every lower cursor; likewise a new activity empties the
// sub-activity cursor.
const std::vector<State> kStates = {
    {"root without expense", {Root}, {kE, kE, kE, kE, kE, kE}},
    {"expense", {Root, Expense}, {"", kA, kA, "", kC, kC}},
    {"activity", {Root, Expense, Activity}, {"", "", kS, "", kC, kC}},
    {"sub-activity", {Root, Expense, Activity, SubActivity}, {"", "", "", "", kC, kC}},
    {"cost centre", {Root, Expense, CostCentre}, {"", kA, kA, "", "", kY}},
    {"reservoir", {Root, Expense, CostCentre, Reservoir}, {"", kA, kA, "", "", ""}},
    {"every level", {Root, Expense, Activity, SubActivity, CostCentre, Reservoir}, {"", "", "", "", "", ""}},
    {"a new expense after every level",
     {Root, Expense, Activity, SubActivity, CostCentre, Reservoir, Expense},
     {"", kA, kA, "", kC, kC}},
    {"a new activity after a sub-activity", {Root, Expense, Activity, SubActivity, Activity}, {"", "", kS, "", kC, kC}},
    {"a new cost centre after a reservoir", {Root, Expense, CostCentre, Reservoir, CostCentre}, {"", kA, kA, "", "", kY}},
};

// Related documents, then activities, then cost centres.
bool InSchemaOrder(const std::vector<std::string>& names) {
  // Only the expense's own children are listed; an unlisted name makes the check fail.
  const std::vector<std::string> order = {"gceh:DocumentoRelacionado", "gceh:Actividades", "gceh:CentroCostos"};
  // at only moves forward, so repeats pass and a name after a later one fails. For example,
  // Actividades, CentroCostos, Actividades leaves at at 3 and returns false. An empty list is
  // true.
  std::size_t at = 0;
  for (const std::string& n : names) {
    while (at < order.size() && order[at] != n) ++at;
    if (at == order.size()) return false;
  }
  return true;
}

TEST(GcehCursors, EachLevelInEachStateRefusesWithTheFirstMissingLevelOrTakesItsPlace) {
  for (const State& s : kStates) {
    for (std::size_t i = 0; i < std::size(kLevels); ++i) {
      const Level& level = kLevels[i];
      SCOPED_TRACE(std::string(s.what) + ": " + level.builder);
      // Each state and level pair gets a new document, so no call leaks into the next case.
      auto doc = NewCfdi();
      for (Step step : s.steps) step(*doc);
      // ASSERT returns from the whole test, so one failing state stops every remaining case.
      ASSERT_FALSE(doc->State.Aborted) << doc->State.AbortText.Text();
      // The cursor is copied before the call, so the count below uses the element that was current
      // beforehand, even if the call moves the cursor.
      const xml::Node parent = (*doc).*level.parent;
      const auto countUnder = [&](xml::Node p) {
        std::size_t n = 0;
        // An empty parent, as in a refusing state, counts zero children.
        for (xml::Node c = p ? p.FirstChildElement() : xml::Node(); c; c = c.NextSiblingElement())
          n += c.Name() == level.element;
        return n;
      };
      const std::size_t under = countUnder(parent);
      const std::string before = Markup(*doc);
      level.call(*doc);
      // A refusal must give the exact message and leave the markup byte for byte as it was.
      if (!s.missing[i].empty()) {
        EXPECT_EQ(doc->State.AbortText.Text(), "(" + std::string(level.builder) +
                                                   ") Operacion descartada. No se ha llamado al metodo " + s.missing[i]);
        EXPECT_EQ(Markup(*doc), before);
        continue;
      }
      EXPECT_FALSE(doc->State.Aborted) << doc->State.AbortText.Text();
      // One more element of the level, and it is under the current element of the level above.
      EXPECT_EQ(countUnder(parent), under + 1);
      // Counting opening tags across the whole markup shows that exactly one element was added
      // anywhere. The trailing blank matches only tags that carry attributes.
      EXPECT_EQ(Occurrences(Markup(*doc), std::string("<") + level.element + " "),
                Occurrences(before, std::string("<") + level.element + " ") + 1);
      // Checked after every accepted call, whichever chain it extends.
      EXPECT_TRUE(InSchemaOrder(ChildNames(doc->CurrentGcehErogacion))) << Markup(*doc);
    }
  }
}

}  // namespace
}  // namespace flnx::test
