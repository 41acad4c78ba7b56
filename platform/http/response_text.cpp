// Decoding of answer bodies to UTF-8 text by their declared charset.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

#include "platform/http/http_request.h"
#include "platform/text.h"

namespace flnx::http {
namespace {

enum class Encoding { kUtf8, kWindows1252, kUtf16Le, kUtf16Be, kOther };

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The charset parameter of a media type ("text/xml; charset=\"utf-8\"" gives "utf-8").
std::string CharsetOf(std::string_view contentType) {
  std::size_t pos = contentType.find(';');
  while (pos != std::string_view::npos) {
    std::string_view rest = contentType.substr(pos + 1);
    const std::size_t next = rest.find(';');
    std::string_view param = TrimBlanks(rest.substr(0, next));
    const std::size_t eq = param.find('=');
    if (eq != std::string_view::npos && EqualsNoCase(TrimBlanks(param.substr(0, eq)), "charset")) {
      std::string_view value = TrimBlanks(param.substr(eq + 1));
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
      return AsciiLower(value);
    }
    pos = next == std::string_view::npos ? next : pos + 1 + next;
  }
  return {};
}

Encoding EncodingOf(const std::string& charset) {
  if (charset == "utf-8" || charset == "utf8" || charset == "unicode-1-1-utf-8") return Encoding::kUtf8;
  // Browsers read all of these as Windows-1252, and so do we.
  static constexpr std::string_view kLatin[] = {
      "windows-1252", "cp1252", "x-cp1252", "iso-8859-1", "iso8859-1", "iso_8859-1", "latin1",
      "l1", "us-ascii", "ascii", "ansi_x3.4-1968", "cp819", "ibm819"};
  if (std::find(std::begin(kLatin), std::end(kLatin), charset) != std::end(kLatin))
    return Encoding::kWindows1252;
  if (charset == "utf-16" || charset == "utf-16le" || charset == "unicode") return Encoding::kUtf16Le;
  if (charset == "utf-16be" || charset == "unicodefffe") return Encoding::kUtf16Be;
  return Encoding::kOther;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string SanitizedUtf8(std::string_view bytes) {
  const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
  if (ascii) return std::string(bytes);
  return Utf16ToUtf8(Utf8ToUtf16(bytes));
}

std::string FromUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    units += bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
  }
  std::string out = Utf16ToUtf8(units);
  if (bytes.size() % 2) out += "\xEF\xBF\xBD";
  return out;
}

// Any other charset that the C library knows; an unknown one reads as UTF-8.
std::string FromOtherCharset(std::string_view bytes, const std::string& charset) {
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return SanitizedUtf8(bytes);
  std::string out;
  std::string chunk(4096, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  while (true) {
    char* outPtr = chunk.data();
    std::size_t outLeft = chunk.size();
    const std::size_t rc = iconv(cd, inLeft ? &in : nullptr, &inLeft, &outPtr, &outLeft);
    out.append(chunk.data(), chunk.size() - outLeft);
    if (rc != static_cast<std::size_t>(-1)) {
      if (inLeft == 0) break;
      continue;
    }
    if (errno == E2BIG) continue;
    // An invalid or truncated sequence: one replacement character per byte, then go on.
    out += "\xEF\xBF\xBD";
    ++in;
    --inLeft;
    if (inLeft == 0) break;
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string DecodeResponseText(std::string_view body, std::string_view contentType) {
  const std::string charset = CharsetOf(contentType);
  Encoding encoding = Encoding::kUtf8;
  if (!charset.empty()) {
    encoding = EncodingOf(charset);
  } else if (StartsWith(body, "\xFF\xFE")) {
    encoding = Encoding::kUtf16Le;
  } else if (StartsWith(body, "\xFE\xFF")) {
    encoding = Encoding::kUtf16Be;
  }
  // "utf-16" leaves the byte order to the mark.
  if (encoding == Encoding::kUtf16Le && StartsWith(body, "\xFE\xFF")) encoding = Encoding::kUtf16Be;
  switch (encoding) {
    case Encoding::kUtf8:
      if (StartsWith(body, "\xEF\xBB\xBF")) body.remove_prefix(3);
      return SanitizedUtf8(body);
    case Encoding::kWindows1252:
      return AnsiToUtf8(body);
    case Encoding::kUtf16Le:
      if (StartsWith(body, "\xFF\xFE")) body.remove_prefix(2);
      return FromUtf16(body, false);
    case Encoding::kUtf16Be:
      if (StartsWith(body, "\xFE\xFF")) body.remove_prefix(2);
      return FromUtf16(body, true);
    case Encoding::kOther:
      break;
  }
  return FromOtherCharset(body, charset);
}

}  // namespace flnx::http
