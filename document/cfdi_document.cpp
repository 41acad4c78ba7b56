#include "document/cfdi_document.h"

#include <string>

namespace flnx::timbrado {
namespace {

constexpr std::string_view kSupportedVersion = "4.0";

}  // namespace

void ClearCfdiObject(CfdiDocument& doc) { (void)doc; }

CfdiDocument& InitCfdiDocument(CfdiDocument& doc, std::int32_t brandCode, std::string_view version,
                               std::string_view logPath) {
  doc.Construct(brandCode, version, logPath, kKindCfdi);
  doc.Log.Log2("Instance", "Workflow");
  if (!doc.Log.GetLogFilePath().empty())
    doc.Trace("NewWithLog", {version, logPath});
  else
    doc.Trace("New", {version});

  if (version != kSupportedVersion) {
    doc.SetErrorAbort(
        "(FLNXNew) Operacion descartada. Version CFDI no soportada en esta libreria: " +
        std::string(version));
    doc.State.ResultCode = -1;
    doc.State.StatusText = "Version no soportada en esta libreria";
    return doc;
  }

  doc.Log.Log2("Instance", "Loaded");
  return doc;
}

void FreeCfdiDocument(CfdiDocument& doc) {
  doc.Log.Log2("Free", "Workflow");
  doc.Free();
}

}  // namespace flnx::timbrado
