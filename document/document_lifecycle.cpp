/*
 * Allocates, initialises and registers CfdiDocument objects, and unregisters and frees them;
 * creation returns a document even when initialisation throws.
 */
#include "document/document_lifecycle.h"

#include <exception>
#include <memory>
#include <new>
#include <string>

#include "document/cfdi_document.h"
#include "document/document_registry.h"

namespace flnx::timbrado {

TimbradoBase* CreateCfdiDocument(std::int32_t brandCode, std::string_view version,
                                 std::string_view logPath) {
  std::unique_ptr<CfdiDocument> doc(new (std::nothrow) CfdiDocument);
  if (!doc) return nullptr;
  ClearCfdiObject(*doc);
  try {
    InitCfdiDocument(*doc, brandCode, version, logPath);
  } catch (const std::exception& e) {
    doc->SetErrorAbort(std::string("(FLNXNew) Operacion descartada. ") + e.what());
  }
  // Registered only once built, so no lookup finds a half-initialised document.
  TimbradoBase* head = doc.release();
  RegisterDocument(head);
  return head;
}

TimbradoBase* CreateCfdiDocumentWithDefaultLog(std::int32_t brandCode, std::string_view version) {
  return CreateCfdiDocument(brandCode, version, "NEWNAME.log");
}

void ReleaseCfdiDocument(CfdiDocument& doc) {
  // Unregistered before freeing, so any later lookup of this handle returns null rather than a
  // freed object.
  UnregisterDocument(&doc);
  std::unique_ptr<CfdiDocument> owned(&doc);
  // The memory goes whatever happens while the results are written, and nothing that follows
  // may touch the released handle.
  try {
    FreeCfdiDocument(doc);
  } catch (...) {
  }
}

}  // namespace flnx::timbrado
