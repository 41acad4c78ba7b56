/*
 * Answers lookups into the generated resource tables by id, by published address and by pattern
 * hash. The id lookup sorts pointers once and then binary-searches them. The other two lookups
 * scan their table in order. Results point into the tables themselves.
 */
#include "resources/embedded_resources.h"

#include <algorithm>
#include <string>
#include <vector>

namespace flnx::resources {

// Defined in the generated embedded_resources.cpp of the build folder.
extern const EmbeddedResource kEmbeddedResources[];
extern const std::size_t kEmbeddedResourceCount;
extern const CompactedPattern kCompactedPatterns[];
extern const std::size_t kCompactedPatternCount;

namespace {

std::string NormalizeUri(std::string_view uri) {
  std::size_t start = uri.find("://");
  start = (start == std::string_view::npos) ? 0 : uri.find('/', start + 3);
  if (start == std::string_view::npos) return std::string(uri);
  std::vector<std::string_view> segments;
  std::string_view path = uri.substr(start + 1);
  while (true) {
    std::size_t slash = path.find('/');
    std::string_view seg = path.substr(0, slash);
    if (seg == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (seg != "." && !(seg.empty() && slash != std::string_view::npos)) {
      segments.push_back(seg);
    }
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  std::string out(uri.substr(0, start));
  for (std::string_view seg : segments) {
    out += '/';
    out += seg;
  }
  return out;
}

}  // namespace

std::span<const EmbeddedResource> AllResources() { return {kEmbeddedResources, kEmbeddedResourceCount}; }

// Every schema of a validation is looked up by id on every document: the table is searched through
// an index sorted by id, made once.
const EmbeddedResource* FindResource(std::uint16_t id) {
  static const std::vector<const EmbeddedResource*> byId = [] {
    std::vector<const EmbeddedResource*> index;
    for (const EmbeddedResource& r : AllResources()) index.push_back(&r);
    // stable_sort keeps table order among equal ids, so lower_bound returns the first table entry
    // that has a given id.
    std::stable_sort(index.begin(), index.end(), [](auto* a, auto* b) { return a->id < b->id; });
    return index;
  }();
  const auto it = std::lower_bound(byId.begin(), byId.end(), id, [](auto* r, std::uint16_t v) { return r->id < v; });
  return it != byId.end() && (*it)->id == id ? *it : nullptr;
}

const EmbeddedResource* FindResourceByUri(std::string_view uri) {
  const std::string wanted = NormalizeUri(uri);
  for (const EmbeddedResource& r : AllResources()) {
    if (wanted == r.uri) return &r;
  }
  return nullptr;
}

std::uint64_t PatternHash(std::string_view pattern) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : pattern) {
    // Xor before multiply is the FNV-1a order that the table's hashes follow.
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return h;
}

const char* CompactedTypeName(std::string_view pattern) {
  const std::uint64_t h = PatternHash(pattern);
  // Only hashes are compared. The first equal entry wins.
  for (std::size_t i = 0; i < kCompactedPatternCount; ++i) {
    if (kCompactedPatterns[i].patternHash == h) return kCompactedPatterns[i].typeName;
  }
  return nullptr;
}

}  // namespace flnx::resources
