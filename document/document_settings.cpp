/*
 * Writes the log or the root's current XML to files and stores settings on the head; each function
 * writes its trace line before any check.
 */
#include "document/document_settings.h"

#include <string>

#include "document/timbrado_base.h"
#include "foundation/dom_helpers.h"

namespace flnx::timbrado {

void Save(TimbradoBase& doc, std::string_view path) {
  doc.Trace("Save", {path});
  WriteTextToFile(path, doc.Log.GetLogText());
}

void SaveCurrentXML(TimbradoBase& doc, std::string_view path) {
  doc.Trace("SaveCurrentXML", {path});
  // Refused when aborted, without a DOM, or with ResultCode -1; only a log line records it, and
  // the document's state is left as it was.
  if (doc.State.Aborted || !doc.Dom || doc.State.ResultCode == -1) {
    doc.Log.Log2("Error.Abort", "(SaveCurrentXML) Funcion invalida en este contexto");
    return;
  }
  const xml::Node root = FindElementByName(doc.RootName, doc.Dom.get());
  if (!root) {
    doc.Log.Log2("Error", "(SaveCurrentXML) No rootNode found");
    return;
  }
  // Reparsing the root's own XML into a fresh document saves that element's subtree alone.
  xml::Document copy;
  if (!copy.LoadXml(root.Xml()) || !copy.Save(std::string(path)))
    doc.Log.Log2("Error", "(SaveCurrentXML) Unable to save the file: " + std::string(path));
}

void SetDllPath(TimbradoBase& doc, std::string_view path) {
  doc.Trace("SetDllPath", {path});
  doc.State.DllPath = path;
}

void SetLogFile(TimbradoBase& doc, std::string_view path) {
  doc.Trace("SetLogFile", {path});
  doc.Log.SetLogFile(path);
}

void SetUserInfo(TimbradoBase& doc, std::string_view user, std::string_view server) {
  doc.Trace("SetUserInfo", {user, server});
  // The trace line is already written even when a gated document sets nothing.
  if (doc.IsGated() || !doc.Dom) return;
  const xml::Node templateRoot = doc.Dom->DocumentElement();
  SetAttributeOrRemove(templateRoot, "usuario", user);
  SetAttributeOrRemove(templateRoot, "servidor", server);
}

}  // namespace flnx::timbrado
