#include "stamping/key_derivation_cost.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include <chrono>
#include <string>

#include "stamping/openssl_handles.h"
#include "stamping/private_key.h"
#include "support/test_support.h"

namespace flnx {
namespace {

// An encrypted key file with that algorithm and noise for content: the reader gets as far as
// the password derivation. Building the algorithm runs no derivation.
std::string KeyFileWith(X509_ALGOR* algorithm) {
  X509_SIG* sig = X509_SIG_new();
  X509_ALGOR* slot = nullptr;
  ASN1_OCTET_STRING* content = nullptr;
  X509_SIG_getm(sig, &slot, &content);
  X509_ALGOR_copy(slot, algorithm);
  ASN1_OCTET_STRING_set(content, reinterpret_cast<const unsigned char*>("0123456789abcdef"), 16);
  unsigned char* der = nullptr;
  const int n = i2d_X509_SIG(sig, &der);
  std::string bytes(reinterpret_cast<const char*>(der), std::size_t(n));
  OPENSSL_free(der);
  X509_SIG_free(sig);
  X509_ALGOR_free(algorithm);
  return bytes;
}

std::string Pbkdf2Key(int rounds) {
  unsigned char salt[8] = {1, 2, 3, 4, 5, 6, 7, 8}, iv[16] = {};
  return KeyFileWith(PKCS5_pbe2_set_iv_ex(EVP_aes_256_cbc(), rounds, salt, 8, iv, NID_hmacWithSHA256, nullptr));
}

std::string Pkcs12Key(int rounds) {
  unsigned char salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  return KeyFileWith(PKCS5_pbe_set(NID_pbe_WithSHA1And3_Key_TripleDES_CBC, rounds, salt, 8));
}

// A key file chooses its own derivation rounds: a count far beyond any real file's is refused as
// an unusable key at once instead of holding the caller for hours; ordinary counts still reach
// the decryption (and fail there on the wrong password).
TEST(KeyDerivationCost, HugeIterationCountsAreRefusedBeforeDeriving) {
  const struct {
    const char* name;
    std::string file;
    std::int32_t status;  // -6 unusable key file, -7 wrong password
  } cases[] = {
      {"PBKDF2 2048", Pbkdf2Key(2048), -7},
      {"PBKDF2 2^31-1", Pbkdf2Key(0x7FFFFFFF), -6},
      {"PKCS#12 2048", Pkcs12Key(2048), -7},
      {"PKCS#12 2^31-1", Pkcs12Key(0x7FFFFFFF), -6},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir / "k.key";
    test::WriteBytes(path, c.file);
    EvpPkeyPtr key;
    std::int32_t status = -20;
    std::string message, log;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadKeyFile(path, "12345678a", key, status, message, log), kE_FAIL) << c.name;
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.name;
  }
}

}  // namespace
}  // namespace flnx
