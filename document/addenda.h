// The Addenda: data of the issuer's own beside the fiscal content, the last child of the document
// root, left out of validation, seal and stamp. Both operations serve either kind of document and
// are not gated: they still edit the Addenda of an aborted document. The Addenda is made on the
// first call; the trace line follows that step.
#pragma once

#include <string_view>

namespace flnx::timbrado {

class TimbradoBase;

// Replaces the Addenda's whole content by one text node (none for an empty text).
void SetAddendaText(TimbradoBase& doc, std::string_view text);
// Appends XML given as text: a single root element is moved in; anything else that parses
// inside a wrapper element (several elements, text) is appended node by node; text that parses
// neither way aborts the document.
void SetAddendaXml(TimbradoBase& doc, std::string_view fragment);

}  // namespace flnx::timbrado
