// Whole-file writes that never leave a truncated or half-written file in place of the old one.
#pragma once

#include <string>
#include <string_view>

namespace flnx {

enum class FileWrite { Written, CannotCreate, WriteFailed };

// Writes the bytes to a new file beside `path` and renames it over `path`, so an existing file
// keeps its old contents whenever the write fails (a full disk, a size limit). A path that names
// something other than a regular file (a symbolic link, a device such as /dev/null, a pipe) is
// written in place.
// CannotCreate: nothing could be opened; WriteFailed: the bytes did not all reach the file.
FileWrite ReplaceFileContents(const std::string& path, std::string_view bytes);

}  // namespace flnx
