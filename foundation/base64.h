// Base64 (RFC 4648 standard alphabet, single line) and the hex dumps of logs and headers.
// Decoders skip white space (CR, LF, blank, tab) and refuse any other character outside the
// alphabet: a corrupt text is reported, never decoded to a silently shorter result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

typedef struct asn1_string_st ASN1_INTEGER;

namespace flnx {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64CharIndex(char c);

// Table codec.
std::string Base64Encode(const void* data, std::size_t length);
std::string Base64EncodeVector(const Bytes& bytes);
// Missing padding is accepted ("YWI" gives "ab"); nullopt for a character outside the alphabet,
// or anything but padding and white space after the first "=".
std::optional<Bytes> Base64Decode(std::string_view text);

// OpenSSL EVP codec; the encoder's line breaks are removed, so the text is one line.
std::string Base64EncodeBuffer(const void* data, std::size_t length);
// nullopt when OpenSSL's decoder refuses the text (a bad character or an incomplete last block).
std::optional<Bytes> Base64DecodeBuffer(std::string_view text);

// Two upper-case digits and the separator per byte; a line feed before every 16th byte.
std::string HexDumpSeparated(const void* data, std::size_t length, std::string_view separator);
// Appends "Buffer\n", the bytes in lines of 64 indented by two tabs, and "\n".
void HexDumpBuffer(const void* data, std::size_t length, std::string& text);
void HexDumpVector(const Bytes& bytes, std::string& text);
// Content bytes of the integer as upper-case hex, no separator, no sign.
std::string Asn1IntegerToHex(const ASN1_INTEGER* integer);

}  // namespace flnx
