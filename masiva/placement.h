// Placing a bulk-download request: the SolicitaDescarga request (its signed envelope in exclusive
// canonical form and the reading of its reply) and the driver that checks the caller's filters and
// dates, authenticates, places the request and writes the IdSolicitud to the result file.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdint>
#include <string>

#include "masiva/soap_request.h"

namespace flnx::masiva {

struct MasivaSession;

struct SolicitudValues {
  std::string rfcEmisor;
  std::string rfcReceptor;
  std::string rfcSolicitante;
  std::string estadoComprobante;
  std::string complemento;
  std::string tipoComprobante;
  std::string uuid;
  std::string tipoSolicitud;
  std::string fechaInicial;
  std::string fechaFinal;
};

class Solicitud : public SoapRequestBase {
 public:
  explicit Solicitud(Logger& log) : SoapRequestBase(log, kSolicitudAddress) {}

  // Builds the envelope into Body and returns a copy; empty text when the key cannot sign.
  std::string BuildRequest(X509* cert, EVP_PKEY* key, const SolicitudValues& values);

 protected:
  // The IdSolicitud, or empty text with Status set to the SAT's CodEstatus (-7 without one).
  std::string GetResult(const xml::Document& reply) override;
};

// The arguments of a placement, in the order of the trace line.
struct PlacementArgs {
  std::string usuario;
  std::string cerPath;
  std::string keyPath;
  std::string password;
  std::string rfcContraparte;
  std::string fechaInicial;
  std::string fechaFinal;
  bool emitido = true;
  std::string estadoComprobante;
  std::string complemento;
  std::string tipoComprobante;
  std::string uuid;
  std::string tipoSolicitud;  // "CFDI" or "Metadata"
  std::string resultFile;
  std::string mode;
};

inline constexpr std::int32_t kBadDates = -1;
inline constexpr std::int32_t kNoIdSolicitud = -7;
inline constexpr std::int32_t kFilterRefused = -12;

// 0 with the result file written; -1, -2, -3, -6, -7, -12, -13, or the SAT's CodEstatus.
std::int32_t MasivaSolicita2022(MasivaSession& session, const PlacementArgs& args);

}  // namespace flnx::masiva
