/*
 * Text helpers built on the platform's C-locale and code-page functions. FormatNumber and
 * FormatValue call FormatOne, which parses a "%" placeholder into a Spec, turns the number into
 * digits in Convert and lays them out with Pad. The escaping pair converts to Windows-1252 first,
 * so that "Ñ" is one byte, replaces through ReplaceAll and converts back.
 */
#include "foundation/text_ops.h"

#include <cstdio>

#include "platform/text.h"

namespace flnx {
namespace {

// Longer results are cut to this many characters, so a format with 150 literal characters returns
// its first 111.
constexpr std::size_t kFormatLimit = 111;

// One placeholder of a wsprintfA format: flags, width, precision, size prefix, type.
struct Spec {
  bool left = false, plus = false, space = false, zero = false, alt = false;
  int width = 0;
  int precision = -1;
  bool wide64 = false;
  char type = 0;
};

// Precision pads the digits with zeros first; width then pads the sign, prefix and digits
// together. For example, "%05i" of -42 gives "-0042", "%5.3i" of 7 gives "  007" and "%-4u" of 9
// gives "9   ". The zero flag is ignored once a precision is given.
std::string Pad(std::string digits, const Spec& s, std::string_view sign, std::string_view prefix) {
  if (s.precision >= 0 && int(digits.size()) < s.precision)
    digits.insert(0, std::size_t(s.precision - int(digits.size())), '0');
  std::string body = std::string(sign) + std::string(prefix);
  const int len = int(body.size() + digits.size());
  if (len < s.width) {
    const std::size_t fill = std::size_t(s.width - len);
    if (s.left) return body + digits + std::string(fill, ' ');
    if (s.zero && s.precision < 0) return body + std::string(fill, '0') + digits;
    return std::string(fill, ' ') + body + digits;
  }
  return body + digits;
}

std::string Convert(const Spec& s, std::uint64_t value) {
  char buf[32];
  switch (s.type) {
    case 'd':
    case 'i': {
      // Without a 64-bit prefix only the low 32 bits count, read as signed, so FormatNumber(-1,
      // "%i") gives "-1" while "%u" gives "4294967295".
      const long long v = s.wide64 ? static_cast<long long>(value)
                                   : static_cast<long long>(static_cast<std::int32_t>(value));
      // The magnitude is taken in unsigned arithmetic so that the most negative value still
      // converts.
      const unsigned long long mag = v < 0 ? 0ull - static_cast<unsigned long long>(v)
                                           : static_cast<unsigned long long>(v);
      std::snprintf(buf, sizeof buf, "%llu", mag);
      const char* sign = v < 0 ? "-" : s.plus ? "+" : s.space ? " " : "";
      return Pad(buf, s, sign, "");
    }
    case 'u': {
      const unsigned long long v = s.wide64 ? value : static_cast<std::uint32_t>(value);
      std::snprintf(buf, sizeof buf, "%llu", v);
      return Pad(buf, s, "", "");
    }
    case 'x':
    case 'X': {
      const unsigned long long v = s.wide64 ? value : static_cast<std::uint32_t>(value);
      std::snprintf(buf, sizeof buf, s.type == 'x' ? "%llx" : "%llX", v);
      // The "#" prefix is added only for a nonzero value: "%#x" gives "0xff" for 255 and "0" for
      // 0.
      const char* prefix = (s.alt && v != 0) ? (s.type == 'x' ? "0x" : "0X") : "";
      return Pad(buf, s, "", prefix);
    }
    case 'p': {
      // Always 16 digits taken from the full 64-bit value; flags, width and precision are ignored.
      std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(value));
      return buf;
    }
    case 'c':
      return std::string(1, static_cast<char>(value));
    default:
      return {};
  }
}

// Only the first placeholder receives the value, and any later one converts 0; "%%" gives one "%".
// A placeholder cut off by the end of the format stops the scan, and it is dropped.
std::string FormatOne(std::string_view format, std::uint64_t value) {
  std::string out;
  bool used = false;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c != '%') { out += c; continue; }
    if (i + 1 < format.size() && format[i + 1] == '%') { out += '%'; ++i; continue; }
    Spec s;
    std::size_t j = i + 1;
    for (; j < format.size(); ++j) {
      const char f = format[j];
      if (f == '-') s.left = true;
      else if (f == '+') s.plus = true;
      else if (f == ' ') s.space = true;
      else if (f == '0') s.zero = true;
      else if (f == '#') s.alt = true;
      else break;
    }
    while (j < format.size() && IsCDigit(static_cast<unsigned char>(format[j])))
      s.width = s.width * 10 + (format[j++] - '0');
    if (j < format.size() && format[j] == '.') {
      s.precision = 0;
      ++j;
      while (j < format.size() && IsCDigit(static_cast<unsigned char>(format[j])))
        s.precision = s.precision * 10 + (format[j++] - '0');
    }
    // "I64" and "ll" select 64 bits; a single "l" or "h" is skipped and changes nothing.
    if (format.substr(j, 3) == "I64") { s.wide64 = true; j += 3; }
    else if (format.substr(j, 2) == "ll") { s.wide64 = true; j += 2; }
    else if (j < format.size() && (format[j] == 'l' || format[j] == 'h')) ++j;
    if (j >= format.size()) break;
    s.type = format[j];
    // An unknown type letter gives an empty string but still uses up the value.
    out += Convert(s, used ? 0 : value);
    used = true;
    i = j;
  }
  if (out.size() > kFormatLimit) out.resize(kFormatLimit);
  return out;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  // The search resumes after the inserted text, so a replacement that contains `from` is not
  // replaced again.
  for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
}

}  // namespace

