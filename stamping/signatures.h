// RSA PKCS#1 v1.5 signatures: checking a seal against a certificate, and signing a text with a CSD.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com_error.h"
#include "stamping/openssl_handles.h"

namespace flnx {

class Logger;

// 0 when `signature` is a valid signature over the SHA-256 of `text` (bytes up to the first NUL)
// by the certificate's key; E_FAIL otherwise. With a non-empty `rfc` the certificate's RFC must
// equal it. Writes its lines into `logger`.
HResult VerifySignature(std::string_view text, std::string_view certificatePath, std::string_view rfc,
                        std::string_view signature, Logger& logger);

// RSASSA-PKCS1-v1_5 over the DigestInfo of a precomputed digest, as RSA_sign made it. False,
// with `signature` not meaningful, when the key is missing, not RSA or the signing fails.
bool SignDigest(EVP_PKEY* key, DigestKind kind, const std::string& digest, std::string& signature);

// Signs the UTF-8 text with the CSD: SHA-256 for selector 2, SHA-1 otherwise. 0 with `signature`
// (base64, one line) set, or E_FAIL leaving it untouched. No RFC or validity check is made; the
// certificate and key must form a pair. `logText` always receives the operation's memory log.
HResult FirmaTexto(std::string_view text, std::string_view certificatePath, std::string_view keyPath,
                   std::string_view password, std::int32_t selector, std::string& logText, std::string& signature);

}  // namespace flnx
