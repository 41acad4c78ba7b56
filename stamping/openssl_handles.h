// Owning handles for the OpenSSL objects the sealing code passes around, the one-time registration
// of the library's algorithms, and the SHA digests every caller needs.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <string_view>

namespace flnx {

struct X509Deleter {
  void operator()(X509* p) const { X509_free(p); }
};
struct EvpPkeyDeleter {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
using X509Ptr = std::unique_ptr<X509, X509Deleter>;
using EvpPkeyPtr = std::unique_ptr<EVP_PKEY, EvpPkeyDeleter>;

// Registers every built-in cipher and digest (thread-safe, idempotent). Key files name their
// encryption by OID, so this must have happened before the first one is decrypted.
void EnsureCryptoInitialized();

enum class DigestKind { Sha1, Sha256 };
const EVP_MD* DigestAlgorithm(DigestKind kind);
// Raw digest bytes of the data (20 or 32 bytes).
std::string ComputeDigest(DigestKind kind, std::string_view data);

}  // namespace flnx
