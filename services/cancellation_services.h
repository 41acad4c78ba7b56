// The PAC operations that prove the taxpayer with its CSD: the receiver's acceptance or rejection
// of a cancellation, the issuer's cancellation of a CFDI or a withholding document, and the query
// of the documents related to one CFDI. Each checks the certificate and key as a pair of the RFC
// before anything is sent, then sends both in base64 with the key password, so each always
// travels over HTTPS, whichever export form was called.
//
// Workers run in a session the caller owns and leave their outcome in `result`; the Pac* entries
// are what the exports run. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string_view>

namespace flnx::misc {

class StaticOperations;

// Result: the PAC's code; -20 when the pair check passed but no answer was read; the check's code
// (-3, -4, -6, -7, -8) when it failed; -17 when the answer came but the result file was not written.
void AceptaRechazaCancelacion(StaticOperations& session, std::string_view usuario, std::string_view rfcReceptor,
                              std::string_view uuid, std::string_view csd, std::string_view key,
                              std::string_view keyPwd, bool accept, std::string_view mode, std::string_view resultFile,
                              std::int32_t& result);
void Cancela2022(StaticOperations& session, std::string_view usuario, std::string_view rfcEmisor,
                 std::string_view motivo, std::string_view uuid, std::string_view folioSustitucion,
                 std::string_view csd, std::string_view key, std::string_view keyPwd, bool retencion,
                 std::string_view mode, std::string_view resultFile, std::int32_t& result);
void GetRelacionados(StaticOperations& session, std::string_view usuario, std::string_view rfcEmisor,
                     std::string_view uuid, std::string_view csd, std::string_view key, std::string_view keyPwd,
                     std::string_view mode, std::string_view resultFile, std::int32_t& result);

std::int32_t PacAceptaCancelacion(std::int32_t brandCode, bool useHttps, std::string_view usuario,
                                  std::string_view rfcReceptor, std::string_view uuid, std::string_view csd,
                                  std::string_view key, std::string_view keyPwd, std::string_view resultFile,
                                  std::string_view logFile, std::string_view mode);
std::int32_t PacRechazaCancelacion(std::int32_t brandCode, bool useHttps, std::string_view usuario,
                                   std::string_view rfcReceptor, std::string_view uuid, std::string_view csd,
                                   std::string_view key, std::string_view keyPwd, std::string_view resultFile,
                                   std::string_view logFile, std::string_view mode);
std::int32_t PacCancelaCFDI2022(std::int32_t brandCode, bool useHttps, std::string_view usuario,
                                std::string_view rfcEmisor, std::string_view motivo, std::string_view uuid,
                                std::string_view folioSustitucion, std::string_view csd, std::string_view key,
                                std::string_view keyPwd, std::string_view mode, std::string_view resultFile,
                                std::string_view logFile);
std::int32_t PacCancelaRetencion2022(std::int32_t brandCode, bool useHttps, std::string_view usuario,
                                     std::string_view rfcEmisor, std::string_view motivo, std::string_view uuid,
                                     std::string_view folioSustitucion, std::string_view csd, std::string_view key,
                                     std::string_view keyPwd, std::string_view mode, std::string_view resultFile,
                                     std::string_view logFile);
std::int32_t PacGetRelacionados(std::int32_t brandCode, bool useHttps, std::string_view usuario,
                                std::string_view rfcEmisor, std::string_view uuid, std::string_view csd,
                                std::string_view key, std::string_view keyPwd, std::string_view resultFile,
                                std::string_view logFile, std::string_view mode);

}  // namespace flnx::misc
