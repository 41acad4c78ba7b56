// The SAT files compiled into the library: the schemas and cadena transformations that resource
// ids name (the table of resources/manifest.tsv) and the catalogue schemas and stylesheets they
// import or include. The bytes are generated at build time from SAT_RESOURCES_DIR by
// tools/embed_resources.py and live in read-only memory for the life of the process; nothing here
// allocates or owns anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace flnx::resources {

enum class ResourceKind : std::uint8_t {
  kSchema,               // a schema that a resource id of the table names
  kTransformation,       // a cadena original stylesheet that a resource id of the table names
  kSchemaPart,           // a catalogue or type library imported by the schemas
  kTransformationPart,   // a stylesheet included by the cadena stylesheets
};

// Which validation set a schema belongs to; the TimbreFiscalDigital schema goes with both.
enum class SchemaSetFamily : std::uint8_t { kNone, kCfdi, kRetenciones, kTimbre };

struct EmbeddedResource {
  std::uint16_t id;
  ResourceKind kind;
  SchemaSetFamily family;
  const char* path;          // under SAT_RESOURCES_DIR: "www.sat.gob.mx/sitio_internet/cfd/4/cfdv40.xsd"
  const char* uri;           // the SAT's published address: "http://www.sat.gob.mx/..."
  const char* namespaceUri;  // target namespace of a schema; "" for a stylesheet
  const unsigned char* data;  // followed by a NUL byte that `size` does not count
  std::size_t size;

  std::string_view Bytes() const { return {reinterpret_cast<const char*>(data), size}; }
};

std::span<const EmbeddedResource> AllResources();
const EmbeddedResource* FindResource(std::uint16_t id);
// By the published address, after resolving "." and ".." segments; nullptr when not embedded.
const EmbeddedResource* FindResourceByUri(std::string_view uri);

// Catalogue types whose long enumerations are embedded as equivalent pattern facets: the 64-bit
// FNV-1a hash of each generated pattern and the name of its type, so that a validation message
// can name the catalogue instead of quoting the pattern.
struct CompactedPattern {
  std::uint64_t patternHash;
  const char* typeName;
};
std::uint64_t PatternHash(std::string_view pattern);
// The type name of a generated pattern, or nullptr.
const char* CompactedTypeName(std::string_view pattern);

}  // namespace flnx::resources
