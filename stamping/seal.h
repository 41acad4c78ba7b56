// Sealing a document: the certificate attributes written into the working document and the
// validated copy (before the cadena is built, since the cadena covers NoCertificado), and the
// seal itself: SHA-256 of the cadena's UTF-8 bytes signed with the issuer's RSA key
// (PKCS#1 v1.5), in base64, as the root's Sello.
#pragma once

#include "platform/com_error.h"

namespace flnx::timbrado {

class TimbradoBase;

// Writes Csd.NoCertificado and Csd.Certificado, unchanged, into the root "NoCertificado" and
// "Certificado" attributes of Dom and then of ValidatedCopy. E_FAIL, changing nothing, when the
// result code is not 0. Raises ComError when either document has no root (validation did not
// run).
HResult SetCertificado(TimbradoBase& doc);

// Sets State.CadenaDigest, State.Sello and the Sello attribute of Dom's root (the validated copy
// keeps its placeholder). A key that cannot sign (none loaded, not RSA) gives E_FAIL with result
// code -21 and no seal: a seal is never made from a failed signature.
HResult ComputeSello(TimbradoBase& doc);

}  // namespace flnx::timbrado
