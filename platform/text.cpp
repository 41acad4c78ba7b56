/*
 * Converts between UTF-8, Windows-1252 and UTF-16 and does ASCII-only case work. NextCodePoint
 * decodes UTF-8 and AppendUtf8 encodes it. Both Windows-1252 directions share kHighControls for
 * the bytes 0x80-0x9F. Each of them copies the ASCII runs found by AsciiRun whole, then converts
 * one character at a time.
 */
#include "platform/text.h"

#include <array>
#include <cstdint>

namespace flnx {
namespace {

// Code points of the bytes 0x80-0x9F in Windows-1252; the undefined ones keep their C1 value.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t AnsiByteToCodePoint(unsigned char b) {
  // Other bytes equal their code points: 0xE9 is U+00E9.
  if (b >= 0x80 && b <= 0x9F) return kHighControls[b - 0x80];
  return b;
}

int CodePointToAnsiByte(char32_t cp) {
  // Code points 0x80-0x9F map back only when the table holds them: U+0081 returns 0x81, but U+0080
  // is absent and gives -1.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return int(cp);
  for (std::size_t i = 0; i < kHighControls.size(); ++i)
    if (kHighControls[i] == cp) return int(0x80 + i);
  return -1;
}

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at s[i]; advances i. Invalid input yields U+FFFD and consumes one byte.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) { ++i; return b0; }
  int len = 0;
  char32_t cp = 0, min = 0;
  if ((b0 & 0xE0) == 0xC0) { len = 2; cp = b0 & 0x1F; min = 0x80; }
  else if ((b0 & 0xF0) == 0xE0) { len = 3; cp = b0 & 0x0F; min = 0x800; }
  else if ((b0 & 0xF8) == 0xF0) { len = 4; cp = b0 & 0x07; min = 0x10000; }
  else { ++i; return kReplacement; }
  if (i + len > s.size()) { ++i; return kReplacement; }
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) { ++i; return kReplacement; }
    cp = (cp << 6) | (b & 0x3F);
  }
  // The min test refuses overlong forms: C0 80 decodes to 0, which is below 0x80. Surrogates and
  // values past U+10FFFF are refused too. A valid C3 A9 gives (0x03 << 6) | 0x29 = 0xE9. Consuming
  // one byte on failure lets the following bytes be read again as characters of their own.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++i; return kReplacement; }
  i += len;
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// The length of the run of ASCII bytes (NUL excluded) from `from`: both encodings write them alike,
// so conversions copy such runs whole.
std::size_t AsciiRun(std::string_view s, std::size_t from) {
  std::size_t end = from;
  while (end < s.size() && static_cast<unsigned char>(s[end]) - 1u < 0x7Fu) ++end;
  return end - from;
}

}  // namespace

bool IsPlainAscii(std::string_view text) { return AsciiRun(text, 0) == text.size(); }

std::string Utf8ToAnsi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t run = AsciiRun(utf8, i);
    out.append(utf8.substr(i, run));
    i += run;
    // At a NUL the conversion stops and drops the rest of the text.
    if (i == utf8.size() || utf8[i] == '\0') break;
    const char32_t cp = NextCodePoint(utf8, i);
    const int b = CodePointToAnsiByte(cp);
    // Unmappable characters and the U+FFFD of invalid input both become '?'. For example, "€"
    // gives 0x80 and "中" gives '?'.
    out += b < 0 ? '?' : char(b);
  }
  return out;
}

std::string AnsiToUtf8(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size() + ansi.size() / 4);
  for (std::size_t i = 0; i < ansi.size();) {
    const std::size_t run = AsciiRun(ansi, i);
    out.append(ansi.substr(i, run));
    i += run;
    // A NUL byte ends the run but maps to U+0000 here, so it passes through, unlike in Utf8ToAnsi.
    if (i < ansi.size()) AppendUtf8(out, AnsiByteToCodePoint(static_cast<unsigned char>(ansi[i++])));
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t cp = NextCodePoint(utf8, i);
    if (cp >= 0x10000) {
      const char32_t v = cp - 0x10000;
      // For U+1F600, v = 0xF600, which gives 0xD83D and then 0xDE00.
      out += char16_t(0xD800 + (v >> 10));
      out += char16_t(0xDC00 + (v & 0x3FF));
    } else {
      out += char16_t(cp);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    // Only a high surrogate followed by a low one forms a pair; either half on its own becomes
    // U+FFFD.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

std::size_t Utf16Length(const char16_t* p) {
  if (!p) return 0;
  std::size_t n = 0;
  while (p[n]) ++n;
  return n;
}

std::string Utf16ToUtf8(const char16_t* p) {
  return p ? Utf16ToUtf8(std::u16string_view(p, Utf16Length(p))) : std::string();
}

std::string ToTextMode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16 + 2);
  for (char c : bytes) {
    // A CR goes before every LF, even one already preceded by CR: "\r\n" becomes "\r\r\n".
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ToLowerC(c);
  return out;
}

std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ToUpperC(c);
  return out;
}

// Only ASCII letters compare without regard to case; every other byte must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ToLowerC(a[i]) != ToLowerC(b[i])) return false;
  return true;
}

}  // namespace flnx
