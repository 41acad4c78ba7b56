// Checking a seal against a certificate held in memory: the certificate a stamped CFDI carries in
// its Certificado attribute is read from the document itself, never through a file.
#pragma once

#include <string>
#include <string_view>

#include "foundation/base64.h"
#include "stamping/openssl_handles.h"

namespace flnx::misc {

// The certificate in the DER bytes, or null when they hold none (trailing bytes refused).
X509Ptr CertificateFromDer(const Bytes& der);

// The serial number as NoCertificado writes it: its content bytes read as characters.
std::string CertificateSerialText(const X509* cert);
// The RFC of the subject's x500UniqueIdentifier, "" when there is none.
std::string CertificateRfc(const X509* cert);

// True when `signature` is an RSA PKCS#1 v1.5 signature over the SHA-256 of the text's bytes by
// the certificate's key.
bool VerifySha256Signature(const X509* cert, std::string_view text, const Bytes& signature);

}  // namespace flnx::misc
