#include "stamping/openssl_handles.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <stdexcept>

namespace flnx {

void EnsureCryptoInitialized() {
  OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);
}

// EVP_sha1() and EVP_sha256() make every digest and signature look the algorithm up again in
// OpenSSL's provider store, under the store's lock; fetched once per process, each use only counts
// a reference. Made after OpenSSL's initialisation, so released before OpenSSL's exit handler.
const EVP_MD* DigestAlgorithm(DigestKind kind) {
  struct Fetched {
    EVP_MD* sha1 = nullptr;
    EVP_MD* sha256 = nullptr;
    Fetched() {
      EnsureCryptoInitialized();
      sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
      sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    }
    ~Fetched() {
      EVP_MD_free(sha1);
      EVP_MD_free(sha256);
    }
  };
  static const Fetched fetched;
  if (kind == DigestKind::Sha1) return fetched.sha1 != nullptr ? fetched.sha1 : EVP_sha1();
  return fetched.sha256 != nullptr ? fetched.sha256 : EVP_sha256();
}

std::string ComputeDigest(DigestKind kind, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!EVP_Digest(data.data(), data.size(), out, &length, DigestAlgorithm(kind), nullptr))
    throw std::runtime_error("digest computation failed");
  return std::string(reinterpret_cast<const char*>(out), length);
}

}  // namespace flnx
