// The Complemento container of a document and the complements a caller brings as finished XML.
#pragma once

#include <string_view>

#include "platform/xml/document.h"

namespace flnx::timbrado {

class TimbradoBase;
class CfdiDocument;

// The document's first NsPrefix + "Complemento" element. When there is none, a copy of the
// LiveComplemento element is inserted into the root before its Addenda (else at its end) and
// returned. Either kind of document; no trace line, no gate.
xml::Node GetOrCreateComplemento(TimbradoBase& doc);

// Appends the root element of `complementXml` (with its own declarations) as the last child of
// the document's cfdi:Complemento. CFDI 4.0 documents only.
void AddComplemento(TimbradoBase& doc, std::string_view complementXml);
// Appends the root element of `complementXml` to the ComplementoConcepto of the Concepto last
// added, creating that container on first use. CFDI 4.0 documents only.
void AddComplementoConcepto(TimbradoBase& doc, std::string_view complementXml);

// The current Concepto's cfdi:ComplementoConcepto, made (and made current) when it has none: the
// schema puts it after everything a Concepto holds but its Partes. The current Concepto must be set.
xml::Node ConceptoComplementoContainer(CfdiDocument& doc);

// For operations that take a handle of either kind but serve CFDI 4.0 only: the CFDI document,
// or null after refusing the call through SetErrorAbort with "(<operation>) Operacion descartada.
// Metodo invalido para version cfdi" followed by the document's version.
CfdiDocument* RequireCfdi40(TimbradoBase& doc, std::string_view operation);

}  // namespace flnx::timbrado
