// The one-shot withholding stamp: a complete Retenciones 2.0 XML, from a file or as text, sealed
// with the caller's CSD and stamped by the PAC in one call, on a withholding document the call
// creates (logging to the caller's log path) and releases. Every such stamp is sent under the
// build's PAC account (TimbraRetencionesPacUser); with none configured nothing is stamped (-16).
#pragma once

#include <cstdint>
#include <string_view>

namespace flnx::misc {

class StaticOperations;

// prodFlag 1 asks the PAC for production, any other value for its demo service. The result is the
// stamping run's code (0 stamped); a document that cannot be made, or a failure of the XML layer
// while the XML takes the template's place, gives FLNX_ERROR_MSXML.
std::int32_t TimbraRetenciones(StaticOperations& session, std::int32_t prodFlag, std::string_view certificatePath,
                               std::string_view keyPath, std::string_view keyPassword, std::string_view xmlOrPath,
                               std::string_view outputPath, std::string_view logPath);

// The export: a session without log of its own, HTTPS on request, debug when mode is exactly
// "debug". The first argument is accepted and ignored.
std::int32_t PacTimbraRetenciones(std::int32_t brandCode, bool useHttps, std::string_view ignored,
                                  std::int32_t prodFlag, std::string_view certificatePath, std::string_view keyPath,
                                  std::string_view keyPassword, std::string_view xmlOrPath,
                                  std::string_view outputPath, std::string_view logPath, std::string_view mode);

}  // namespace flnx::misc
