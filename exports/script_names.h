// The names a script statement may carry, generated from the export table: each leads to the
// narrow short-prefix entry point of its operation, with the number of values it must have.
#pragma once

#include <cstdint>
#include <span>

namespace flnx::exports {

enum class ScriptRole {
  Create,      // returns the new document's handle; takes no handle
  Release,     // frees the handle it is given
  Document,    // an operation on the current document
  Standalone,  // takes its values alone (bulk download)
};

// Calls the entry point with the handle (ignored by Create and Standalone) and the values;
// returns the created handle for Create, null otherwise.
using ScriptCall = void* (*)(void* handle, const char* const* values);

struct ScriptName {
  const char* name;
  std::uint32_t valueCount;
  const void* entryPoint;
  ScriptRole role;
  std::int32_t documentKind;  // what the entry point serves: 0 either kind, 1 CFDI, 2 withholding
  ScriptCall call;
};

// The long-prefix half ("Folionix_", "Retenciones_") and the short half ("FLNX_", "FLNXRET_"),
// each in table order.
std::span<const ScriptName> ScriptNamesLong();
std::span<const ScriptName> ScriptNamesShort();

}  // namespace flnx::exports
