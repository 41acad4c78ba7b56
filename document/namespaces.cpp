/*
 * Adds a namespace declaration to the document root and appends its pair to an existing
 * xsi:schemaLocation.
 */
#include "document/namespaces.h"

#include <string>

#include "document/timbrado_base.h"
#include "foundation/dom_helpers.h"

namespace flnx::timbrado {

void AddNameSpace(TimbradoBase& doc, std::string_view attributeName, std::string_view namespaceUri,
                  std::string_view schemaLocation) {
  doc.Trace("AddNameSpace", {attributeName, namespaceUri, schemaLocation});
  if (doc.IsGated()) return;
  const xml::Node root = FindElementByName(doc.RootName, doc.Dom.get());
  // An attribute already present ends the call, so a repeat never appends the same pair twice.
  if (!root || root.HasAttribute(attributeName)) return;
  SetAttributeOrRemove(root, attributeName, namespaceUri);
  // The schema location is only ever extended: a root without one keeps none.
  const auto current = root.GetAttribute("xsi:schemaLocation");
  if (!current) return;
  std::string extended = *current;
  // E.g. a current "a b" becomes "a b uri loc" for namespaceUri "uri" and schemaLocation "loc".
  extended.append(" ").append(namespaceUri).append(" ").append(schemaLocation);
  SetAttributeOrRemove(root, "xsi:schemaLocation", extended);
}

}  // namespace flnx::timbrado
