// Saving a document's log and XML, and the settings a caller gives a document: the library path,
// the log file and the PAC account. Each acts on the head and serves both kinds of document.
#pragma once

#include <string_view>

namespace flnx::timbrado {

class TimbradoBase;

void Save(TimbradoBase& doc, std::string_view path);
// Writes the document root as it stands (without TemplateRoot), UTF-8, no XML declaration.
void SaveCurrentXML(TimbradoBase& doc, std::string_view path);
void SetDllPath(TimbradoBase& doc, std::string_view path);
void SetLogFile(TimbradoBase& doc, std::string_view path);
// The PAC account for the stamping run, kept as the attributes usuario and servidor of
// TemplateRoot, which never leaves the process.
void SetUserInfo(TimbradoBase& doc, std::string_view user, std::string_view server);

}  // namespace flnx::timbrado
