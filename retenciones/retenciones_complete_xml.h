// Whole-document replacement of a withholding document: a finished Retenciones 2.0, from a file
// or as text, takes the place of the template body, ready to be sealed and stamped.
#pragma once

#include <string_view>

namespace flnx::retenciones {

class RetencionesDocument;

// `fileOrXml` names a readable file (decoded by its declared encoding) or is the XML itself. The
// first retenciones:Retenciones in it, of version 2.0, replaces the document root; a
// TimbreFiscalDigital it carries gives way to the placeholder stamp, in its Complemento or in a
// new one before the Addenda. Every refusal aborts the document and leaves the former root. A
// failure of the XML layer while the root is moved propagates.
void SetCompleteXML(RetencionesDocument& doc, std::string_view fileOrXml);

}  // namespace flnx::retenciones