std::string FormatNumber(std::int32_t value, std::string_view format) {
  return FormatOne(format, static_cast<std::uint64_t>(static_cast<std::uint32_t>(value)));
}

std::string FormatValue(std::uint64_t value, std::string_view format) { return FormatOne(format, value); }

std::string DocumentKindPrefix(std::int32_t kind) {
  return kind == 1 ? "CFDI_" : kind == 2 ? "RETENCION_" : "__";
}
std::string DocumentNsPrefix(std::int32_t kind) {
  return kind == 1 ? "cfdi:" : kind == 2 ? "retenciones:" : "__";
}
std::string DocumentRootName(std::int32_t kind) {
  return kind == 1 ? "cfdi:Comprobante" : kind == 2 ? "retenciones:Retenciones" : "__";
}

std::string_view TrimmedView(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && IsCSpace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && IsCSpace(static_cast<unsigned char>(text[e - 1]))) --e;
  // Text made only of white space gives an empty view, because the back scan stops at the front
  // index.
  return text.substr(b, e - b);
}

void TrimInPlace(std::string& text) { text = std::string(TrimmedView(text)); }

std::string Trimmed(std::string_view text) { return std::string(TrimmedView(text)); }

bool ReplaceFirst(std::string& target, std::string_view searched, std::string_view replacement) {
  const std::size_t pos = target.find(searched);
  if (pos == std::string::npos) return false;
  target.replace(pos, searched.size(), replacement);
  return true;
}

std::string EscapeAmpEnye(std::string_view text) {
  std::string ansi = Utf8ToAnsi(text);
  ReplaceAll(ansi, "&", "%26");
  // On the Windows-1252 form, "\xD1" matches exactly one character, the upper-case "Ñ".
  ReplaceAll(ansi, "\xD1", "%C3%91");
  return AnsiToUtf8(ansi);
}

std::string UnescapeAmpEnye(std::string_view text) {
  std::string ansi = Utf8ToAnsi(text);
  ReplaceAll(ansi, "%26", "&");
  ReplaceAll(ansi, "%3d", "=");
  ReplaceAll(ansi, "%3D", "=");
  ReplaceAll(ansi, "%C3%91", "\xD1");
  return AnsiToUtf8(ansi);
}

std::string ToUpper(std::string_view text) { return AsciiUpper(text); }

std::size_t FindNoCase(std::string_view text, std::string_view part) {
  const std::size_t pos = AsciiLower(text).find(AsciiLower(part));
  // kNotFound has the same value as npos, so this mapping only gives the result its name.
  return pos == std::string::npos ? kNotFound : pos;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  // Without this check the subtraction would wrap and substr would throw.
  if (suffix.size() > text.size()) return false;
  return EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace flnx
