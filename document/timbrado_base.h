// The head every document object begins with, whatever its kind (CFDI 4.0 or Retenciones 2.0):
// brand and kind, the document's log, its results, the certificate data of the last stamping run,
// and the operations that refuse, record a failure and end a stamping run. Document objects
// derive from it (no virtual functions), so a handle is the address of the head.
#pragma once

#include <openssl/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "document/csd_info.h"
#include "document/processing_state.h"
#include "foundation/http_transport.h"
#include "foundation/logger.h"
#include "platform/xml/document.h"
#include "platform/xml/schema_set.h"

namespace flnx::timbrado {

inline constexpr std::int32_t kKindCfdi = 1;
inline constexpr std::int32_t kKindRetenciones = 2;

class TimbradoBase {
 public:
  // Exports bound to this type accept a document of either kind.
  static constexpr std::int32_t kKind = 0;

  TimbradoBase() = default;
  TimbradoBase(const TimbradoBase&) = delete;
  TimbradoBase& operator=(const TimbradoBase&) = delete;

  // The head's construction, on a cleared head at its final address: opens the log (deleting
  // an existing file at a non-empty path) and writes the seven header lines.
  void Construct(std::int32_t brandCode, std::string_view version, std::string_view logPath,
                 std::int32_t documentKind);

  // A document's opening: Construct, the "Instance|Workflow" line, the creation's trace
  // ("NewWithLog" with a log path, "New" without) and the version check. False after refusing any
  // version but `supportedVersion` with `refusal` followed by the version as given (result code
  // -1 and the status text of an unsupported version).
  bool Open(std::int32_t brandCode, std::string_view version, std::string_view logPath,
            std::int32_t documentKind, std::string_view supportedVersion, std::string_view refusal);

  // Refuses an operation for good: logs the message under "Error.Abort" and keeps it.
  void SetErrorAbort(std::string_view message);
  // Records a result code and its status text; the target of ErrorCallback.
  void OnError(std::int32_t code, std::string_view text);
  // Ends a stamping run: drops the certificate and key, logs the outcome, returns ResultCode.
  std::int32_t FinishProcess();
  // Teardown: writes "Free|Base", the results dump and the end tick count.
  void Free();
  // Every reference of a freshly allocated head set to null before its construction, so that a
  // teardown after a failed construction releases only what was made.
  void ClearHead();

  // Builders do nothing more on a refused (-1) or aborted document.
  bool IsGated() const { return State.ResultCode == -1 || State.Aborted; }
  // The call trace of an operation, with this document's kind prefix.
  void Trace(std::string_view operation, std::initializer_list<std::string_view> args) {
    Log.LogCall(DocumentKind, operation, args);
  }

  std::int32_t BrandCode = 0;
  std::string BrandTag;
  std::int32_t DocumentKind = 0;
  // The tfd:TimbreFiscalDigital of the PAC's answer; the stamping run keeps its document alive.
  xml::Node StampElement;
  Logger Log;
  // The schema collection of the last validation.
  std::unique_ptr<xml::SchemaSet> SchemaCache;
  std::string KindPrefix;
  std::string NsPrefix;
  std::string RootName;
  // Held by a stamping run from reading the CSD until its FinishProcess.
  std::shared_ptr<X509> Certificate;
  std::shared_ptr<EVP_PKEY> PrivateKey;
  ProcessingState State;
  CsdInfo Csd;
  // The working document: TemplateRoot holding the document root. Null for a refused version.
  // Every element reference below is a node of it (detached ones included).
  std::unique_ptr<xml::Document> Dom;
  // The copy that passed schema validation, which the cadena is made from.
  std::unique_ptr<xml::Document> ValidatedCopy;
  // Where complement builders append.
  xml::Node LiveComplemento;
  // The template's Addenda, detached, until an Addenda is made; then the live one.
  xml::Node AddendaElement;
  // Childless copy of the placeholder stamp.
  xml::Node TfdPrototype;
  // Through which the HTTP transport reports a failed request: bound to OnError.
  ::flnx::ErrorCallback ErrorCallback;
};

}  // namespace flnx::timbrado
