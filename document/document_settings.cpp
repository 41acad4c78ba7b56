#include "document/document_settings.h"

#include "document/timbrado_base.h"

namespace flnx::timbrado {

void Save(TimbradoBase& doc, std::string_view path) {
  doc.Trace("Save", {path});
  WriteTextToFile(path, doc.Log.GetLogText());
}

void SetDllPath(TimbradoBase& doc, std::string_view path) {
  doc.Trace("SetDllPath", {path});
  doc.State.DllPath = path;
}

void SetLogFile(TimbradoBase& doc, std::string_view path) {
  doc.Trace("SetLogFile", {path});
  doc.Log.SetLogFile(path);
}

}  // namespace flnx::timbrado
