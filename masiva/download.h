// Downloading one package: the Descargar request (signed envelope, reply with the package in
// base64 and the status in its header) and the driver that saves the package as a ZIP file and
// counts its entries.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdint>
#include <string>

#include "masiva/soap_request.h"

namespace flnx::masiva {

struct MasivaSession;

class Descarga : public SoapRequestBase {
 public:
  explicit Descarga(Logger& log) : SoapRequestBase(log, kDescargaAddress) {}

  // Builds the envelope into Body and returns a copy; empty text when the key cannot sign.
  std::string BuildRequest(X509* cert, EVP_PKEY* key, std::string_view rfcSolicitante, std::string_view idPaquete);

 protected:
  // The Paquete's base64 text, or empty text; Status is -9 or the header's CodEstatus.
  std::string GetResult(const xml::Document& reply) override;
  // No limit on the whole exchange: a big package on a slow line may take long, as long as it
  // keeps moving (at least 1 KiB/s over any 60 s).
  http::Timeouts ExchangeTimeouts() const override;
  // Packages are far larger than the parser's default limit on one text node.
  xml::ParseOptions ReplyParseOptions() const override { return {.allowHugeText = true}; }
};

inline constexpr std::int32_t kNoPackage = -9;
inline constexpr std::int32_t kPackageNotSaved = -10;
inline constexpr std::int32_t kPackageInvalid = -11;

// 0 with the package saved at `zipFile`; -2, -3, -6, -9, -10, -11, or the SAT's CodEstatus.
std::int32_t MasivaDescarga(MasivaSession& session, const std::string& usuario, const std::string& cerPath,
                            const std::string& keyPath, const std::string& password, const std::string& idPaquete,
                            const std::string& zipFile, const std::string& mode);

}  // namespace flnx::masiva
