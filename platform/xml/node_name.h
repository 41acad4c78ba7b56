// An element's names read in place: builders and the cadena look elements up by name on every
// call, and building the name as a string for each element passed costs more than the look-up.
#pragma once

#include <string_view>

#include "platform/xml/document.h"

namespace flnx::xml {

// True when `node` is an element whose Name() is `qualifiedName`.
bool ElementNameIs(Node node, std::string_view qualifiedName);

// LocalName() and NamespaceUri() of an element as views into the node, valid while it is unchanged;
// empty for a null handle or a node that is not an element.
std::string_view ElementLocalName(Node node);
std::string_view ElementNamespaceUri(Node node);

}  // namespace flnx::xml
