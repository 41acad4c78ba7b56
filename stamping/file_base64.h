// A whole file as one line of base64, for the file-to-base64 utility.
#pragma once

#include <string>
#include <string_view>

#include "platform/com_error.h"

namespace flnx {

// 0 with `base64` set, or E_FAIL (file missing, unreadable, 2 GiB or larger) leaving it untouched.
// `logText` always receives the operation's memory log.
HResult FileToB64(std::string_view path, std::string& logText, std::string& base64);

}  // namespace flnx
