/*
 * Opens and closes the one-shot service session and builds its result file. The constructor opens
 * the log (keeping an old file when asked to continue), writes the banner and settings lines, and
 * initializes the cryptography library before any operation runs. Operations append key/value
 * pairs; SetResultFile picks the file's form, and SaveResultFile writes the pairs in order. Free
 * drops the callback and pairs once; the destructor calls it again harmlessly.
 */
#include "services/static_operations.h"

#include <unistd.h>

#include <cstdio>

#include "document/processing_state.h"
#include "foundation/build_identity.h"
#include "foundation/text_ops.h"
#include "foundation/time_stamp.h"
#include "platform/text.h"
#include "stamping/openssl_handles.h"

namespace flnx::misc {
namespace {

// The log class always starts its file afresh; a session that continues an old log keeps the file
// aside while the log is made and puts it back.
Logger OpenSessionLog(std::string_view path, bool debug, bool startOver) {
  // Starting over, or logging to memory, needs no rescue of an old file.
  if (startOver || path.empty()) return Logger(std::string(path), true, debug);
  const std::string target(path);
  // The process id keeps the aside name from clashing with another process continuing the same
  // log.
  const std::string aside = target + ".continue-" + std::to_string(::getpid());
  const bool moved = std::rename(target.c_str(), aside.c_str()) == 0;
  Logger log(target, true, debug);
  // Renaming back replaces the file the log just created with the old one; if the first rename
  // failed (no old file), the fresh file stays.
  if (moved) std::rename(aside.c_str(), target.c_str());
  return log;
}

}  // namespace

// ErrorCallback captures this, which is one reason the session cannot be copied.
StaticOperations::StaticOperations(std::int32_t brandCode, std::string_view logPath, bool useHttps, bool debug,
                                   bool startOver)
    : UseHttps(useHttps),
      BrandCode(brandCode),
      BrandTag(brandCode == kBrandFolionix ? "Selvanix" : "FLNX"),
      ErrorCallback([this](std::int32_t code, const std::string& text) { OnError(code, text); }) {
  const bool debugLines = debug || EndsWithNoCase(logPath, ".debug");
  Log = OpenSessionLog(logPath, debugLines, startOver);
  Log.Write(SessionBanner());
  Log.Write("System.CurrentDatetime: " + NowLocalIso() + "\n");
  Log.Log3("FLNX", "Protocol", useHttps ? "HTTPS" : "HTTP");
  Log.Log3("FLNX", "Client", brandCode == kBrandFolionix ? "Legacy" : "ProUpgraded");
  Log.Log5("FLNX", "Logging", "LogFile", logPath, startOver ? "StartOver" : "Continue");
  // The line tells the caller's switch; a ".debug" log name turns debug lines on silently.
  Log.Log3("FLNX", "Verbosity.Level", debug ? "Debug" : "Info");
  // Runs before any operation, so every service can use the cryptography library.
  EnsureCryptoInitialized();
  Log.Log3("FLNX", "Cryptography", "Initialized");
}

StaticOperations::~StaticOperations() {
  try {
    // Free may throw through logging; a destructor must not let that escape. After RunOneShot's
    // own Free, freed_ makes this call a no-op.
    Free();
  } catch (...) {
  }
}

void StaticOperations::Free() {
  if (freed_) return;
  freed_ = true;
  Log.Log2("Memory", "Free");
  // Clearing the callback drops the lambda that holds this.
  ErrorCallback = nullptr;
  ResultPairs.clear();
  OperationName.clear();
}

void StaticOperations::OnError(std::int32_t code, const std::string& text) {
  Log.Log4("FLNX", "Error", FormatNumber(code, "%i"), text);
}

void StaticOperations::SetResultFile(std::string_view path) {
  // A path needs more than four UTF-16 units, so ".ini" alone is skipped while "a.ini" (5) picks
  // INI; a skip leaves IniResultFile as it was.
  if (Utf8ToUtf16(path).size() > 4) {
    IniResultFile = EndsWithNoCase(path, ".ini");
    Log.Log4("FLNX", OperationName, "ResultFile", IniResultFile ? "INI" : "SimplePairs");
  } else {
    Log.Log4("FLNX", OperationName, "ResultFile", "Skip");
  }
}

HResult StaticOperations::SaveResultFile(std::string_view path) {
  std::string text = IniResultFile ? "[FLNX]\n" : "";
  if (path.empty()) {
    Log.Log4("FLNX", OperationName, "Response", "File.Result.Save.Skipped");
    return kS_OK;
  }
  // A pair ("MODO", "PROD") becomes "MODO = PROD" in INI form and "MODO: PROD" otherwise.
  const std::string_view separator = IniResultFile ? " = " : ": ";
  for (const auto& [key, value] : ResultPairs) {
    Log.Log4("FLNX", OperationName, key, value);
    text += key;
    text += separator;
    text += value;
    text += '\n';
  }
  if (Failed(WriteTextToFile(path, text))) {
    Log.Log6("FLNX", OperationName, "Response", "File.Result.Save.Failed", "Invalid Path or Permissions", path);
    return kE_FAIL;
  }
  Log.Log4("FLNX", OperationName, "Response", "File.Result.Saved");
  return kS_OK;
}

void StaticOperations::AddResultPair(std::string_view key, std::string_view value) {
  // Duplicates are kept, and pairs are written in the order added.
  ResultPairs.emplace_back(std::string(key), std::string(value));
}

bool IsDebugMode(std::string_view mode) { return mode == "debug"; }

}  // namespace flnx::misc
