/*
 * Percent-encodes caller values for addresses after folding them to what Windows-1252 can hold;
 * the round trip through the code page means the encoded bytes are UTF-8.
 */
#include "management/rest_text.h"

#include "platform/text.h"

namespace flnx {
namespace {

bool IsUnreserved(unsigned char c) { return IsCAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

}  // namespace

std::string AnsiForm(std::string_view utf8) { return AnsiToUtf8(Utf8ToAnsi(utf8)); }

std::string PathSegment(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::string text = AnsiForm(utf8);
  // "." and ".." would name this folder or its parent.
  const bool onlyDots = !text.empty() && text.find_first_not_of('.') == std::string::npos;
  std::string segment;
  segment.reserve(text.size() * 3);
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // When onlyDots holds, every byte is encoded, so ".." becomes "%2E%2E".
    if (IsUnreserved(c) && !onlyDots) {
      segment += ch;
    } else {
      segment += '%';
      segment += kHex[c >> 4];
      segment += kHex[c & 0x0F];
    }
  }
  return segment;
}

}  // namespace flnx
