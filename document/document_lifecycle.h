// Creation and release of CFDI documents as the exports reach them: the object is allocated,
// built, registered as a live handle, and at release unregistered before its memory goes.
#pragma once

#include <cstdint>
#include <string_view>

namespace flnx::timbrado {

class TimbradoBase;
class CfdiDocument;

// Null only when the memory cannot be had. A failure while building leaves a document that is
// aborted with the failure as its abort text, so the caller can read and release it.
TimbradoBase* CreateCfdiDocument(std::int32_t brandCode, std::string_view version,
                                 std::string_view logPath);
// The same with the log "NEWNAME.log" in the current directory.
TimbradoBase* CreateCfdiDocumentWithDefaultLog(std::int32_t brandCode, std::string_view version);
void ReleaseCfdiDocument(CfdiDocument& doc);

}  // namespace flnx::timbrado
