// Namespace declarations of a document's complements.
#pragma once

#include <string_view>

namespace flnx::timbrado {

class TimbradoBase;

// Declares a complement's prefix on the document root (`attributeName` is the whole qualified
// name, "xmlns:divisas") and, only when the root did not have that attribute yet, extends the
// root's xsi:schemaLocation by the pair of namespace URI and schema location. A declaration that
// is already there, whatever its URI, changes nothing. Either kind of document.
void AddNameSpace(TimbradoBase& doc, std::string_view attributeName, std::string_view namespaceUri,
                  std::string_view schemaLocation);

}  // namespace flnx::timbrado
