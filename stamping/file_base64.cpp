/*
 * Reads a whole file through ReadInputFile with a cap of 2^31−1 bytes and returns it as base64
 * only when every byte was read; each outcome leaves its own log lines.
 */
#include "stamping/file_base64.h"

#include <cstdint>

#include "foundation/base64.h"
#include "foundation/logger.h"
#include "foundation/text_ops.h"
#include "stamping/input_file.h"

namespace flnx {
namespace {
// Sizes are reported as 32-bit numbers; a file that does not fit is refused.
constexpr std::uint64_t kLargestFile = 0x7FFFFFFFu;
}  // namespace

HResult FileToB64(std::string_view path, std::string& logText, std::string& base64) {
  Logger log;
  const InputFile file = ReadInputFile(path, kLargestFile);
  HResult hr = kE_FAIL;
  switch (file.outcome) {
    case InputFile::Outcome::OpenFailed:
      log.Log2("FileToB64", "Unable to Open File");
      break;
    case InputFile::Outcome::TooLarge:
      log.Log3("FileToB64", "File.Too.Large", FormatValue(file.size, "%I64u") + " bytes");
      break;
    case InputFile::Outcome::ReadFailed:
      // The 32-bit cast is exact, since a size past the cap would have been reported as TooLarge
      // instead.
      log.Log4("FileToB64", "Found", "File.Size", FormatNumber(std::int32_t(file.size), "%i") + " bytes");
      log.Log2("FileToB64", "Could not read file");
      break;
    case InputFile::Outcome::Read:
      log.Log4("FileToB64", "Found", "File.Size", FormatNumber(std::int32_t(file.size), "%i") + " bytes");
      base64 = Base64Encode(file.bytes.data(), file.bytes.size());
      hr = kS_OK;
      break;
  }
  // Copied on every outcome, so a failed call still reports why it failed.
  logText = log.GetLogText();
  return hr;
}

}  // namespace flnx
