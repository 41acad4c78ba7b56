/*
 * Runs the life cycle shared by both document kinds. Construct fixes the document's identity,
 * opens the logger, resets the results block and writes the header lines, and Open adds the exact
 * version check to it. Errors arrive either through SetErrorAbort or through ErrorCallback, which
 * forwards to OnError. FinishProcess drops the key material and logs the outcome, Free dumps the
 * results and releases the DOM-related handles, and ClearHead empties every member of the head.
 */
#include "document/timbrado_base.h"

#include "document/results.h"
#include "foundation/build_identity.h"
#include "foundation/os_description.h"
#include "foundation/text_ops.h"
#include "foundation/time_stamp.h"
#include "platform/system_info.h"
#include "platform/text.h"

namespace flnx::timbrado {
namespace {

// The header lines keep what the fixed buffers of the Windows queries held.
constexpr std::size_t kOsTextLimit = 499;
// Header text is cut to these sizes measured in Windows-1252 bytes.
constexpr std::size_t kExecutablePathLimit = 1023;

// The original UTF-8 comes back untouched when the ANSI form fits. A 600-byte ANSI form is cut to
// 499 bytes and converted back.
std::string CutAnsi(std::string_view utf8, std::size_t limit) {
  std::string ansi = Utf8ToAnsi(utf8);
  if (ansi.size() <= limit) return std::string(utf8);
  ansi.resize(limit);
  return AnsiToUtf8(ansi);
}

}  // namespace

void TimbradoBase::Construct(std::int32_t brandCode, std::string_view version,
                             std::string_view logPath, std::int32_t documentKind) {
  BrandCode = brandCode;
  // Brand code 1 picks one tag; any other value picks "FLNX".
  BrandTag = brandCode == 1 ? "Selvanix" : "FLNX";
  // The callback captures `this`, so both Free and ClearHead clear it before the members it
  // touches go away.
  ErrorCallback = [this](std::int32_t code, const std::string& text) { OnError(code, text); };
  DocumentKind = documentKind;
  KindPrefix = DocumentKindPrefix(documentKind);
  NsPrefix = DocumentNsPrefix(documentKind);
  RootName = DocumentRootName(documentKind);

  // The ".debug" ending is matched case-insensitively on the ANSI form of the path.
  const bool debug = EndsWithNoCase(Utf8ToAnsi(logPath), ".debug");
  Log = Logger(std::string(logPath), true, debug);
  Log.Log2("Instance", "Base");

  // These fields are reset explicitly, so a reused object does not carry over an earlier abort or
  // result.
  State.Platform = kPlatform;
  State.Aborted = false;
  State.AbortText = "";
  State.DllVersion = kBuildTag;
  State.DllPath = "";
  State.StatusText = "";
  State.ResultCode = 0;

  const std::string buildLine =
      std::string(kBuildTag) + " Plataforma: " + kPlatform + " " + BannerModuleSize();
  Log.Log2(documentKind == kKindRetenciones ? "FLNXRET" : "FLNX", buildLine);
  Log.Log2("CurrentDatetime", NowLocalIso());
  Log.LogInt("TickCount", "Start", static_cast<std::int32_t>(TickCount32()));
  Log.Log2("OS", CutAnsi(DescribeHostOperatingSystem(), kOsTextLimit));
  Log.Log2("Executable", CutAnsi(ExecutablePath(), kExecutablePathLimit));
  Log.LogFormatted("Handler", reinterpret_cast<std::uintptr_t>(this), "%p");

  State.Version = version;
}

void TimbradoBase::SetErrorAbort(std::string_view message) {
  Log.Log2("Error.Abort", message);
  State.Aborted = true;
  State.AbortText = message;
}

void TimbradoBase::OnError(std::int32_t code, std::string_view text) {
  State.ResultCode = code;
  State.StatusText = text;
}

// The certificate and key are released before the outcome is logged, and reading index 1
// overwrites ValueScratch.
std::int32_t TimbradoBase::FinishProcess() {
  Certificate.reset();
  PrivateKey.reset();
  Log.Log3("Process", "Result", GetValue(*this, 1).Text());
  Log.Log3("Process", "Message", GetValue(*this, 2).Text());
  return State.ResultCode;
}

// A version mismatch leaves ResultCode at -1 and the refusal text plus the version as the abort
// text, and returns false.
bool TimbradoBase::Open(std::int32_t brandCode, std::string_view version, std::string_view logPath,
                        std::int32_t documentKind, std::string_view supportedVersion,
                        std::string_view refusal) {
  Construct(brandCode, version, logPath, documentKind);
  Log.Log2("Instance", "Workflow");
  // The trace records the log path only when the logger actually has a file.
  if (!Log.GetLogFilePath().empty())
    Trace("NewWithLog", {version, logPath});
  else
    Trace("New", {version});
  if (version == supportedVersion) return true;
  SetErrorAbort(std::string(refusal) + std::string(version));
  State.ResultCode = -1;
  State.StatusText = "Version no soportada en esta libreria";
  return false;
}

// Clears the logger and the prototypes too, unlike Free, which keeps Log, Certificate and
// PrivateKey.
void TimbradoBase::ClearHead() {
  BrandTag.clear();
  StampElement = {};
  Log = Logger();
  SchemaCache.reset();
  KindPrefix.clear();
  NsPrefix.clear();
  RootName.clear();
  Certificate.reset();
  PrivateKey.reset();
  TfdPrototype = {};
  AddendaElement = {};
  LiveComplemento = {};
  ValidatedCopy.reset();
  Dom.reset();
  ErrorCallback = nullptr;
}

// Dumping comes first because it reads results and writes through Log, neither of which Free
// releases.
void TimbradoBase::Free() {
  Log.Log2("Free", "Base");
  WriteResultsDump(*this);
  Log.LogInt("TickCount", "End", static_cast<std::int32_t>(TickCount32()));
  // Element references first: they are nodes of the documents released after them.
  ErrorCallback = nullptr;
  TfdPrototype = {};
  AddendaElement = {};
  LiveComplemento = {};
  ValidatedCopy.reset();
  Dom.reset();
  SchemaCache.reset();
  StampElement = {};
}

}  // namespace flnx::timbrado
