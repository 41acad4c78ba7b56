// The check of a stamped CFDI 4.0: one TimbreFiscalDigital 1.1 that repeats the document's seal,
// the issuer's seal verified against the certificate the document carries (read from memory; its
// serial number must be the document's NoCertificado), optionally the stamp's seal verified
// against a certificate file (its serial number must be the stamp's NoCertificadoSAT), and
// optionally the SAT registry's status through the PAC.
//
// A 0 means the seals are consistent with the certificates they name; no certificate is checked
// against the SAT's chain of trust or its revocation lists.
#pragma once

#include <cstdint>
#include <string_view>

namespace flnx::misc {

class StaticOperations;

// The registry was asked for and could not be asked or gave no usable answer.
inline constexpr std::int32_t kRegistryUnavailable = -20;

// `xml` is a file path, or the document itself when no such file can be read. Results: 0 every
// check asked for passed; -1 XML engine failure; -3 not XML; -4 not a CFDI 4.0 Comprobante;
// -5 content error; -10 no cadena; -11 issuer seal invalid; -13 no Emisor (or its Rfc) or no
// Receptor; -14 stamp version not 1.1; -16 SelloCFD differs from Sello; -21 stamp seal invalid;
// -25 unknown to the registry; -26 cancelled; kRegistryUnavailable.
std::int32_t ValidaCFDITimbrado(StaticOperations& session, std::string_view xml, std::string_view pacCertificatePath,
                                bool consultSat);

std::int32_t PacValidaCFDITimbrado(std::int32_t brandCode, bool useHttps, std::string_view xml,
                                   std::string_view logFile, std::string_view pacCertificatePath,
                                   std::int32_t consultSat);

}  // namespace flnx::misc
