// The PAC's cancellation-service queries that send no CSD: the cancellations waiting for a
// receiver's answer, the acknowledgement (Acuse) of a cancellation, and the status and
// cancellability of one CFDI. Workers run in a session the caller owns; the Pac* entries are what
// the exports run. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string_view>

namespace flnx::misc {

class StaticOperations;

// Result: the PAC's code; unchanged (the export's -3) when no answer was read; -17 when the
// answer came but the result file was not written. PENDIENTES joins the texts of every "uuid"
// element of the answer with ",".
void ConsultaCancelacionesPendientes(StaticOperations& session, std::string_view usuario, std::string_view rfc,
                                     std::string_view mode, std::string_view resultFile, std::int32_t& result);

// 1: answered, and the acknowledgement saved or not asked for; 0: asked for, none in the answer;
// -1: no answer; -17: answered, but the result file or the acknowledgement was not written.
// The acknowledgement is saved as UTF-8 behind an XML declaration, as the PAC signed it.
std::int32_t RecuperaAcuseCancelacion(StaticOperations& session, std::string_view usuario, std::string_view emisor,
                                      std::string_view uuid, std::string_view resultFile, std::string_view xmlOutPath,
                                      std::string_view pdfFlag);

// Result: the PAC's code (0, 1, 2, -1, -2, -3 name a state in the log); unchanged (-3) when no
// answer was read; -17 when the result file was not written. Always the production service.
void GetStatusCFDI(StaticOperations& session, std::string_view usuario, std::string_view rfcEmisor,
                   std::string_view rfcReceptor, std::string_view total, std::string_view uuid,
                   std::string_view resultFile, std::string_view mode, std::int32_t& result);

std::int32_t PacConsultaCancelacionesPendientes(std::int32_t brandCode, bool useHttps, std::string_view usuario,
                                                std::string_view rfc, std::string_view resultFile,
                                                std::string_view logFile, std::string_view mode);
std::int32_t PacRecuperaAcuseCancelacion(std::int32_t brandCode, bool useHttps, std::string_view usuario,
                                         std::string_view emisor, std::string_view uuid, std::string_view resultFile,
                                         std::string_view xmlOutPath, std::string_view logFile,
                                         std::string_view pdfFlag);
std::int32_t PacGetStatusCFDI(std::int32_t brandCode, bool useHttps, std::string_view usuario,
                              std::string_view rfcEmisor, std::string_view rfcReceptor, std::string_view total,
                              std::string_view uuid, std::string_view resultFile, std::string_view logFile,
                              std::string_view mode);

}  // namespace flnx::misc
