// The cadena original without an XSLT processor: a Program translated from the SAT's stylesheet
// (stamping/cadena_program.h) walked over the document. Its text is the stylesheet's output
// byte for byte; the differential tests and the fuzz harness hold it against libxslt.
#pragma once

#include <optional>
#include <string>

#include "platform/xml/document.h"
#include "stamping/cadena_program.h"

namespace flnx::timbrado {

// The text the stylesheet writes for `source`; nullopt for a document without content, or one that
// nests elements deeper than a transformation can follow (libxslt gives up there too).
std::optional<std::string> CompiledCadena(const cadena::Program& program, const xml::Document& source);

}  // namespace flnx::timbrado
