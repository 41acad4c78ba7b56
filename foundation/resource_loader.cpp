#include "foundation/resource_loader.h"

#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "foundation/logger.h"
#include "foundation/text_ops.h"
#include "resources/embedded_resources.h"

namespace flnx {
namespace {

// The system's last error as the log lines report it: the code of the last failed lookup on
// this thread, 0 after a success.
thread_local std::uint32_t tlLastError = 0;

std::string HexId(std::uint16_t id) { return FormatNumber(id, "%lX"); }
std::string Decimal(std::int64_t n) { return FormatNumber(static_cast<std::int32_t>(n), "%i"); }

// The resource's bytes without copying them, with the lines of a load.
std::optional<std::string_view> FindWithLog(std::uint16_t id, Logger& log) {
  const resources::EmbeddedResource* r = resources::FindResource(id);
  if (r == nullptr) {
    tlLastError = kErrorResourceNameNotFound;
    log.Log4("FLNX", "FindResource", "Error", Decimal(kErrorResourceNameNotFound));
    return std::nullopt;
  }
  if (r->size == 0) {
    tlLastError = 0;
    log.Log4("FLNX", "SizeOfResource", "Error", Decimal(0));
    return std::nullopt;
  }
  tlLastError = 0;
  return r->Bytes();
}

std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) != 0x80) ++units;  // a lead byte or ASCII starts a character
    if (c >= 0xF0) ++units;           // four-byte sequences need a surrogate pair
  }
  return units;
}

// Embedded resources never change, so each thread counts each one's length once: counting again
// costs less than every document of every thread taking one lock for it.
std::size_t CachedUtf16Length(std::uint16_t id, std::string_view utf8) {
  thread_local std::unordered_map<std::uint16_t, std::size_t> lengths;
  auto it = lengths.find(id);
  if (it == lengths.end()) it = lengths.emplace(id, Utf16Length(utf8)).first;
  return it->second;
}

// libxslt reports the SAT's version="2.0" as XSLT 1.0 run forwards-compatibly; one line says so.
std::string CompileNotes(const xml::Stylesheet& sheet) {
  std::set<std::string> distinct;
  std::string out;
  for (const std::string& m : sheet.CompileMessages()) {
    if (m.rfind("compilation error: file ", 0) == 0) continue;
    if (!distinct.insert(m).second) continue;
    if (!out.empty()) out += "; ";
    out += m;
  }
  return out;
}

}  // namespace

HResult LoadResourceData(std::uint16_t id, std::string& bytes, Logger& log) {
  std::optional<std::string_view> data = FindWithLog(id, log);
  if (!data) {
    return resources::FindResource(id) == nullptr ? HResultFromWin32(kErrorResourceNameNotFound) : kE_FAIL;
  }
  try {
    bytes.assign(data->data(), data->size());
  } catch (const std::exception& e) {
    log.Log4("FLNX", "AssignResource", "Error", e.what());
    return kE_FAIL;
  }
  log.LogDebug4("FLNX", "Resource.OK", HexId(id), Decimal(static_cast<std::int64_t>(bytes.size())));
  return 0;
}

int AddSchemaResource(std::uint16_t id, std::string_view namespaceUri, xml::SchemaSet* cache, Logger& log) {
  std::optional<std::string_view> data = FindWithLog(id, log);
  if (!data) {
    log.Log5("FLNX", "Validation", HexId(id), "Resx.NotFound", Decimal(tlLastError));
    return 0;
  }
  if (log.IsDebug()) log.LogDebug4("FLNX", "Resource.OK", HexId(id), Decimal(static_cast<std::int64_t>(data->size())));
  if (!xml::EmbeddedResourceParses(id)) {
    log.Log3("Validation", HexId(id), "Resx.NotLoaded");
    return 0;
  }
  try {
    if (cache == nullptr) throw ComError(kE_POINTER);
    cache->AddResource(id, namespaceUri);
    return 1;
  } catch (const ComError& e) {
    const std::string text = "Error (0x" + FormatNumber(e.Code(), "%X") + ")\n" + e.Description() + "\n" +
                             e.ErrorMessage() + "\n";
    log.Log3("Validation.Error", Decimal(id), text);
    return 0;
  }
}

int LoadXsltResource(std::uint16_t id, std::shared_ptr<const xml::Stylesheet>& stylesheet, Logger& log) {
  std::optional<std::string_view> data = FindWithLog(id, log);
  if (!data) {
    log.Log5("FLNX", "Transformation", HexId(id), "Resx.NotFound", Decimal(tlLastError));
    return 0;
  }
  log.LogDebug4("FLNX", "Resource.OK", HexId(id), Decimal(static_cast<std::int64_t>(data->size())));
  stylesheet.reset();
  log.Log4("FLNX", "Transformation", HexId(id), "Resx.Instanciated");
  log.Log5("FLNX", "Transformation", HexId(id), "Resx.Loading", Decimal(static_cast<std::int64_t>(CachedUtf16Length(id, *data))));
  std::string error;
  std::shared_ptr<const xml::Stylesheet> compiled = xml::Stylesheet::FromResource(id, &error);
  if (compiled == nullptr) {
    log.LogDebug5("FLNX", "Transformation", HexId(id), "Resx.Error", error);
    log.Log5("FLNX", "Transformation", HexId(id), "Resx.NotLoaded", Decimal(tlLastError));
    return 0;
  }
  const std::string notes = CompileNotes(*compiled);
  if (!notes.empty()) log.LogDebug5("FLNX", "Transformation", HexId(id), "Resx.Warning", notes);
  stylesheet = std::move(compiled);
  return 1;
}

}  // namespace flnx
