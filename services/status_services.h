// The SAT status query that the PAC relays, and the stamp balance of a PAC account. Neither sends
// a CSD, has a demo variant or writes a result file: the answer is the returned integer and the
// session log. Workers run in a session the caller owns (the stamped-document check runs the
// status query in its own); the Pac* entries are what the exports run. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string_view>

namespace flnx::misc {

class StaticOperations;

// 0 valid, -1 not in the SAT registry, -2 cancelled, 1 no usable answer (failed call, not XML,
// any other exitcode).
std::int32_t ConsultaEstadoCFDI(StaticOperations& session, std::string_view rfcEmisor, std::string_view rfcReceptor,
                                std::string_view total, std::string_view uuid);

// The counter tipo chose (1 available, 2 used, 3 assigned) as its leading integer; -1 for another
// tipo (nothing sent) or a reply that is not XML; -10 (HTTP status other than 200) or -11 (no
// exchange) when the call failed.
std::int32_t ConsultaSaldos(StaticOperations& session, std::string_view usuario, std::string_view emisor,
                            std::int32_t tipo);

// An empty log file logs to "ConsultaEstadoCFDI.log" in the current folder.
std::int32_t PacConsultaEstadoCFDI(std::int32_t brandCode, bool useHttps, std::string_view rfcEmisor,
                                   std::string_view rfcReceptor, std::string_view total, std::string_view uuid,
                                   std::string_view logFile);
std::int32_t PacConsultaSaldos(std::int32_t brandCode, bool useHttps, std::string_view usuario, std::string_view emisor,
                               std::int32_t tipo, std::string_view logFile);

}  // namespace flnx::misc
