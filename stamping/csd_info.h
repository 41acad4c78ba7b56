// What a CSD certificate contributes to a seal and to the result values. Reading a certificate
// and key and checking them as a pair report the document result codes (document/result_codes.h).
#pragma once

#include <cstdint>
#include <string>

#include "document/result_codes.h"

namespace flnx {

struct CsdInfo {
  std::string Rfc;                 // from the subject's x500UniqueIdentifier
  std::string Certificado;         // DER in base64, one line
  std::string NotAfter;            // validity times exactly as stored ("YYMMDDHHMMSSZ", or 15 characters
  std::string NotBefore;           //   for a GeneralizedTime)
  std::string NoCertificado;       // the serial number's content bytes read as Windows-1252 characters
  std::int64_t NotAfterValue = 0;  // YYMMDDHHMMSS
  std::int64_t NotBeforeValue = 0;
};

}  // namespace flnx
