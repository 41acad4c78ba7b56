/*
 * SignDigest signs a precomputed digest with an RSA key, through a signing context kept per
 * thread. VerifySignature hashes the text's signed bytes, reads the certificate with the given
 * RFC, and checks the signature against its public key. FirmaTexto reads the certificate and the
 * key, checks that they match, then signs and encodes the signature in base64. Signing and
 * verifying both get their context from RsaDigestContext, so both use PKCS#1 v1.5 over a digest.
 * FirmaTexto hands back its log text and clears the OpenSSL error queue on every return.
 */
#include "stamping/signatures.h"

#include <openssl/err.h>
#include <openssl/rsa.h>

#include <memory>

#include "foundation/base64.h"
#include "foundation/logger.h"
#include "foundation/text_ops.h"
#include "stamping/certificate.h"
#include "document/csd_info.h"
#include "document/result_codes.h"
#include "stamping/digests.h"
#include "stamping/openssl_handles.h"
#include "stamping/private_key.h"

namespace flnx {
namespace {

struct PkeyCtxDeleter {
  void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
};
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxDeleter>;

// A PKCS#1 v1.5 operation over a precomputed digest, as RSA_sign and RSA_verify perform it.
PkeyCtxPtr RsaDigestContext(EVP_PKEY* key, const EVP_MD* md, bool sign) {
  // Any failed setup step gives a null context, and callers treat null as failure.
  PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
  if (!ctx) return nullptr;
  const int init = sign ? EVP_PKEY_sign_init(ctx.get()) : EVP_PKEY_verify_init(ctx.get());
  if (init <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0 ||
      EVP_PKEY_CTX_set_signature_md(ctx.get(), md) <= 0)
    return nullptr;
  return ctx;
}

// Making a signing context costs a few microseconds on every seal; a thread keeps the context of
// its last key and digest. The context holds a reference to its key, so the key lives while the
// context is kept and its address cannot come to name another key.
struct KeptSigningContext {
  EVP_PKEY* key = nullptr;
  const EVP_MD* md = nullptr;
  PkeyCtxPtr ctx;

  EVP_PKEY_CTX* For(EVP_PKEY* k, const EVP_MD* m) {
    // The context is rebuilt when the key or the digest changes. After a failed build, ctx is
    // null, so the next call with the same pair tries again.
    if (!ctx || key != k || md != m) {
      ctx = RsaDigestContext(k, m, true);
      key = k;
      md = m;
    }
    return ctx.get();
  }
};
thread_local KeptSigningContext tlSigning;

}  // namespace

bool SignDigest(EVP_PKEY* key, DigestKind kind, const std::string& digest, std::string& signature) {
  // A null or non-RSA key is rejected before any context is made, so the kept context only ever
  // holds RSA keys.
  if (key == nullptr || !EVP_PKEY_is_a(key, "RSA")) return false;
  EVP_PKEY_CTX* ctx = tlSigning.For(key, DigestAlgorithm(kind));
  std::size_t length = 0;
  const auto* in = reinterpret_cast<const unsigned char*>(digest.data());
  // The first call, with no output buffer, asks for the signature length: for example, 256 bytes
  // for a 2048-bit key.
  if (ctx == nullptr || EVP_PKEY_sign(ctx, nullptr, &length, in, digest.size()) <= 0) return false;
  signature.assign(length, '\0');
  if (EVP_PKEY_sign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &length, in, digest.size()) <= 0) {
    // The kept context is dropped after a failed signature, so the next call builds a new one.
    tlSigning.ctx.reset();
    return false;
  }
  // The signature is trimmed to the length actually written.
  signature.resize(length);
  return true;
}

