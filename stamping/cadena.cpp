#include "stamping/cadena.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "document/timbrado_base.h"
#include "foundation/resource_loader.h"
#include "foundation/text_ops.h"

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
  std::optional<std::string> cadena;
  if (doc.ValidatedCopy && doc.ValidatedCopy->HasContent()) {
    std::string error;
    cadena = stylesheet->TransformToText(*doc.ValidatedCopy, &error);
    if (!cadena) doc.Log.Log3("Transformation", "Error", error);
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
