// An element's qualified name compared in place: builders look elements up by name on every
// call, and building the name as a string for each element passed costs more than the look-up.
#pragma once

#include <string_view>

#include "platform/xml/document.h"

namespace flnx::xml {

// True when `node` is an element whose Name() is `qualifiedName`.
bool ElementNameIs(Node node, std::string_view qualifiedName);

}  // namespace flnx::xml
