/*
 * Checks a stamped CFDI's seal against a certificate held in memory, using OpenSSL. It decodes DER
 * bytes into an X509, reads the serial number and the subject's RFC for comparison with the
 * document, and verifies an RSA signature over SHA-256.
 */
#include "services/seal_verification.h"

#include <openssl/err.h>

#include <memory>

#include "platform/text.h"
#include "stamping/certificate.h"
#include "stamping/credential_cache.h"

namespace flnx::misc {

X509Ptr CertificateFromDer(const Bytes& der) {
  return DecodeCertificate(std::string_view(reinterpret_cast<const char*>(der.data()), der.size()));
}

std::string CertificateSerialText(const X509* cert) {
  const ASN1_INTEGER* serial = X509_get0_serialNumber(cert);
  const std::string bytes(reinterpret_cast<const char*>(ASN1_STRING_get0_data(serial)),
                          std::size_t(ASN1_STRING_length(serial)));
  // The serial's content bytes are read as text, cut at the first zero byte by the c_str view, and
  // converted from ANSI to UTF-8.
  return AnsiToUtf8(std::string_view(bytes.c_str()));
}

std::string CertificateRfc(const X509* cert) {
  constexpr std::string_view kEntry = "x500UniqueIdentifier=";
  // A null subject line gives an empty RFC; the line is copied and freed at once.
  char* line = X509_NAME_oneline(X509_get_subject_name(cert), nullptr, 0);
  if (!line) return {};
  const std::string subject(line);
  OPENSSL_free(line);
  const std::size_t at = subject.find(kEntry);
  if (at == std::string::npos) return {};
  return ExtractRfcFromSubject(std::string_view(subject).substr(at + kEntry.size()));
}

bool VerifySha256Signature(const X509* cert, std::string_view text, const Bytes& signature) {
  EVP_PKEY* key = X509_get0_pubkey(cert);
  // Keys that are not RSA are refused. Every path clears OpenSSL's error queue, so no stale errors
  // reach later calls.
  if (!key || !EVP_PKEY_is_a(key, "RSA")) {
    ERR_clear_error();
    return false;
  }
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  const bool valid = ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, DigestAlgorithm(DigestKind::Sha256), nullptr, key) == 1 &&
                     EVP_DigestVerify(ctx.get(), signature.data(), signature.size(),
                                      reinterpret_cast<const unsigned char*>(text.data()), text.size()) == 1;
  ERR_clear_error();
  return valid;
}

}  // namespace flnx::misc
