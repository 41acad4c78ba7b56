// Whole-document replacement of a CFDI 4.0 document: a finished comprobante, from a file or as
// text, takes the place of everything built so far.
#pragma once

#include <string_view>

#include "platform/xml/document.h"

namespace flnx::timbrado {

class TimbradoBase;

// `fileOrXml` names a readable file (its bytes decoded by the XML's declared encoding, UTF-8 by
// default) or is the XML text itself. The first cfdi:Comprobante in it, of the document's
// version, replaces the document root under TemplateRoot; a TimbreFiscalDigital it carries is
// replaced by the placeholder stamp, and a missing cfdi:Complemento is added (before an Addenda).
// Afterwards the document's references and cursors designate the new root's elements (or are
// cleared), so later builder calls edit the new document. Every refusal aborts the document and
// leaves the former root in place. CFDI 4.0 documents only.
void SetCompleteXML(TimbradoBase& doc, std::string_view fileOrXml);

// The steps of a replacement that both kinds of document share, after the trace line and the
// gate. ReadCompleteXML reads the content (as above), parses it into `loaded` and returns its
// first document root of the document's version; null after refusing (`kindLabel`, "CFDI" or
// "Retenciones", names the kind in the log). Once the root is in place, PutPlaceholderStamp
// removes the first TimbreFiscalDigital and puts the placeholder stamp back into the Complemento,
// made before the Addenda when the root has none.
xml::Node ReadCompleteXML(TimbradoBase& doc, std::string_view fileOrXml, xml::Document& loaded,
                          std::string_view kindLabel);
void PutPlaceholderStamp(TimbradoBase& doc, xml::Node root);

}  // namespace flnx::timbrado
