#include "stamping/cadena.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "document/timbrado_base.h"
#include "foundation/resource_loader.h"
#include "foundation/text_ops.h"
#include "stamping/compiled_cadena.h"

namespace flnx::timbrado {

HResult TransformCadenaOriginal(TimbradoBase& doc) {
  if (doc.State.ResultCode == -1) return kE_FAIL;
  const std::uint16_t id = doc.DocumentKind == kKindCfdi ? 1025 : 1026;
  std::shared_ptr<const xml::Stylesheet> stylesheet;
  if (LoadXsltResource(id, stylesheet, doc.Log) == 0 || stylesheet == nullptr) {
    doc.Log.Log3("Transformation", FormatNumber(id, "%lX"), "Process.Failed");
    doc.State.ResultCode = -2;
    doc.State.StatusText = "Unable load transform";
    return kE_FAIL;
  }
  // The stylesheet's text comes from its translation (the tests hold the two equal); the compiled
  // stylesheet is still loaded for what loading logs and for the failure it reports.
  std::optional<std::string> cadena;
  if (doc.ValidatedCopy && doc.ValidatedCopy->HasContent()) {
    cadena = CompiledCadena(doc.DocumentKind == kKindCfdi ? cadena::kCfdi40Cadena : cadena::kRetenciones20Cadena,
                            *doc.ValidatedCopy);
    if (!cadena) doc.Log.Log3("Transformation", "Error", "The transformation failed");
  } else {
    doc.Log.Log3("Transformation", "Error", "No validated copy");
  }
  doc.State.CadenaOriginal = cadena.value_or("");
  if (doc.State.CadenaOriginal.Text().empty()) {
    doc.State.ResultCode = -2;
    doc.State.StatusText = "Unable to transform xml";
    return kE_FAIL;
  }
  return kS_OK;
}

}  // namespace flnx::timbrado
