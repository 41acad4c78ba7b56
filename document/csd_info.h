// What a CSD certificate tells: read by the certificate reader, kept in the document head of a
// stamping run, where its NoCertificado, NotBefore and NotAfter are result values.
#pragma once

#include <cstdint>

#include "document/result_text.h"

namespace flnx {

struct CsdInfo {
  timbrado::ResultText Rfc;            // from the subject's x500UniqueIdentifier
  timbrado::ResultText Certificado;    // DER in base64, one line
  timbrado::ResultText NotAfter;       // validity times exactly as stored ("YYMMDDHHMMSSZ", or 15
  timbrado::ResultText NotBefore;      //   characters for a GeneralizedTime)
  timbrado::ResultText NoCertificado;  // the serial number's content bytes read as Windows-1252
  std::int64_t NotAfterValue = 0;      // YYMMDDHHMMSS
  std::int64_t NotBeforeValue = 0;
};

}  // namespace flnx
