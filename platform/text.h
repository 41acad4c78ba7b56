// Text encodings of the platform: UTF-8 inside, Windows-1252 as the "ANSI" code page of narrow
// interfaces and files, UTF-16 (char16_t) for the wide interfaces. C-locale character tests are
// spelled out here so that a host that calls setlocale cannot change behaviour.
#pragma once

#include <string>
#include <string_view>

namespace flnx {

// Windows-1252 bytes of a UTF-8 text. Characters the code page lacks become '?'; invalid UTF-8
// sequences count as one unmappable character each. Like the Windows conversion, the text ends
// at its first NUL.
std::string Utf8ToAnsi(std::string_view utf8);
// UTF-8 of Windows-1252 bytes; the five bytes the code page leaves undefined map to U+0081 etc.
std::string AnsiToUtf8(std::string_view ansi);

// Invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// A null pointer reads as an empty text.
std::string Utf16ToUtf8(const char16_t* nulTerminated);
std::size_t Utf16Length(const char16_t* nulTerminated);

// True when every byte is ASCII other than NUL: such text reads the same in UTF-8 and the ANSI code
// page, so conversions leave it as it is.
bool IsPlainAscii(std::string_view text);

// LF -> CR LF, every one, as a Windows text-mode stream writes.
std::string ToTextMode(std::string_view bytes);

constexpr bool IsCSpace(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }
constexpr bool IsCDigit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool IsCAlpha(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool IsCAlnum(unsigned char c) { return IsCAlpha(c) || IsCDigit(c); }
constexpr char ToLowerC(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
constexpr char ToUpperC(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
std::string AsciiLower(std::string_view s);
std::string AsciiUpper(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace flnx
