/*
 * Builds the XML-Signature parts of bulk-download requests as literal text, so the bytes that are
 * digested and signed match what is sent. BuildSignedDataRequest digests the operation element
 * without its signature and signs the SignedInfo that carries that digest. It then inserts the
 * Signature element, with the certificate's issuer, serial and DER, before the request element's
 * end tag. OpenSSL failures are cleared from its error queue and come back as empty text or
 * nullopt.
 */
#include "masiva/signing.h"

#include <openssl/bio.h>
#include <openssl/err.h>

#include <memory>

#include "foundation/base64.h"
#include "masiva/canonical_text.h"
#include "masiva/masiva_constants.h"
#include "stamping/openssl_handles.h"

namespace flnx::masiva {
namespace {

struct MdCtxDeleter {
  void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};
struct BioDeleter {
  void operator()(BIO* p) const { BIO_free(p); }
};

// Joins the pieces with one allocation, sized from their total length.
std::string Concat(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (const auto p : parts) size += p.size();
  std::string out;
  out.reserve(size);
  for (const auto p : parts) out.append(p);
  return out;
}

}  // namespace

std::string Sha1DigestBase64(std::string_view text) {
  const std::string digest = ComputeDigest(DigestKind::Sha1, text);
  return Base64Encode(digest.data(), digest.size());
}

std::optional<std::string> RsaSha1SignBase64(std::string_view text, EVP_PKEY* key) {
  if (key == nullptr || !EVP_PKEY_is_a(key, "RSA")) return std::nullopt;
  std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
  std::size_t length = 0;
  const auto* data = reinterpret_cast<const unsigned char*>(text.data());
  // The first EVP_DigestSign call passes a null buffer and only reports the maximum signature
  // length.
  if (!ctx || EVP_DigestSignInit_ex(ctx.get(), nullptr, "SHA1", nullptr, nullptr, key, nullptr) != 1 ||
      EVP_DigestSign(ctx.get(), nullptr, &length, data, text.size()) != 1) {
    ERR_clear_error();
    return std::nullopt;
  }
  std::string signature(length, '\0');
  if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, data, text.size()) != 1) {
    ERR_clear_error();
    return std::nullopt;
  }
  // The second call stores the length it actually wrote, and the buffer is trimmed to that length.
  signature.resize(length);
  return Base64Encode(signature.data(), signature.size());
}

std::string MasivaSignedInfo(std::string_view digestValue) {
  // Empty elements are written as start and end tag pairs, with xmlns on SignedInfo itself. This
  // is the exclusive canonical form of the SignedInfo sent inside Signature, and the signature is
  // computed over this form rather than over the sent text.
  return Concat({"<SignedInfo xmlns=\"", kDsigNs, "\"><CanonicalizationMethod Algorithm=\"", kExcC14n,
                 "\"></CanonicalizationMethod><SignatureMethod Algorithm=\"", kRsaSha1,
                 "\"></SignatureMethod><Reference URI=\"#_0\"><Transforms><Transform Algorithm=\"", kExcC14n,
                 "\"></Transform></Transforms><DigestMethod Algorithm=\"", kSha1,
                 "\"></DigestMethod><DigestValue>", digestValue, "</DigestValue></Reference></SignedInfo>"});
}

std::string CertificateText(X509* cert) {
  unsigned char* der = nullptr;
  // With a null output pointer, i2d_X509 allocates the DER buffer, which is freed after encoding.
  const int length = cert ? i2d_X509(cert, &der) : -1;
  if (length <= 0) {
    ERR_clear_error();
    return {};
  }
  std::string text = Base64Encode(der, std::size_t(length));
  OPENSSL_free(der);
  return text;
}

std::string IssuerNameText(X509* cert) {
  std::unique_ptr<BIO, BioDeleter> bio(BIO_new(BIO_s_mem()));
  if (!bio || X509_NAME_print(bio.get(), X509_get_issuer_name(cert), 0) != 1) {
    ERR_clear_error();
    return {};
  }
  char* data = nullptr;
  // The memory BIO's data is not terminated, so the returned length bounds the copy.
  const long length = BIO_get_mem_data(bio.get(), &data);
  return length > 0 ? std::string(data, std::size_t(length)) : std::string();
}

std::string SerialNumberText(X509* cert) { return Asn1IntegerToHex(X509_get0_serialNumber(cert)); }

std::string MasivaX509Signature(X509* cert, std::string_view digestValue, std::string_view signatureValue) {
  // Here the empty elements are self-closing; canonicalizing this SignedInfo gives the text that
  // MasivaSignedInfo produced and that was signed.
  return Concat({"<Signature xmlns=\"", kDsigNs, "\"><SignedInfo><CanonicalizationMethod Algorithm=\"", kExcC14n,
                 "\"/><SignatureMethod Algorithm=\"", kRsaSha1,
                 "\"/><Reference URI=\"#_0\"><Transforms><Transform Algorithm=\"", kExcC14n,
                 "\"/></Transforms><DigestMethod Algorithm=\"", kSha1, "\"/><DigestValue>", digestValue,
                 "</DigestValue></Reference></SignedInfo><SignatureValue>", signatureValue,
                 "</SignatureValue><KeyInfo><X509Data><X509IssuerSerial><X509IssuerName>",
                 CanonicalText(IssuerNameText(cert)), "</X509IssuerName><X509SerialNumber>", SerialNumberText(cert),
                 "</X509SerialNumber></X509IssuerSerial><X509Certificate>", CertificateText(cert),
                 "</X509Certificate></X509Data></KeyInfo></Signature>"});
}

std::string SatAuthorizationValue(std::string_view token) {
  return Concat({"WRAP access_token=\"", token, "\""});
}

std::optional<std::string> BuildSignedDataRequest(X509* cert, EVP_PKEY* key, std::string_view operation,
                                                  std::string_view request, std::string_view attributes,
                                                  std::string_view children) {
  const std::string requestStart = Concat({"<", request, attributes, ">"});
  const std::string requestEnd = Concat({"</", request, "></", operation, ">"});
  // The digested text declares des on the operation element, where canonical form places it; the
  // sent envelope declares it on the Envelope instead.
  const std::string digested =
      Concat({"<", operation, " xmlns:des=\"", kDataNamespace, "\">", requestStart, children, requestEnd});
  const std::string digestValue = Sha1DigestBase64(digested);
  const auto signatureValue = RsaSha1SignBase64(MasivaSignedInfo(digestValue), key);
  if (!signatureValue) return std::nullopt;
  // The signature goes after children and before requestEnd, inside the request element, which is
  // why the digest above leaves it out.
  return Concat({"<s:Envelope xmlns:s=\"", kSoapEnvelopeNs, "\" xmlns:u=\"", kWsuNs, "\" xmlns:des=\"", kDataNamespace,
                 "\" xmlns:xd=\"", kDsigNs, "\"><s:Header/><s:Body><", operation, ">", requestStart, children,
                 MasivaX509Signature(cert, digestValue, *signatureValue), requestEnd, "</s:Body></s:Envelope>"});
}

}  // namespace flnx::masiva
