// Saving a document's log and XML, and the settings a caller gives a document: the library path,
// the log file and the PAC account. Each acts on the head and serves both kinds of document.
#pragma once

#include <string_view>

namespace flnx::timbrado {

class TimbradoBase;

void Save(TimbradoBase& doc, std::string_view path);
void SetDllPath(TimbradoBase& doc, std::string_view path);
void SetLogFile(TimbradoBase& doc, std::string_view path);

}  // namespace flnx::timbrado
