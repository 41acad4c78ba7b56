// Base64 digests of texts for the hashing utility.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace flnx {

// Base64 of the SHA-1 (selector 1) or SHA-256 (any other selector) digest of the UTF-8 text, up to
// its first NUL. `logText` receives the lines of the operation's own memory log.
std::string CalculateHash(std::string_view text, std::int32_t selector, std::string& logText);

// The bytes a text is hashed and signed as: its UTF-8 form up to the first NUL.
std::string_view SignedBytes(std::string_view utf8);
// A log field showing bytes one Windows-1252 character each, as they reach the log file.
std::string BytesAsAnsiField(std::string_view bytes);

}  // namespace flnx
