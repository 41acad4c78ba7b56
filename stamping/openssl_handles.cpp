#include "stamping/openssl_handles.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <stdexcept>

namespace flnx {

void EnsureCryptoInitialized() {
  OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);
}

const EVP_MD* DigestAlgorithm(DigestKind kind) { return kind == DigestKind::Sha1 ? EVP_sha1() : EVP_sha256(); }

std::string ComputeDigest(DigestKind kind, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!EVP_Digest(data.data(), data.size(), out, &length, DigestAlgorithm(kind), nullptr))
    throw std::runtime_error("digest computation failed");
  return std::string(reinterpret_cast<const char*>(out), length);
}

}  // namespace flnx
