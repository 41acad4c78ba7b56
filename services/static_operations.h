// The one-shot service session: every export that runs a single service (the PAC services, the
// stamped-document check, the stand-alone utilities) makes one, runs one operation in it and frees
// it before returning. The session owns the call's log (with its banner), the HTTPS switch, the
// brand, the transport's error callback and the result pairs that become the result file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/http_transport.h"
#include "foundation/logger.h"
#include "foundation/pac_endpoints.h"
#include "platform/com_error.h"

namespace flnx::misc {

class StaticOperations {
 public:
  // Writes the banner. An empty log path keeps the log in memory; with startOver off an existing
  // log file is kept and appended to. A path ending ".debug" (any case) also turns debug lines on.
  StaticOperations(std::int32_t brandCode, std::string_view logPath, bool useHttps, bool debug, bool startOver);
  ~StaticOperations();
  StaticOperations(const StaticOperations&) = delete;
  StaticOperations& operator=(const StaticOperations&) = delete;

  // Ends the session: the closing log line, then the pairs are dropped. Runs once.
  void Free();
  // The transport's error callback: logs the code and text, stores nothing.
  void OnError(std::int32_t code, const std::string& text);

  // Chooses the result file's form from the path: INI for ".ini" (any case), else "key: value".
  void SetResultFile(std::string_view path);
  // Writes the pairs (CR LF, Windows-1252); 0, also when the path is empty, or E_FAIL.
  HResult SaveResultFile(std::string_view path);

  void AddResultPair(std::string_view key, std::string_view value);
  void AddResultPair_MODO(std::string_view value) { AddResultPair("MODO", value); }
  void AddResultPair_MODO_PROD() { AddResultPair("MODO", "PROD"); }
  void AddResultPair_FECHAHORA(std::string_view value) { AddResultPair("FECHAHORA", value); }
  void AddResultPair_FUNCTIONCALL(std::string_view value) { AddResultPair("FUNCTIONCALL", value); }
  void AddResultPair_RFCEMISOR(std::string_view value) { AddResultPair("RFCEMISOR", value); }
  void AddResultPair_PENDIENTES(std::string_view value) { AddResultPair("PENDIENTES", value); }
  void AddResultPair_EXITCODE(std::string_view value) { AddResultPair("EXITCODE", value); }
  void AddResultPair_SIGNATUREVALUE(std::string_view value) { AddResultPair("SIGNATUREVALUE", value); }
  void AddResultPair_FOLIOSUSTITUCION(std::string_view value) { AddResultPair("FOLIOSUSTITUCION", value); }
  void AddResultPair_ESTATUSCANCELACION(std::string_view value) { AddResultPair("ESTATUSCANCELACION", value); }
  void AddResultPair_REGIMEN(std::string_view value) { AddResultPair("REGIMEN", value); }
  void AddResultPair_CP(std::string_view value) { AddResultPair("CP", value); }

  // Stand-alone utilities (services/utilities.cpp). Texts are UTF-8.
  std::string FirmaTexto(std::string_view text, std::string_view csdPath, std::string_view keyPath,
                         std::string_view keyPassword, std::int32_t algorithm);
  std::string CalculaHash(std::string_view text, std::int32_t algorithm);
  std::string FileToB64(std::string_view path);
  std::string GetTimeWithDelay(std::int32_t seconds);
  std::int32_t bmp2jpg(std::string_view bmpPath, std::string_view jpgPath);
  std::int32_t GeneraCBB(std::string_view text, std::string_view path, std::int32_t engine, std::int32_t scale,
                         std::int32_t margin);

  Logger Log;
  bool UseHttps = false;
  std::string OperationName;
  bool DemoMode = false;
  bool IniResultFile = false;
  std::vector<std::pair<std::string, std::string>> ResultPairs;
  std::int32_t BrandCode = kBrandFlnx;
  std::string BrandTag;
  ::flnx::ErrorCallback ErrorCallback;

 private:
  bool freed_ = false;
};

// How an export opens its session.
struct SessionOptions {
  std::int32_t brandCode = kBrandFlnx;
  std::string_view logPath;
  bool useHttps = false;
  bool debug = false;
  bool startOver = true;
};

// The debug switch of exports with a mode argument: exactly "debug" (a null mode arrives empty).
bool IsDebugMode(std::string_view mode);

// Runs one operation in a fresh session and frees it. An exception leaves through the caller
// (the export shim contains it) after the session has been freed.
template <class Operation>
auto RunOneShot(const SessionOptions& options, Operation&& operation) {
  StaticOperations session(options.brandCode, options.logPath, options.useHttps, options.debug, options.startOver);
  auto result = std::forward<Operation>(operation)(session);
  session.Free();
  return result;
}

}  // namespace flnx::misc
