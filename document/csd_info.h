// What a stamping run read from the issuer's CSD certificate. The document head holds it; the
// certificate reader fills it. Its NoCertificado, NotBefore and NotAfter are result values.
#pragma once

#include <cstdint>

#include "document/result_text.h"

namespace flnx::timbrado {

struct CsdInfo {
  ResultText Rfc;
  ResultText Certificado;  // DER in base64
  ResultText NotAfter;     // UTCTime text
  ResultText NotBefore;
  ResultText NoCertificado;
  std::int64_t NotAfterValue = 0;   // YYMMDDHHMMSS
  std::int64_t NotBeforeValue = 0;
};

}  // namespace flnx::timbrado
