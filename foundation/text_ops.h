// Small text operations shared by every subsystem: number formatting with wsprintfA rules, the
// texts naming a document kind, trimming, ASCII letter case, and the "&"/"Ñ" escaping that the
// PAC's REST paths and the SAT's bulk-download token use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace flnx {

// One number through a format with a single placeholder (%i %d %u %x %X %lX %02X %p ...), as
// wsprintfA formats it; 32-bit conversions show the 32-bit pattern. At most 111 characters.
std::string FormatNumber(std::int32_t value, std::string_view format);
// The same for a pointer-sized value ("%p" gives 16 upper-case hex digits).
std::string FormatValue(std::uint64_t value, std::string_view format);

std::string DocumentKindPrefix(std::int32_t kind);  // "CFDI_", "RETENCION_", "__"
std::string DocumentNsPrefix(std::int32_t kind);    // "cfdi:", "retenciones:", "__"
std::string DocumentRootName(std::int32_t kind);    // "cfdi:Comprobante", "retenciones:Retenciones", "__"

// Removes C-locale white space (tab, LF, VT, FF, CR, space) at both ends.
void TrimInPlace(std::string& text);
std::string Trimmed(std::string_view text);
// The same trim as a view into `text`.
std::string_view TrimmedView(std::string_view text);

// Replaces the first occurrence; an empty searched text puts the replacement in front.
bool ReplaceFirst(std::string& target, std::string_view searched, std::string_view replacement);

// "&" -> "%26", "Ñ" -> "%C3%91"; nothing else. Texts are UTF-8.
std::string EscapeAmpEnye(std::string_view text);
// "%26" -> "&", "%3d"/"%3D" -> "=", "%C3%91" -> "Ñ"; nothing else.
std::string UnescapeAmpEnye(std::string_view text);

// ASCII letters only; "ñ" stays.
std::string ToUpper(std::string_view text);
inline constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
std::size_t FindNoCase(std::string_view text, std::string_view part);
bool EndsWithNoCase(std::string_view text, std::string_view suffix);

}  // namespace flnx
