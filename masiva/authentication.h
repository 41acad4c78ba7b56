// Autentica, the first request of every bulk-download call: a WS-Security header whose signed
// Timestamp proves possession of the key, answered by the token that every later request carries
// in its Authorization header.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>

#include "masiva/soap_request.h"

namespace flnx::masiva {

class Authentication : public SoapRequestBase {
 public:
  explicit Authentication(Logger& log);

  // Builds the envelope into Body and returns a copy; "GeneraUUID.Failed" (Body unchanged) when no
  // token identifier can be made, and empty text (Body unchanged) when the key cannot sign.
  std::string BuildRequest(X509* cert, EVP_PKEY* key);

 protected:
  // SatAuthorizationValue of the unescaped AutenticaResult, or empty text.
  std::string GetResult(const xml::Document& reply) override;
};

}  // namespace flnx::masiva
