#include "platform/xml/schema_set.h"

#include <libxml/xmlschemas.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "platform/com_error.h"
#include "platform/xml/xml_internal.h"
#include "resources/embedded_resources.h"

namespace flnx::xml {
namespace {

using resources::EmbeddedResource;
using resources::FindResource;
using resources::ResourceKind;
using resources::SchemaSetFamily;
using Key = std::vector<std::pair<std::string, std::uint16_t>>;  // sorted by namespace

constexpr std::string_view kXsdNamespace = "http://www.w3.org/2001/XMLSchema";

struct ResourceInfo {
  bool parses = false;
  bool isSchema = false;
  std::string targetNamespace;
};

struct CompiledSet {
  xmlSchemaPtr schema = nullptr;
  std::string error;  // why it did not compile
  CompiledSet() = default;
  CompiledSet(const CompiledSet&) = delete;
  CompiledSet& operator=(const CompiledSet&) = delete;
  ~CompiledSet() {
    if (schema != nullptr) xmlSchemaFree(schema);
  }
};

std::string EscapeAttribute(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

bool IsSchemaResource(const EmbeddedResource* r) {
  return r != nullptr && (r->kind == ResourceKind::kSchema || r->kind == ResourceKind::kSchemaPart);
}

// Everything compiled once per process: per resource whether it parses and compiles alone, and
// per list of namespaces the compiled schema.
class Registry {
 public:
  static Registry& Instance() {
    static Registry registry;
    return registry;
  }

  // Each answer below is made once per process under the lock and never changes, so every thread
  // keeps its own copy of those it has asked for and takes the lock only for a first question.
  const ResourceInfo& Info(std::uint16_t id) {
    thread_local std::map<std::uint16_t, ResourceInfo> seen;
    auto it = seen.find(id);
    if (it == seen.end()) {
      std::lock_guard<std::mutex> lock(mutex_);
      it = seen.emplace(id, InfoLocked(id)).first;
    }
    return it->second;
  }

  const std::string& CompileVerdict(std::uint16_t id) {
    thread_local std::map<std::uint16_t, std::string> seen;
    auto it = seen.find(id);
    if (it == seen.end()) {
      std::lock_guard<std::mutex> lock(mutex_);
      it = seen.emplace(id, CompileVerdictLocked(id)).first;
    }
    return it->second;
  }

  // The registry keeps every compiled set for the life of the process.
  // The set of an unsorted list: every document of a kind asks for the same list in the same
  // order, so the thread's last answer is tried before the list is sorted and looked up.
  const CompiledSet& CompiledFor(const Key& entries) {
    thread_local Key lastEntries;
    thread_local const CompiledSet* last = nullptr;
    if (last == nullptr || lastEntries != entries) {
      Key key = entries;
      std::sort(key.begin(), key.end());
      last = &Compiled(key);
      lastEntries = entries;
    }
    return *last;
  }

  const CompiledSet& Compiled(const Key& key) {
    thread_local std::map<Key, const CompiledSet*> seen;
    auto it = seen.find(key);
    if (it == seen.end()) {
      std::lock_guard<std::mutex> lock(mutex_);
      it = seen.emplace(key, CompiledLocked(key).get()).first;
    }
    return *it->second;
  }

 private:
  // Empty when the schema compiles by itself; else libxml2's account of why not.
  std::string CompileVerdictLocked(std::uint16_t id) {
    auto it = verdicts_.find(id);
    if (it != verdicts_.end()) return it->second;
    // The schemas that are validated together are compiled together: when the whole set
    // compiles so does each member, and the compiled set is the one validation will ask for.
    const EmbeddedResource* r = FindResource(id);
    Key family;
    if (r->kind == ResourceKind::kSchema && r->family != SchemaSetFamily::kNone) {
      for (const EmbeddedResource& m : resources::AllResources()) {
        if (m.kind != ResourceKind::kSchema) continue;
        if (m.family == r->family ||
            (m.family == SchemaSetFamily::kTimbre && r->family != SchemaSetFamily::kTimbre)) {
          family.emplace_back(m.namespaceUri, m.id);
        }
      }
      std::sort(family.begin(), family.end());
      if (CompiledLocked(family)->schema != nullptr) {
        for (const auto& [ns, member] : family) verdicts_[member] = "";
        return "";
      }
    }
    std::string verdict = CompiledLocked(Key{{r->namespaceUri, id}})->error;
    verdicts_[id] = verdict;
    return verdict;
  }

  ResourceInfo InfoLocked(std::uint16_t id) {
    auto it = infos_.find(id);
    if (it != infos_.end()) return it->second;
    ResourceInfo info;
    if (const EmbeddedResource* r = FindResource(id)) {
      detail::ParseResult parsed = detail::ParseDocument(r->Bytes(), false, {});
      if (parsed.doc != nullptr) {
        info.parses = true;
        xmlNodePtr root = xmlDocGetRootElement(parsed.doc);
        info.isSchema = root->ns != nullptr && kXsdNamespace == detail::FromXml(root->ns->href) &&
                        detail::FromXml(root->name) == "schema";
        xmlChar* tns = xmlGetNoNsProp(root, detail::ToXml("targetNamespace"));
        info.targetNamespace = detail::FromXml(tns);
        xmlFree(tns);
        xmlFreeDoc(parsed.doc);
      }
    }
    infos_[id] = info;
    return info;
  }

  std::shared_ptr<const CompiledSet> CompiledLocked(const Key& key) {
    auto it = compiled_.find(key);
    if (it != compiled_.end()) return it->second;
    auto set = std::make_shared<CompiledSet>();
    std::string wrapper = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">";
    for (const auto& [ns, id] : key) {
      wrapper += "<xs:import namespace=\"" + EscapeAttribute(ns) + "\" schemaLocation=\"" +
                 EscapeAttribute(FindResource(id)->uri) + "\"/>";
    }
    wrapper += "</xs:schema>";
    {
      detail::LoaderScope embeddedOnly(detail::LoaderMode::kEmbedded);
      detail::ErrorCollector errors;
      xmlSchemaParserCtxtPtr parser = xmlSchemaNewMemParserCtxt(wrapper.data(), static_cast<int>(wrapper.size()));
      if (parser != nullptr) {
        xmlSchemaSetParserStructuredErrors(parser, &detail::ErrorCollector::Handler, &errors);
        set->schema = xmlSchemaParse(parser);
        xmlSchemaFreeParserCtxt(parser);
      }
      if (set->schema == nullptr) {
        set->error = errors.Joined();
        if (set->error.empty()) set->error = "The schema could not be compiled";
      }
    }
    compiled_[key] = set;
    return set;
  }

  std::mutex mutex_;
  std::map<std::uint16_t, ResourceInfo> infos_;
  std::map<std::uint16_t, std::string> verdicts_;
  std::map<Key, std::shared_ptr<const CompiledSet>> compiled_;
};

// libxml2 quotes a failed pattern in full; for the catalogues embedded as patterns, name the
// catalogue instead, as the enumeration it stands for would have been reported.
std::string Reason(const char* message) {
  std::string reason = detail::TrimmedMessage(message);
  static constexpr std::string_view kFacet = "[facet 'pattern'] The value '";
  static constexpr std::string_view kMiddle = "' is not accepted by the pattern '";
  const std::size_t facet = reason.find(kFacet);
  const std::size_t middle = reason.rfind(kMiddle);
  if (facet == std::string::npos || middle == std::string::npos || middle < facet ||
      reason.size() < 2 || reason.compare(reason.size() - 2, 2, "'.") != 0) {
    return reason;
  }
  const std::size_t patternStart = middle + kMiddle.size();
  const std::string_view pattern(reason.data() + patternStart, reason.size() - 2 - patternStart);
  const char* typeName = resources::CompactedTypeName(pattern);
  if (typeName == nullptr) return reason;
  const std::size_t valueStart = facet + kFacet.size();
  return reason.substr(0, facet) + "[facet 'enumeration'] The value '" +
         reason.substr(valueStart, middle - valueStart) + "' is not an element of the set " + typeName + ".";
}

struct ValidationContext {
  const Document* document;
  ValidationReport* report;
};

// libxml2 serialises the making and freeing of every dictionary on one process-wide lock, and a
// validation context makes two; so each thread keeps one context per compiled set for its whole
// life, which libxml2 resets at the end of every validation.
xmlSchemaValidCtxtPtr ThreadValidationContext(xmlSchemaPtr schema) {
  struct Contexts {
    std::map<xmlSchemaPtr, xmlSchemaValidCtxtPtr> bySchema;
    ~Contexts() {
      for (auto& [compiled, ctxt] : bySchema) xmlSchemaFreeValidCtxt(ctxt);
    }
  };
  thread_local Contexts contexts;
  xmlSchemaValidCtxtPtr& ctxt = contexts.bySchema[schema];
  if (ctxt == nullptr) ctxt = xmlSchemaNewValidCtxt(schema);
  if (ctxt == nullptr) contexts.bySchema.erase(schema);
  return ctxt;
}

void OnValidationError(void* ctx, xmlErrorPtr error) {
  if (error == nullptr || error->level == XML_ERR_WARNING) return;
  auto* vc = static_cast<ValidationContext*>(ctx);
  auto* node = static_cast<xmlNodePtr>(error->node);
  if (node != nullptr && node->type == XML_ATTRIBUTE_NODE) node = node->parent;
  if (node != nullptr && node->type != XML_ELEMENT_NODE) node = nullptr;
  ValidationError e;
  e.node = Node(node);
  e.reason = Reason(error->message);
  auto [line, column] = node != nullptr ? vc->document->SourcePosition(Node(node)) : std::pair<int, int>{0, 0};
  e.line = line != 0 ? line : error->line;
  e.column = column;
  vc->report->Add(std::move(e));
}

}  // namespace

const ValidationError* ValidationReport::FirstWithin(Node node) const {
  if (!node) return nullptr;
  for (const ValidationError& e : errors_) {
    for (Node n = e.node; n; n = n.Parent()) {
      if (n == node) return &e;
    }
  }
  return nullptr;
}

bool EmbeddedResourceParses(std::uint16_t resourceId) { return Registry::Instance().Info(resourceId).parses; }

void SchemaSet::AddResource(std::uint16_t resourceId, std::string_view namespaceUri) {
  const EmbeddedResource* r = FindResource(resourceId);
  if (!IsSchemaResource(r)) {
    throw ComError(kE_FAIL, "Resource " + std::to_string(resourceId) + " is not an embedded schema");
  }
  Registry& registry = Registry::Instance();
  const ResourceInfo& info = registry.Info(resourceId);
  if (!info.parses || !info.isSchema) {
    throw ComError(kE_FAIL, "Resource " + std::to_string(resourceId) + " is not a schema document");
  }
  if (info.targetNamespace != namespaceUri) {
    throw ComError(kE_FAIL, "The targetNamespace '" + info.targetNamespace + "' of the schema does not match the namespace '" +
                                std::string(namespaceUri) + "' it was added under");
  }
  const std::string& verdict = registry.CompileVerdict(resourceId);
  if (!verdict.empty()) throw ComError(kE_FAIL, verdict);
  for (auto& entry : entries_) {
    if (entry.first == namespaceUri) {
      entry.second = resourceId;
      return;
    }
  }
  entries_.emplace_back(std::string(namespaceUri), resourceId);
}

ValidationReport SchemaSet::Validate(const Document& document) const {
  ValidationReport report;
  const CompiledSet& compiled = Registry::Instance().CompiledFor(entries_);
  if (compiled.schema == nullptr) {
    report.Add({Node(), 0, 0, "The schema collection does not compile: " + compiled.error});
    return report;
  }
  xmlSchemaValidCtxtPtr ctxt = ThreadValidationContext(compiled.schema);
  if (ctxt == nullptr) throw ComError(kE_OUTOFMEMORY);
  ValidationContext vc{&document, &report};
  xmlSchemaSetValidStructuredErrors(ctxt, OnValidationError, &vc);
  const int result = [&] {
    detail::LoaderScope nothingLoads(detail::LoaderMode::kDeny);
    detail::ErrorCollector quiet;
    return xmlSchemaValidateDoc(ctxt, document.impl().doc);
  }();
  xmlSchemaSetValidStructuredErrors(ctxt, nullptr, nullptr);
  if (result != 0 && report.Valid()) {
    report.Add({Node(), 0, 0, result < 0 ? "Internal error of the validator" : "The document is not valid"});
  }
  return report;
}

}  // namespace flnx::xml
