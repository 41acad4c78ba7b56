/*
 * Hashes a text's bytes up to its first NUL with SHA-1 or SHA-256 and returns the digest in
 * base64, logging the input, its length, its bytes as Windows-1252 text and the result to a memory
 * log whose text goes back through `logText`.
 */
#include "stamping/digests.h"

#include "foundation/base64.h"
#include "foundation/logger.h"
#include "foundation/text_ops.h"
#include "platform/text.h"
#include "stamping/openssl_handles.h"

namespace flnx {

std::string_view SignedBytes(std::string_view utf8) { return utf8.substr(0, utf8.find('\0')); }

std::string BytesAsAnsiField(std::string_view bytes) { return AnsiToUtf8(bytes); }

std::string CalculateHash(std::string_view text, std::int32_t selector, std::string& logText) {
  // Only selector 1 picks SHA-1; 0, 2 or any other value gives SHA-256.
  const bool sha1 = selector == 1;
  Logger log;
  log.Log4("FLNX", "CalculateHash", text, sha1 ? "SHA1" : "SHA256");
  const std::string_view bytes = SignedBytes(text);
  // The length shown counts the terminating zero of the converted text.
  log.Log3("FLNX", "CalculateHash", "Info.SafeData.Length" + FormatNumber(std::int32_t(bytes.size() + 1), "%i"));
  log.Log4("FLNX", "CalculateHash", "Info.SafeData", BytesAsAnsiField(bytes));
  const std::string digest = ComputeDigest(sha1 ? DigestKind::Sha1 : DigestKind::Sha256, bytes);
  const std::string hash = Base64Encode(digest.data(), digest.size());
  log.Log4("FLNX", "CalculateHash", "Hash", hash);
  logText = log.GetLogText();
  return hash;
}

}  // namespace flnx
