/*
 * Resolves a script function name and value count to an export row, trying the long-name table
 * first and then the short-name table, and logs an Ok or Error line for each lookup.
 */
#include "script/script_lookup.h"

#include <string>

#include "foundation/logger.h"

namespace flnx::script {
namespace {

const exports::ScriptName* Find(std::span<const exports::ScriptName> half, std::string_view name,
                                std::uint32_t count) {
  for (const auto& row : half)
    if (row.valueCount == count && row.entryPoint && name == row.name) return &row;
  return nullptr;
}

std::string ShortForm(std::string_view name) {
  for (auto [lng, shrt] : {std::pair{std::string_view("Folionix_"), std::string_view("FLNX_")},
                           std::pair{std::string_view("Retenciones_"), std::string_view("FLNXRET_")}}) {
    // Example: "Retenciones_New" becomes "FLNXRET_New"; a name with neither prefix is logged
    // unchanged.
    if (name.substr(0, lng.size()) == lng) return std::string(shrt) + std::string(name.substr(lng.size()));
  }
  return std::string(name);
}

}  // namespace

const exports::ScriptName* ResolveScriptFunctionLong(std::string_view name, std::uint32_t count, Logger& log) {
  const auto* row = Find(exports::ScriptNamesLong(), name, count);
  if (row) log.Write("[Ok]    - Function:" + ShortForm(name) + "\n");
  return row;
}

const exports::ScriptName* ResolveScriptFunction(std::string_view name, std::uint32_t count, Logger& log) {
  if (const auto* row = ResolveScriptFunctionLong(name, count, log)) return row;
  if (const auto* row = Find(exports::ScriptNamesShort(), name, count)) {
    log.Write("[Ok]    - Function:" + std::string(name) + "\n");
    return row;
  }
  // Reached when neither table matched; one text covers both an unknown name and a wrong count.
  log.Write("[Error] - Function:" + std::string(name) + " [No Encontrada, o numero de parametros incorrectos (" +
            std::to_string(count) + ")]\n");
  return nullptr;
}

}  // namespace flnx::script
