/*
 * Runs the stand-alone utilities as StaticOperations members and as one-shot exports. Every member
 * first records its name in OperationName, most log their inputs, and each calls the routine of
 * the same purpose outside the class; most then copy that routine's own log text into the session
 * log. The Utility functions open a session through RunOneShot with the export's brand code and
 * log path, run one member on it and return that member's result unchanged.
 */
#include "services/utilities.h"

#include "foundation/text_ops.h"
#include "foundation/time_stamp.h"
#include "platform/system_info.h"
#include "services/static_operations.h"
#include "stamping/digests.h"
#include "stamping/file_base64.h"
#include "stamping/qr_image.h"
#include "stamping/signatures.h"

namespace flnx::misc {

// The signature comes back from the routine through result; a failed status only adds a Failed
// line, and whatever result holds is still returned.
std::string StaticOperations::FirmaTexto(std::string_view text, std::string_view csdPath, std::string_view keyPath,
                                         std::string_view keyPassword, std::int32_t algorithm) {
  OperationName = "FirmaTexto";
  std::string result, routineLog;
  const HResult status = ::flnx::FirmaTexto(text, csdPath, keyPath, keyPassword, algorithm, routineLog, result);
  Log.Write(routineLog + "\n");
  if (Failed(status)) Log.Log3("FLNX", "FirmaTexto", "Failed");
  return result;
}

std::string StaticOperations::CalculaHash(std::string_view text, std::int32_t algorithm) {
  OperationName = "CalculaHash";
  // Algorithm 1 is logged as SHA1 and any other value as SHA256, the same split AlgorithmFromName
  // makes.
  Log.Log4("FLNX", "CalculaHash", text, algorithm == 1 ? "SHA1" : "SHA256");
  std::string routineLog;
  std::string result = CalculateHash(text, algorithm, routineLog);
  Log.Write(routineLog + "\n");
  return result;
}

std::string StaticOperations::FileToB64(std::string_view path) {
  OperationName = "FileToB64";
  Log.Log3("FLNX", "FileToB64", path);
  std::string routineLog, result;
  // On a failed status the result is empty, whatever the routine left in result.
  if (Failed(::flnx::FileToB64(path, routineLog, result))) return {};
  return result;
}

std::string StaticOperations::GetTimeWithDelay(std::int32_t seconds) {
  OperationName = "GetTimeWithDelay";
  Log.Log3("FLNX", "GetTimeWithDelay", FormatNumber(seconds, "%i"));
  // A moment before the epoch has no local time.
  if (std::int64_t(CurrentTime()) - seconds < 0) return {};
  return LocalIsoSecondsAgo(seconds);
}

std::int32_t StaticOperations::bmp2jpg(std::string_view bmpPath, std::string_view jpgPath) {
  OperationName = "bmp2jpg";
  Log.Log4("FLNX", "bmp2jpg", bmpPath, jpgPath);
  std::string routineLog;
  const std::int32_t status = ::flnx::bmp2jpg(bmpPath, jpgPath, routineLog);
  Log.Write(routineLog + "\n");
  return status;
}

std::int32_t StaticOperations::GeneraCBB(std::string_view text, std::string_view path, std::int32_t engine,
                                         std::int32_t scale, std::int32_t margin) {
  OperationName = "GeneraCBB";
  // Engine 1 is logged as INTERNAL and any other code as CBB.
  Log.Log7("FLNX", "GeneraCBB", text, path, engine == 1 ? "INTERNAL" : "CBB", FormatNumber(scale, "%i"),
           FormatNumber(margin, "%i"));
  // The parameters are checked before anything is drawn: scale 0 with margin 4 gives -1, while
  // scale 1 with margin 0 goes on to the QR routine.
  if (scale < 1 || margin < 0) {
    Log.Log3("FLNX", "GeneraCBB", "Invalid.ScaleOrMargin");
    return -1;
  }
  std::string routineLog;
  const std::int32_t status = GenerateQR(text, path, routineLog, engine, scale, margin);
  Log.Write(routineLog + "\n");
  return status;
}

std::int32_t AlgorithmFromName(std::string_view algorithmName) { return algorithmName == "SHA1" ? 1 : 2; }

std::string UtilityFirmaTexto(std::int32_t brandCode, std::string_view text, std::string_view csdPath,
                              std::string_view keyPath, std::string_view keyPassword, std::string_view algorithmName,
                              std::string_view logFile) {
  // The lambda takes the arguments by reference, so it has to run before this call returns.
  return RunOneShot({.brandCode = brandCode, .logPath = logFile}, [&](StaticOperations& s) {
    return s.FirmaTexto(text, csdPath, keyPath, keyPassword, AlgorithmFromName(algorithmName));
  });
}

std::string UtilityCalculaHash(std::int32_t brandCode, std::string_view text, std::string_view algorithmName,
                               std::string_view logFile) {
  return RunOneShot({.brandCode = brandCode, .logPath = logFile},
                    [&](StaticOperations& s) { return s.CalculaHash(text, AlgorithmFromName(algorithmName)); });
}

std::string UtilityFileTo64(std::int32_t brandCode, std::string_view path) {
  return RunOneShot({.brandCode = brandCode, .logPath = {}}, [&](StaticOperations& s) { return s.FileToB64(path); });
}

std::string UtilityGetTimeWithDelay(std::int32_t brandCode, std::int32_t seconds) {
  return RunOneShot({.brandCode = brandCode, .logPath = {}},
                    [&](StaticOperations& s) { return s.GetTimeWithDelay(seconds); });
}

std::int32_t UtilityBmp2Jpg(std::int32_t brandCode, std::string_view bmpPath, std::string_view jpgPath,
                            std::string_view logFile) {
  return RunOneShot({.brandCode = brandCode, .logPath = logFile},
                    [&](StaticOperations& s) { return s.bmp2jpg(bmpPath, jpgPath); });
}

std::int32_t UtilityGeneraCBB(std::int32_t brandCode, std::string_view text, std::string_view path, std::int32_t engine,
                              std::string_view logFile, std::int32_t continueLog, std::int32_t scale,
                              std::int32_t margin) {
  // Only 2 passes through; any other engine code, 0 or negative included, becomes 1, so GeneraCBB
  // only ever sees these two codes.
  const std::int32_t engineCode = engine == 2 ? 2 : 1;
  // startOver is true for any continueLog but 1, so 0 or 2 starts the log anew and only 1 keeps
  // it.
  return RunOneShot({.brandCode = brandCode, .logPath = logFile, .startOver = continueLog != 1},
                    [&](StaticOperations& s) { return s.GeneraCBB(text, path, engineCode, scale, margin); });
}

}  // namespace flnx::misc
