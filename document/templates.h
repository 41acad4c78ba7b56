// The two built-in document templates. Each is a TemplateRoot element holding the root of the tax
// document and, under it, one sample of every element the builders make: names, namespaces,
// schema locations, version attributes, fixed values and the placeholder stamp. A document loads
// its template, takes its element prototypes from it and detaches what is optional.
#pragma once

#include <string>
#include <string_view>

namespace flnx::timbrado {

// The version does not change the text; both keep no state and log nothing.
std::string BuildCfdi40Template(std::string_view version);
std::string BuildRetenciones20Template(std::string_view version);

}  // namespace flnx::timbrado
