// Finds a statement's entry in the script name table by name and value count, writing the
// "[Ok]" or "[Error]" line of the lookup into the runner's log.
#pragma once

#include <cstdint>
#include <string_view>

#include "exports/script_names.h"

namespace flnx {
class Logger;
}

namespace flnx::script {

// Long half ("Folionix_", "Retenciones_") only; a match is logged under its short form.
const exports::ScriptName* ResolveScriptFunctionLong(std::string_view name, std::uint32_t count, Logger& log);
// Long half first, then the short half; a miss logs the name as written and the count.
const exports::ScriptName* ResolveScriptFunction(std::string_view name, std::uint32_t count, Logger& log);

}  // namespace flnx::script
