// What a CSD certificate contributes to a seal and to the result values, and the result codes of
// reading a certificate and key and checking them as a pair.
#pragma once

#include <cstdint>
#include <string>

namespace flnx {

struct CsdInfo {
  std::string Rfc;            // from the subject's x500UniqueIdentifier
  std::string Certificado;    // DER in base64, one line
  std::string NotAfter;       // validity times exactly as stored ("YYMMDDHHMMSSZ", or 15 characters
  std::string NotBefore;      //   for a GeneralizedTime)
  std::string NoCertificado;  // the serial number's content bytes read as Windows-1252 characters
  std::int64_t NotAfterValue = 0;   // YYMMDDHHMMSS
  std::int64_t NotBeforeValue = 0;
};

inline constexpr std::int32_t kCsdOpenError = -3;        // FLNX_ERROR_CSDOPEN
inline constexpr std::int32_t kCsdRfcError = -4;         // FLNX_ERROR_CSDRFC
inline constexpr std::int32_t kCsdDateError = -5;        // FLNX_ERROR_CSDFECHA
inline constexpr std::int32_t kKeyOpenError = -6;        // FLNX_ERROR_KEYOPEN
inline constexpr std::int32_t kKeyPasswordError = -7;    // FLNX_ERROR_KEYPWD
inline constexpr std::int32_t kCsdKeyMatchError = -8;    // FLNX_ERROR_CSDKEYMATCH
inline constexpr std::int32_t kUnprocessed = -20;        // FLNX_ERROR_UNPROCESSED

}  // namespace flnx
