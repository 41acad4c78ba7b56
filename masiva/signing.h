// The XML-Signature pieces every bulk-download request carries: SHA-1 digests and RSA-SHA1
// signatures (PKCS#1 v1.5) over the UTF-8 bytes that are sent, the SignedInfo that is signed, the
// signature element with the certificate, and the data-request envelope around it.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <optional>
#include <string>
#include <string_view>

namespace flnx::masiva {

// Base64 (one line, padded) of the SHA-1 digest of the bytes.
std::string Sha1DigestBase64(std::string_view text);
// Base64 of the RSA PKCS#1 v1.5 signature over the SHA-1 of the bytes; nullopt for a key that is
// not RSA or a signature that cannot be made.
std::optional<std::string> RsaSha1SignBase64(std::string_view text, EVP_PKEY* key);

// SignedInfo in exclusive canonical form, the text every SignatureValue is computed over.
std::string MasivaSignedInfo(std::string_view digestValue);

// The certificate's DER in base64, one line; empty when it cannot be encoded.
std::string CertificateText(X509* cert);
// The issuer as OpenSSL's one-line print writes it ("C=MX, O=..."), unaltered.
std::string IssuerNameText(X509* cert);
// The serial number's content bytes as upper-case hexadecimal, most significant first.
std::string SerialNumberText(X509* cert);

// The Signature element of a data request (signature, issuer, serial and certificate).
std::string MasivaX509Signature(X509* cert, std::string_view digestValue, std::string_view signatureValue);

// "WRAP access_token=\"" + token + "\"": the Authorization of every data request.
std::string SatAuthorizationValue(std::string_view token);

// A signed data request (SolicitaDescarga, VerificaSolicitudDescarga, Descargar). `operation`
// is the operation element's name ("des:VerificaSolicitudDescarga"), `request` the request
// element's name, `attributes` its attribute texts in canonical order and `children` its content
// before the signature, all already escaped. The digest covers the operation element with "des"
// declared on it and without the signature; the body declares the prefixes on the envelope.
// nullopt when the key cannot sign.
std::optional<std::string> BuildSignedDataRequest(X509* cert, EVP_PKEY* key, std::string_view operation,
                                                  std::string_view request, std::string_view attributes,
                                                  std::string_view children);

}  // namespace flnx::masiva
