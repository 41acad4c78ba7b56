#include "document/addenda.h"

#include <string>

#include "document/timbrado_base.h"
#include "foundation/dom_helpers.h"

namespace flnx::timbrado {
namespace {

// The root's Addenda, appended (a copy of AddendaElement) when the root has none, followed by
// the operation's trace line. AddendaElement designates the live Addenda afterwards, also when
// the root brought one of its own (a whole-document replacement), so the edit always reaches
// the document. Null, after the trace line, for a document without DOM or root.
xml::Node MakeSureOfAddenda(TimbradoBase& doc, std::string_view operation, std::string_view argument) {
  xml::Node addenda;
  if (doc.Dom) {
    if (xml::Node root = FindElementByName(doc.RootName, doc.Dom.get())) {
      addenda = FindChildByName(root, doc.NsPrefix + "Addenda");
      if (!addenda) addenda = root.AppendChild(doc.AddendaElement.Clone(true));
      doc.AddendaElement = addenda;
    }
  }
  doc.Trace(operation, {argument});
  return addenda;
}

}  // namespace

void SetAddendaText(TimbradoBase& doc, std::string_view text) {
  if (xml::Node addenda = MakeSureOfAddenda(doc, "SetAddendaText", text)) addenda.SetText(text);
}

void SetAddendaXml(TimbradoBase& doc, std::string_view fragment) {
  xml::Node addenda = MakeSureOfAddenda(doc, "SetAddendaXml", fragment);
  if (!addenda) return;
  xml::Document scratch;
  if (scratch.LoadXml(fragment)) {
    doc.Log.Log2("Addenda.Info", "Valid single root XML fragment");
    addenda.AppendChild(scratch.DocumentElement());
    return;
  }
  if (scratch.LoadXml("<flnxContainer>" + std::string(fragment) + "</flnxContainer>")) {
    doc.Log.Log2("Addenda.Info", "Valid multinode XML fragments. No single root");
    for (xml::Node child : scratch.DocumentElement().Children()) addenda.AppendChild(child);
    return;
  }
  doc.SetErrorAbort(
      "(SetAddendaXml) Operacion descartada. XML invalido. No fue posible agregar el nodo a la Addenda");
}

}  // namespace flnx::timbrado
