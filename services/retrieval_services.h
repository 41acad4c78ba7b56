// Retrieval of a stamped CFDI from the PAC, saved as a UTF-8 file, and of the basic metadata of an
// issuer's CFDI over a period, requested with the CSD certificate and a seal over the period's
// bounds. Workers run in a session the caller owns; the Pac* entries are what the exports run.
// Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string_view>

namespace flnx::misc {

class StaticOperations;

// Result: unchanged (the export's -3) when no answer was read; else the code's leading integer,
// where a 0 is followed by saving: 0 saved or not asked for, -3 no cfdi:Comprobante in the answer,
// -17 the file could not be written.
void RecuperaCFDI(StaticOperations& session, std::string_view usuario, std::string_view emisor, std::string_view uuid,
                  std::int32_t ejercicio, std::string_view outPath, std::string_view mode, std::int32_t& result);

// Result: 0 saved or not asked for; -1 refused before sending (a bound that is no date-time, a
// period that ends before it starts, the CSD pair, the seal); -2 the call failed; -3 the PAC's
// "-3", or no metadata to save; -99 not XML or any other code; -17 the file could not be written.
// The metadata is saved as UTF-8 with CR LF line ends.
void RecuperaMetadataBasica(StaticOperations& session, std::string_view usuario, std::string_view emisor,
                            std::string_view dtfrom, std::string_view dtto, std::string_view csd, std::string_view key,
                            std::string_view keyPwd, std::string_view outPath, std::string_view mode,
                            std::int32_t& result);

std::int32_t PacRecuperaCFDI(std::int32_t brandCode, bool useHttps, std::string_view usuario, std::string_view emisor,
                             std::string_view uuid, std::int32_t ejercicio, std::string_view outPath,
                             std::string_view logFile, std::string_view mode);
std::int32_t PacRecuperaMetadataBasica(std::int32_t brandCode, bool useHttps, std::string_view usuario,
                                       std::string_view emisor, std::string_view dtfrom, std::string_view dtto,
                                       std::string_view csd, std::string_view key, std::string_view keyPwd,
                                       std::string_view outPath, std::string_view logFile, std::string_view mode);

}  // namespace flnx::misc
