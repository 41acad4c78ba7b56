/*
 * Replaces the document's root element with the Retenciones root read from a file or text, then
 * puts the placeholder stamp into it. The trace is written before the gate check, so a gated
 * document still logs the call.
 */
#include "retenciones/retenciones_complete_xml.h"

#include "document/complete_xml.h"
#include "foundation/dom_helpers.h"
#include "platform/com_error.h"
#include "retenciones/retenciones_document.h"

namespace flnx::retenciones {

void SetCompleteXML(RetencionesDocument& doc, std::string_view fileOrXml) {
  doc.Trace("SetCompleteXML", {fileOrXml});
  if (doc.IsGated()) return;
  xml::Document loaded;
  xml::Node root = timbrado::ReadCompleteXML(doc, fileOrXml, loaded, "Retenciones");
  // A null node leaves the current root in place.
  if (!root) return;
  xml::Node former = FindElementByName(doc.RootName, doc.Dom.get());
  if (!former) throw ComError(kE_POINTER, "the document has no " + doc.RootName);
  former.Parent().ReplaceChild(root, former);
  timbrado::PutPlaceholderStamp(doc, root);
  doc.Log.Log2("SetCompleteXML.Info", "Nodo Comprobante reemplazado correctamente");
}

}  // namespace flnx::retenciones
