/*
 * ReadKeyFile reads a key file of at most kKeyFileLimit bytes and parses it as a DER X509_SIG. It
 * decrypts it with the password's Windows-1252 bytes and keeps the key only if it is RSA. Keys are
 * cached under an id made from the file bytes and the password; on a hit, parsing and decryption
 * are skipped. Every failure goes through Fail, which clears the OpenSSL error queue and sets the
 * status, the message and a log piece.
 */
#include "stamping/private_key.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pkcs12.h>

#include "foundation/text_ops.h"
#include "platform/text.h"
#include "stamping/credential_cache.h"
#include "document/result_codes.h"
#include "stamping/input_file.h"
#include "stamping/key_derivation_cost.h"

namespace flnx {
namespace {

// 1 << 20 is 1,048,576 bytes.
constexpr std::uint64_t kKeyFileLimit = 1u << 20;

// Wipes the password bytes when the read ends, whichever way.
struct SecretBytes {
  std::string bytes;
  // The cleanse runs on every return, including the early ones after the password has been
  // converted.
  ~SecretBytes() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

struct X509SigDeleter {
  void operator()(X509_SIG* p) const { X509_SIG_free(p); }
};
struct KeyInfoDeleter {
  void operator()(PKCS8_PRIV_KEY_INFO* p) const { PKCS8_PRIV_KEY_INFO_free(p); }
};

HResult Fail(std::int32_t code, std::string text, std::string_view piece, std::int32_t& status, std::string& message,
             std::string& log) {
  // Clearing the queue keeps errors left by this read from showing up in later, unrelated OpenSSL
  // calls.
  ERR_clear_error();
  status = code;
  message = std::move(text);
  log.append(piece);
  return kE_FAIL;
}

}  // namespace

HResult ReadKeyFile(std::string_view path, std::string_view password, EvpPkeyPtr& key, std::int32_t& status,
                    std::string& message, std::string& log) {
  // The separator is written first, so even an open failure leaves "\n|*|" followed by its piece.
  log += "\n|*|";
  const InputFile file = ReadInputFile(path, kKeyFileLimit);
  if (file.outcome == InputFile::Outcome::OpenFailed)
    return Fail(FLNX_ERROR_KEYOPEN,
                "Error [" + FormatNumber(file.openError, "%i") +
                    "] opening KEY file. It's possible that file doesn't exist or is damaged",
                "KEY.Open.Failed|*|", status, message, log);
  const auto invalid = [&] {
    return Fail(FLNX_ERROR_KEYOPEN, "Error opening KEY file. KEY is invalid", "KEY.Invalid|*|", status,
                message, log);
  };
  // Any outcome other than Read, apart from an open failure, is reported as an invalid key file.
  if (file.outcome != InputFile::Outcome::Read) return invalid();

  EnsureCryptoInitialized();
  SecretBytes pass{Utf8ToAnsi(password)};
  const std::string cacheId = KeyCacheId(file.bytes, pass.bytes);
  EvpPkeyPtr loaded;
  if (!FindCachedKey(cacheId, loaded)) {
    const auto* p = reinterpret_cast<const unsigned char*>(file.bytes.data());
    std::unique_ptr<X509_SIG, X509SigDeleter> encrypted(d2i_X509_SIG(nullptr, &p, long(file.bytes.size())));
    // The derivation cost is checked before decryption, so a key that is too expensive to derive
    // is refused as invalid without running the derivation.
    if (!encrypted || KeyDerivationTooCostly(encrypted.get())) return invalid();
    std::unique_ptr<PKCS8_PRIV_KEY_INFO, KeyInfoDeleter> decrypted(
        PKCS8_decrypt_ex(encrypted.get(), pass.bytes.data(), int(pass.bytes.size()), nullptr, nullptr));
    // A failed decryption is always reported as a wrong password (-7), whatever caused it.
    if (!decrypted)
      return Fail(FLNX_ERROR_KEYPWD, "El password del fichero key es incorrecto", "KEY.Pass.Invalid|*|",
                  status, message, log);
    loaded.reset(EVP_PKCS82PKEY_ex(decrypted.get(), nullptr, nullptr));
    // Only an RSA key can seal; anything else is reported as an unusable key file.
    if (!loaded || !EVP_PKEY_is_a(loaded.get(), "RSA")) return invalid();
    // Only a decrypted RSA key is stored, so failures never enter the cache.
    StoreCachedKey(cacheId, loaded.get());
  }
  key = std::move(loaded);
  log += "KEY.Open.Success|*|";
  return kS_OK;
}

}  // namespace flnx
