// Verifying a placed request: the VerificaSolicitudDescarga request (signed envelope, reply with
// the request's state and its package identifiers) and the driver that writes the identifiers to
// the result file or reports the state.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdint>
#include <string>
#include <vector>

#include "masiva/soap_request.h"

namespace flnx::masiva {

struct MasivaSession;

class Verifica : public SoapRequestBase {
 public:
  explicit Verifica(Logger& log) : SoapRequestBase(log, kVerificaAddress) {}

  // Builds the envelope into Body and returns a copy; empty text when the key cannot sign.
  std::string BuildRequest(X509* cert, EVP_PKEY* key, std::string_view rfcSolicitante, std::string_view idSolicitud);

  const std::string& EstadoSolicitud() const { return estadoSolicitud_; }
  const std::string& NumeroCFDIs() const { return numeroCfdis_; }
  const std::vector<std::string>& IdsPaquetes() const { return idsPaquetes_; }

 protected:
  // The number of package identifiers as decimal text, or empty text without a usable result;
  // Status becomes the request state, a SAT code replacing a state of 0, or stays -8.
  std::string GetResult(const xml::Document& reply) override;

 private:
  std::string estadoSolicitud_;
  std::string numeroCfdis_;
  std::vector<std::string> idsPaquetes_;
};

inline constexpr std::int32_t kNoVerification = -8;

// 0 with the packages in the result file; -2, -3, -6, -8, the state 1 to 6, a SAT code, or -13.
std::int32_t MasivaVerifica(MasivaSession& session, const std::string& usuario, const std::string& cerPath,
                            const std::string& keyPath, const std::string& password, const std::string& idSolicitud,
                            const std::string& resultFile, const std::string& mode);

}  // namespace flnx::masiva
