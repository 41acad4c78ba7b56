// Whole-file reads and writes shared by the script runner, the whole-document replacements, the PAC
// services and the bulk download.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com_error.h"

namespace flnx {

class Logger;

// Reads the file and folds the two-byte UTF-8 forms of U+00A0..U+00FF into single Windows-1252
// bytes (C2 A0 becomes a blank), skipping a UTF-8 byte-order mark. `ansi` receives the folded bytes.
HResult ReadFileContents(std::string_view path, std::string& ansi, Logger& log);
// A readable file gives its folded text (as UTF-8); anything else is taken as the content itself.
HResult ReadFileOrRaw(std::string_view argument, std::string& content, Logger& log);
// Base64 of the whole file, one line.
HResult ReadFileBase64(std::string_view path, std::string& text);

enum class SaveStreamResult { Saved, CannotCreate, InvalidStream };
// Decodes the whole base64 text first, then writes it to a temporary file beside `path` and renames
// it into place, so an existing file survives every failure. Appends a log line to `log`.
SaveStreamResult SaveStream(std::string_view base64, std::string_view path, std::string& log);

// Number of entries in the ZIP's central directory; 0 for anything that is not a ZIP.
bool CountZipEntries(std::string_view path, std::int32_t& count);

}  // namespace flnx
