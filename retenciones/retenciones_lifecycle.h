// Creation and release of withholding documents as the exports and the script runner reach them:
// the object is allocated, built, registered as a live handle, and at release unregistered before
// its memory goes.
#pragma once

#include <cstdint>
#include <string_view>

namespace flnx::timbrado {
class TimbradoBase;
}

namespace flnx::retenciones {

class RetencionesDocument;

// Null when the memory cannot be had, or when building failed (what was built is released first,
// its log receiving the results). A refused version still gives a document.
timbrado::TimbradoBase* CreateRetencionesDocument(std::int32_t brandCode, std::string_view version,
                                                  std::string_view logPath);
void ReleaseRetencionesDocument(RetencionesDocument& doc);

}  // namespace flnx::retenciones
