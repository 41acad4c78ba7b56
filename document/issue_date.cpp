/*
 * Sets the root's Fecha attribute and the state's Fecha for a CFDI 4.0 document.
 */
#include "document/issue_date.h"

#include "document/timbrado_base.h"
#include "foundation/dom_helpers.h"

namespace flnx::timbrado {

void SetComprobanteFecha(TimbradoBase& doc, std::string_view date) {
  if (doc.IsGated()) return;
  if (doc.State.Version.Text() != "4.0") {
    doc.SetErrorAbort("(SetComprobanteFecha) Operacion descartada. Metodo valido unicamente para version cfdi40");
    return;
  }
  // Traced only after both checks pass.
  doc.Trace("SetComprobanteFecha", {date});
  SetAttributeOrRemove(FindElementByName(doc.RootName, doc.Dom.get()), "Fecha", date);
  doc.State.Fecha = date;
}

}  // namespace flnx::timbrado
