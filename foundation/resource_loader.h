// The SAT schemas and cadena stylesheets compiled into the library, served by resource id with
// the log lines of each step. The compiled forms are built once per process and shared (see
// platform/xml); each call still writes its lines, so every document's log reads the same.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/com_error.h"
#include "platform/xml/schema_set.h"
#include "platform/xml/stylesheet.h"

namespace flnx {

class Logger;

// The Windows code of a resource id that the library does not hold.
inline constexpr std::uint32_t kErrorResourceNameNotFound = 1814;

// Copies the resource's bytes into `bytes`: 0, or HRESULT_FROM_WIN32(1814) for an unknown id
// (with its "FindResource" line), or E_FAIL; `bytes` is left alone on failure.
HResult LoadResourceData(std::uint16_t id, std::string& bytes, Logger& log);

// Adds the schema resource to `cache` under `namespaceUri`: 1, or 0 after logging why (not found,
// not XML, no cache, a different target namespace, a schema that does not compile).
int AddSchemaResource(std::uint16_t id, std::string_view namespaceUri, xml::SchemaSet* cache, Logger& log);

// Puts the compiled stylesheet of the resource into `stylesheet`: 1, or 0 after logging why.
// `stylesheet` is untouched when the id is unknown and null after any other failure.
int LoadXsltResource(std::uint16_t id, std::shared_ptr<const xml::Stylesheet>& stylesheet, Logger& log);

}  // namespace flnx
