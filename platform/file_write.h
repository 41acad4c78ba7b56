// Whole-file writes that never leave a truncated or half-written file in place of the old one.
#pragma once

#include <string>
#include <string_view>

namespace flnx {

enum class FileWrite { Written, CannotCreate, WriteFailed };

// A new file is written directly and removed again when the write fails. An existing file is
// replaced by a new file written beside it and renamed over it, so it keeps its old contents
// whenever the write fails (a full disk, a size limit). A path that names
// something other than a regular file (a symbolic link, a device such as /dev/null, a pipe) is
// written in place.
// CannotCreate: nothing could be opened; WriteFailed: the bytes did not all reach the file.
FileWrite ReplaceFileContents(const std::string& path, std::string_view bytes);

}  // namespace flnx
