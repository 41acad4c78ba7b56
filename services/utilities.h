// The stand-alone utilities as the exports run them: sign a text with a CSD, hash a text, encode a
// file in base64, a time stamp some seconds ago, a BMP's JPEG copy and a QR code in a BMP. Each
// opens a one-shot session with the export's brand and log file. Texts are UTF-8; a text result
// is empty when the operation failed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace flnx::misc {

// "SHA1" (exactly) selects SHA-1 (1); anything else, empty included, SHA-256 (2).
std::int32_t AlgorithmFromName(std::string_view algorithmName);

std::string UtilityFirmaTexto(std::int32_t brandCode, std::string_view text, std::string_view csdPath,
                              std::string_view keyPath, std::string_view keyPassword, std::string_view algorithmName,
                              std::string_view logFile);
std::string UtilityCalculaHash(std::int32_t brandCode, std::string_view text, std::string_view algorithmName,
                               std::string_view logFile);
// No log file: the session logs in memory only.
std::string UtilityFileTo64(std::int32_t brandCode, std::string_view path);
std::string UtilityGetTimeWithDelay(std::int32_t brandCode, std::int32_t seconds);
std::int32_t UtilityBmp2Jpg(std::int32_t brandCode, std::string_view bmpPath, std::string_view jpgPath,
                            std::string_view logFile);
// Engine 2 asks for the external engine (refused); any other value draws. continueLog 1 appends to
// an existing log file.
std::int32_t UtilityGeneraCBB(std::int32_t brandCode, std::string_view text, std::string_view path, std::int32_t engine,
                              std::string_view logFile, std::int32_t continueLog, std::int32_t scale,
                              std::int32_t margin);

}  // namespace flnx::misc
