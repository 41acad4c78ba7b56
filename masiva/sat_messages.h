// The SAT's status codes as the bulk-download logs name them, and the ExitCode line that shows
// a code with its message.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "foundation/logger.h"

namespace flnx::masiva {

enum class MessageTable { Solicitud, Descarga };

std::optional<std::string_view> SatStatusMessage(MessageTable table, std::int32_t code);
// "|*|context|ExitCode|code|message|*|", the message and its bar left out for an unknown code.
void LogExitCode(Logger& log, std::string_view context, MessageTable table, std::int32_t code);

}  // namespace flnx::masiva
