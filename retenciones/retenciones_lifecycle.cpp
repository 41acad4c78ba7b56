/*
 * Allocates a withholding document, builds it, and registers it only once building has succeeded;
 * release unregisters first, then frees. A unique_ptr owns the object throughout, so every early
 * return or exception frees the memory.
 */
#include "retenciones/retenciones_lifecycle.h"

#include <memory>
#include <new>

#include "document/document_registry.h"
#include "retenciones/retenciones_document.h"

namespace flnx::retenciones {

timbrado::TimbradoBase* CreateRetencionesDocument(std::int32_t brandCode, std::string_view version,
                                                  std::string_view logPath) {
  std::unique_ptr<RetencionesDocument> doc(new (std::nothrow) RetencionesDocument);
  if (!doc) return nullptr;
  // Clearing before Init lets FreeRetencionesDocument run safely on a half-built object.
  ClearRetencionesObject(*doc);
  try {
    InitRetencionesDocument(*doc, brandCode, version, logPath);
  } catch (...) {
    try {
      FreeRetencionesDocument(*doc);
    } catch (...) {
    }
    return nullptr;
  }
  timbrado::TimbradoBase* head = doc.release();
  timbrado::RegisterDocument(head);
  return head;
}

void ReleaseRetencionesDocument(RetencionesDocument& doc) {
  timbrado::UnregisterDocument(&doc);
  std::unique_ptr<RetencionesDocument> owned(&doc);
  // The memory goes whatever happens while the results are written.
  try {
    FreeRetencionesDocument(doc);
  } catch (...) {
  }
}

}  // namespace flnx::retenciones
