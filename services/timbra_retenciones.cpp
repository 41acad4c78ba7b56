/*
 * Stamps a retenciones 2.0 document in a service session. A document is created with its own log,
 * given the PAC user and the prod or demo mode, and loaded with the complete XML. Then the shared
 * stamping pipeline signs, sends and writes it. The document is released on every path through its
 * deleter.
 */
#include "services/timbra_retenciones.h"

#include <exception>
#include <memory>

#include "document/document_settings.h"
#include "document/result_codes.h"
#include "platform/settings.h"
#include "retenciones/retenciones_complete_xml.h"
#include "retenciones/retenciones_document.h"
#include "retenciones/retenciones_lifecycle.h"
#include "services/static_operations.h"
#include "stamping/stamping_pipeline.h"

namespace flnx::misc {
namespace {

// Deleter for unique_ptr so early returns and exceptions still release the document.
struct Release {
  void operator()(retenciones::RetencionesDocument* doc) const { retenciones::ReleaseRetencionesDocument(*doc); }
};

}  // namespace

std::int32_t TimbraRetenciones(StaticOperations& session, std::int32_t prodFlag, std::string_view certificatePath,
                               std::string_view keyPath, std::string_view keyPassword, std::string_view xmlOrPath,
                               std::string_view outputPath, std::string_view logPath) {
  session.OperationName = "TimbraRetenciones";
  // Released on every path, so its log always ends with the results.
  std::unique_ptr<retenciones::RetencionesDocument, Release> doc(static_cast<retenciones::RetencionesDocument*>(
      retenciones::CreateRetencionesDocument(session.BrandCode, "2.0", logPath)));
  // A document that could not be created is reported as an XML engine failure.
  if (!doc) return FLNX_ERROR_MSXML;
  try {
    // Only a prodFlag of exactly 1 selects "prod"; any other value stamps in demo.
    timbrado::SetUserInfo(*doc, TimbraRetencionesPacUser(), prodFlag == 1 ? "prod" : "demo");
    retenciones::SetCompleteXML(*doc, xmlOrPath);
  } catch (const std::exception& e) {
    doc->Log.Log2("SetCompleteXML.Error", e.what());
    return FLNX_ERROR_MSXML;
  }
  // The pipeline's code is returned as is; the document is released afterwards, as doc leaves
  // scope.
  return timbrado::ProcesaDocumento(*doc, session.UseHttps, certificatePath, keyPath, keyPassword, outputPath);
}

std::int32_t PacTimbraRetenciones(std::int32_t brandCode, bool useHttps, std::string_view /*ignored*/,
                                  std::int32_t prodFlag, std::string_view certificatePath, std::string_view keyPath,
                                  std::string_view keyPassword, std::string_view xmlOrPath,
                                  std::string_view outputPath, std::string_view logPath, std::string_view mode) {
  // The session logs to memory; the document's log goes to logPath. The third argument is ignored.
  return RunOneShot(
      {.brandCode = brandCode, .logPath = {}, .useHttps = useHttps, .debug = IsDebugMode(mode)},
      [&](StaticOperations& s) {
        return TimbraRetenciones(s, prodFlag, certificatePath, keyPath, keyPassword, xmlOrPath, outputPath, logPath);
      });
}

}  // namespace flnx::misc