HResult VerifySignature(std::string_view text, std::string_view certificatePath, std::string_view rfc,
                        std::string_view signature, Logger& logger) {
  const std::string_view body = SignedBytes(text);
  // An empty signed body is refused before any certificate is read.
  if (body.empty()) {
    logger.Log2("VerifySignature", "Body.Empty");
    return kE_FAIL;
  }
  logger.LogDebug3("VerifySignature", "Body", text);
  // The digest is looked up by name; if it is missing, the result is Invalid.Definition.
  const EVP_MD* md = EVP_get_digestbyname("sha256");
  if (!md) {
    logger.Log3("VerifySignature", "XML.Digest.Error", "Invalid.Definition");
    return kE_FAIL;
  }
  const std::string digest = ComputeDigest(DigestKind::Sha256, body);
  logger.Log3("VerifySignature", "XML.Digest.Length", FormatNumber(std::int32_t(digest.size()), "%i"));
  if (logger.IsDebug()) {
    std::string dump;
    HexDumpBuffer(digest.data(), digest.size(), dump);
    logger.WriteDebug(dump + "\n");
  }
  logger.Log2("VerifySignature", "Validation.InProgress");

  X509Ptr cert;
  CsdInfo info;
  std::int32_t status = FLNX_ERROR_UNPROCESSED;
  std::string message, readerLog;
  if (Failed(ReadCsdCertificate(certificatePath, cert, info, status, message, true, rfc, {}, readerLog))) {
    logger.Log4("VerifySignature", "Certificate", "Failed.ExitCode: " + FormatNumber(status, "%i"), message);
    logger.WriteDebug(readerLog);
    return kE_FAIL;
  }
  EVP_PKEY* publicKey = X509_get0_pubkey(cert.get());
  if (!publicKey || !EVP_PKEY_is_a(publicKey, "RSA")) {
    logger.Log3("VerifySignature", "XML.Certificate", "PublicKey.Type.Not.RSA");
    ERR_clear_error();
    return kE_FAIL;
  }
  PkeyCtxPtr ctx = RsaDigestContext(publicKey, md, false);
  // Only a return of exactly 1 is valid: both 0 (mismatch) and negative values (errors) give
  // E_FAIL.
  const bool valid =
      ctx && EVP_PKEY_verify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                             reinterpret_cast<const unsigned char*>(digest.data()), digest.size()) == 1;
  ERR_clear_error();
  return valid ? kS_OK : kE_FAIL;
}

HResult FirmaTexto(std::string_view text, std::string_view certificatePath, std::string_view keyPath,
                   std::string_view password, std::int32_t selector, std::string& logText, std::string& signature) {
  // Any selector other than 2, such as 0, 1 or 3, means SHA-1.
  const DigestKind kind = selector == 2 ? DigestKind::Sha256 : DigestKind::Sha1;
  Logger log;
  const auto finish = [&](HResult hr) {
    logText = log.GetLogText();
    ERR_clear_error();
    return hr;
  };
  // kMasked is logged in place of the password, so the password never reaches the log text.
  log.Log7("FLNX", "FirmaTexto", text, certificatePath, keyPath, kMasked,
           kind == DigestKind::Sha256 ? "SHA256" : "SHA1");
  const std::string_view bytes = SignedBytes(text);
  log.Log4("FLNX", "FirmaTexto", "Info.SafeData.Length", FormatNumber(std::int32_t(bytes.size() + 1), "%i"));
  log.Log4("FLNX", "FirmaTexto", "Info.SafeData", BytesAsAnsiField(bytes));
  const std::string digest = ComputeDigest(kind, bytes);
  EnsureCryptoInitialized();

  X509Ptr cert;
  CsdInfo info;
  std::int32_t status = FLNX_ERROR_UNPROCESSED;
  std::string message, readerLog;
  if (Failed(ReadCsdCertificate(certificatePath, cert, info, status, message, false, {}, {}, readerLog))) {
    log.Log3("CSD.Read", "Failed", message);
    return finish(kE_FAIL);
  }
  log.Log2("CSD.Read", "Passed");
  EvpPkeyPtr key;
  if (Failed(ReadKeyFile(keyPath, password, key, status, message, readerLog))) {
    log.Log3("KEY.Read", "Failed", message);
    return finish(kE_FAIL);
  }
  log.Log2("KEY.Read", "Passed");
  // The key must match the certificate's public key before anything is signed.
  if (X509_check_private_key(cert.get(), key.get()) != 1) {
    log.Log2("CSD.KEY.Match", "Failed");
    return finish(kE_FAIL);
  }
  log.Log2("CSD.KEY.Match", "Passed");

  std::string raw;
  if (!SignDigest(key.get(), kind, digest, raw)) {
    log.Log3("FLNX", "FirmaTexto", "Signature.Failed");
    return finish(kE_FAIL);
  }
  log.Log3("FLNX", "Signature.Len", FormatNumber(std::int32_t(raw.size()), "%i"));
  signature = Base64Encode(raw.data(), raw.size());
  log.Log4("FLNX", "FirmaTexto", "Signature.Base64", signature);
  return finish(kS_OK);
}

}  // namespace flnx
