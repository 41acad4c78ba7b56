/*
 * Removes empty optional payroll elements from the working document before validation.
 * RemoveEmptyChild first gathers every element with the parent name through a depth-first walk of
 * the whole tree. It then removes from each of those elements the last empty child with the wanted
 * name. FinalCleanup runs it once per table row, only when a nomina12:Nomina exists, and logs each
 * row that removed something.
 */
#include "stamping/final_cleanup.h"

#include <vector>

#include "document/timbrado_base.h"
#include "foundation/dom_helpers.h"
#include "platform/xml/node_name.h"

namespace flnx::timbrado {
namespace {

struct PayrollLevel {
  std::string_view name;
  std::string_view message;
};

// The Nómina's Receptor is never removed: an empty one must reach the schemas and be reported.
constexpr PayrollLevel kPayrollLevels[] = {
    {"nomina12:Emisor", "Nodo.Emisor.Eliminado"},
    {"nomina12:Percepciones", "Nodo.Percepciones.Eliminado"},
    {"nomina12:Deducciones", "Nodo.Deducciones.Eliminado"},
    {"nomina12:OtrosPagos", "Nodo.OtrosPagos.Eliminado"},
    {"nomina12:Incapacidades", "Nodo.Incapacidades.Eliminado"},
};

// Parents are collected before their descendants, and the walk goes on inside matches, so nested
// parents of the same name are found too.
void CollectNamed(xml::Node node, std::string_view name, std::vector<xml::Node>& found) {
  for (xml::Node child = node.FirstChildElement(); child; child = child.NextSiblingElement()) {
    if (xml::ElementNameIs(child, name)) found.push_back(child);
    CollectNamed(child, name, found);
  }
}

// Any child node, text as well as element, counts as content and keeps the element.
bool IsEmptyElement(xml::Node element) { return element.Attributes().empty() && !element.FirstChild(); }

}  // namespace

int RemoveEmptyChild(std::string_view childName, std::string_view parentName, xml::Document& document) {
  std::vector<xml::Node> parents;
  CollectNamed(document.AsNode(), parentName, parents);
  int removed = 0;
  for (xml::Node parent : parents) {
    std::vector<xml::Node> children;
    // The children are copied first so that removing one cannot disturb the walk over siblings.
    // The backward scan makes the first match the last one in document order, and the break limits
    // removal to one per parent.
    for (xml::Node c = parent.FirstChildElement(); c; c = c.NextSiblingElement()) children.push_back(c);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      if (xml::ElementNameIs(*it, childName) && IsEmptyElement(*it)) {
        parent.RemoveChild(*it);
        removed = 1;
        break;
      }
    }
  }
  return removed;
}

void FinalCleanup(TimbradoBase& doc) {
  doc.Log.Log2("FinalCleanup", "Start");
  if (doc.IsGated() || !doc.Dom) return;
  if (ElementExists("nomina12:Nomina", doc.Dom.get())) {
    for (const PayrollLevel& level : kPayrollLevels) {
      if (RemoveEmptyChild(level.name, "nomina12:Nomina", *doc.Dom) == 1)
        doc.Log.Log2("finalCleanup.Nomina12", level.message);
    }
  }
  doc.Log.Log2("FinalCleanup", "Finished");
}

}  // namespace flnx::timbrado
