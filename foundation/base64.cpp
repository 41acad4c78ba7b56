/*
 * Encodes and decodes base64 in two ways, with a table codec built on kBase64Alphabet and with
 * OpenSSL's EVP codec, and formats bytes as hex for logs. The EVP encoder falls back to the table
 * encoder whenever OpenSSL cannot make a context or refuses an update. Both encoders give a single
 * line. The EVP decoder strips blanks and tabs before handing the text to OpenSSL.
 */
#include "foundation/base64.h"

#include <openssl/asn1.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>

#include "platform/text.h"

namespace flnx {
namespace {

bool IsBase64Space(char c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; }

}  // namespace

// NUL is refused explicitly; any other character maps to its position in the alphabet or to -1.
int Base64CharIndex(char c) {
  const auto pos = kBase64Alphabet.find(c);
  return c != '\0' && pos != std::string_view::npos ? int(pos) : -1;
}

// Each whole 3-byte group gives four characters. For "ab" (61 62) the tail step gives indexes 24,
// 22 and 8, so the result is "YWI=".
std::string Base64Encode(const void* data, std::size_t length) {
  const auto* b = static_cast<const std::uint8_t*>(data);
  std::string out;
  out.reserve((length + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= length; i += 3) {
    out += kBase64Alphabet[b[i] >> 2];
    out += kBase64Alphabet[((b[i] & 3) << 4) | (b[i + 1] >> 4)];
    out += kBase64Alphabet[((b[i + 1] & 15) << 2) | (b[i + 2] >> 6)];
    out += kBase64Alphabet[b[i + 2] & 63];
  }
  const std::size_t rest = length - i;
  if (rest > 0) {
    // b1 is read only when a second byte remains, so a one-byte tail stays inside the buffer and
    // gives two characters and "==".
    const std::uint8_t b0 = b[i], b1 = rest > 1 ? b[i + 1] : 0;
    out += kBase64Alphabet[b0 >> 2];
    out += kBase64Alphabet[((b0 & 3) << 4) | (b1 >> 4)];
    out += rest > 1 ? kBase64Alphabet[(b1 & 15) << 2] : '=';
    out += '=';
  }
  return out;
}

std::string Base64EncodeVector(const Bytes& bytes) { return Base64Encode(bytes.data(), bytes.size()); }

// Values are collected four at a time into group and turned into three bytes; when the loop ends,
// k holds 0 to 3 leftover values.
std::optional<Bytes> Base64Decode(std::string_view text) {
  Bytes out;
  out.reserve(text.size() / 4 * 3 + 3);
  int group[4];
  int k = 0;
  bool padding = false;
  for (char c : text) {
    if (IsBase64Space(c)) continue;
    if (c == '=') { padding = true; continue; }
    const int v = Base64CharIndex(c);
    if (v < 0 || padding) return std::nullopt;
    group[k++] = v;
    if (k == 4) {
      out.push_back(std::uint8_t((group[0] << 2) | (group[1] >> 4)));
      out.push_back(std::uint8_t(((group[1] & 15) << 4) | (group[2] >> 2)));
      out.push_back(std::uint8_t(((group[2] & 3) << 6) | group[3]));
      k = 0;
    }
  }
  // A leftover of two values yields one byte and a leftover of three yields two, which is how
  // unpadded text decodes. A single leftover value yields nothing.
  if (k >= 2) out.push_back(std::uint8_t((group[0] << 2) | (group[1] >> 4)));
  if (k >= 3) out.push_back(std::uint8_t(((group[1] & 15) << 4) | (group[2] >> 2)));
  return out;
}

std::string Base64EncodeBuffer(const void* data, std::size_t length) {
  std::unique_ptr<EVP_ENCODE_CTX, decltype(&EVP_ENCODE_CTX_free)> ctx(EVP_ENCODE_CTX_new(),
                                                                      &EVP_ENCODE_CTX_free);
  if (!ctx) return Base64Encode(data, length);
  EVP_EncodeInit(ctx.get());
  // Lines of 64 characters and a line feed each; room for every line plus the final block.
  std::string lines((length / 48 + 2) * 66 + 80, '\0');
  int total = 0;
  const auto* in = static_cast<const unsigned char*>(data);
  std::size_t done = 0;
  while (done < length) {
    // Input is fed in chunks of at most 1 MiB, so the int length that EVP_EncodeUpdate takes stays
    // in range.
    const int chunk = int(std::min<std::size_t>(length - done, 1 << 20));
    int written = 0;
    // Output is written straight into the reserved string at the running total; a refused update
    // starts over with the table encoder.
    if (!EVP_EncodeUpdate(ctx.get(), reinterpret_cast<unsigned char*>(&lines[std::size_t(total)]), &written,
                          in + done, chunk))
      return Base64Encode(data, length);
    total += written;
    done += std::size_t(chunk);
  }
  int written = 0;
  EVP_EncodeFinal(ctx.get(), reinterpret_cast<unsigned char*>(&lines[std::size_t(total)]), &written);
  total += written;
  std::string out;
  out.reserve(std::size_t(total));
  // This drops the line feeds the EVP encoder puts after every 64 characters, leaving one line.
  for (int i = 0; i < total; ++i)
    if (lines[std::size_t(i)] != '\n') out += lines[std::size_t(i)];
  return out;
}

std::optional<Bytes> Base64DecodeBuffer(std::string_view text) {
  std::unique_ptr<EVP_ENCODE_CTX, decltype(&EVP_ENCODE_CTX_free)> ctx(EVP_ENCODE_CTX_new(),
                                                                      &EVP_ENCODE_CTX_free);
  if (!ctx) return std::nullopt;
  // OpenSSL's decoder skips line ends but not blanks or tabs; drop those first.
  std::string clean;
  clean.reserve(text.size());
  for (char c : text)
    if (c != ' ' && c != '\t') clean += c;
  // Room for three bytes per four characters plus slack for a partial block; the real size is set
  // afterwards from n + tail.
  Bytes out(clean.size() / 4 * 3 + 3);
  EVP_DecodeInit(ctx.get());
  int n = 0;
  if (EVP_DecodeUpdate(ctx.get(), out.data(), &n, reinterpret_cast<const unsigned char*>(clean.data()),
                       int(clean.size())) < 0)
    return std::nullopt;
  int tail = 0;
  if (EVP_DecodeFinal(ctx.get(), out.data() + n, &tail) < 0) return std::nullopt;
  out.resize(std::size_t(n + tail));
  return out;
}

// For bytes 0A FF and separator " ", the result is "0A FF ": the separator follows every byte, the
// last one included.
std::string HexDumpSeparated(const void* data, std::size_t length, std::string_view separator) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const auto* b = static_cast<const std::uint8_t*>(data);
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    if (i != 0 && i % 16 == 0) out += '\n';
    out += kDigits[b[i] >> 4];
    out += kDigits[b[i] & 15];
    out.append(separator);
  }
  return out;
}

void HexDumpBuffer(const void* data, std::size_t length, std::string& text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const auto* b = static_cast<const std::uint8_t*>(data);
  text += "Buffer\n";
  for (std::size_t i = 0; i < length; ++i) {
    // Each line of 64 bytes starts with two tabs, and every line after the first is preceded by a
    // line feed.
    if (i % 64 == 0) text += i == 0 ? "\t\t" : "\n\t\t";
    text += kDigits[b[i] >> 4];
    text += kDigits[b[i] & 15];
    text += ' ';
  }
  text += '\n';
}

void HexDumpVector(const Bytes& bytes, std::string& text) { HexDumpBuffer(bytes.data(), bytes.size(), text); }

// For content bytes 01 A2 the result is "01A2"; a null integer gives an empty string.
std::string Asn1IntegerToHex(const ASN1_INTEGER* integer) {
  if (!integer) return {};
  const unsigned char* p = ASN1_STRING_get0_data(integer);
  const int n = ASN1_STRING_length(integer);
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (int i = 0; i < n; ++i) {
    out += kDigits[p[i] >> 4];
    out += kDigits[p[i] & 15];
  }
  return out;
}

}  // namespace flnx
