// The taxpayer-data lookup and the RFC validation: the receiver's RFC, signed with the issuer's
// CSD, sent with the certificate to the PAC's REST service over HTTPS, and the fiscal data of the
// reply written as result pairs of the one-shot session.
#pragma once

#include <cstdint>
#include <string_view>

namespace flnx::misc {

class StaticOperations;

// The worker, in a session the caller owns. Results: -3 when the certificate and key are not a
// pair of rfcEmisor (or do not open), 2 when no JSON answer came back, 4 when the answer has no
// integer "exitcode", else that exit code. Texts are UTF-8; apikey and keypwd are never logged.
std::int32_t MicroDatosFiscales(StaticOperations& session, std::string_view apikey, std::string_view usuario,
                                std::string_view rfcEmisor, std::string_view rfcReceptor, std::string_view nombre,
                                std::string_view regimenfiscal, std::string_view codigopostal, std::string_view cer,
                                std::string_view key, std::string_view keypwd, std::string_view resultFile,
                                bool externalValidation, std::string_view mode);

// What the exports run: a session with the export's brand logging to logPath (debug when mode is
// exactly "debug"), the worker, the session's release. The "SSL" names are further names of the
// same entries: both forms always use HTTPS.
std::int32_t MicroConsultaDatosFiscales(std::int32_t brandCode, std::string_view apikey, std::string_view usuario,
                                        std::string_view rfcEmisor, std::string_view rfcReceptor, std::string_view cer,
                                        std::string_view key, std::string_view keypwd, std::string_view resultFile,
                                        std::string_view logPath, std::string_view mode);
std::int32_t MicroValidaDatosFiscales(std::int32_t brandCode, std::string_view apikey, std::string_view usuario,
                                      std::string_view rfcEmisor, std::string_view rfcReceptor, std::string_view nombre,
                                      std::string_view regimenfiscal, std::string_view codigopostal,
                                      std::string_view cer, std::string_view key, std::string_view keypwd,
                                      std::string_view resultFile, std::string_view logPath, std::string_view mode);

}  // namespace flnx::misc
