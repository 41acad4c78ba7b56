// Internals of the XML layer shared by its source files; the only header that includes libxml2.
// Nothing outside platform/xml may include it.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/xml/document.h"

namespace flnx::xml {

struct Document::Impl {
  Document* owner = nullptr;
  xmlDocPtr doc = nullptr;               // the current tree; never null
  std::vector<xmlDocPtr> retired;        // trees replaced by a later load, kept for their nodes
  std::unordered_set<xmlNodePtr> orphans;  // detached subtree roots this Document owns
  std::unordered_map<const xmlNode*, std::pair<int, int>> positions;
  std::optional<std::string> declaration;
  ParseError lastError;

  explicit Impl(Document* owner);
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // A fresh, empty libxml2 document tied to this Impl.
  xmlDocPtr NewTree();
};

namespace detail {

// Libxml2 is initialised once per process before any use.
void EnsureLibrary();

// What the external entity loader may hand out on this thread while a scope is alive.
enum class LoaderMode { kDelegate, kDeny, kEmbedded };
class LoaderScope {
 public:
  explicit LoaderScope(LoaderMode mode);
  ~LoaderScope();
  LoaderScope(const LoaderScope&) = delete;
  LoaderScope& operator=(const LoaderScope&) = delete;

 private:
  LoaderMode previous_;
};

// Collects libxml2's structured errors of this thread while alive (and keeps them off stderr).
class ErrorCollector {
 public:
  ErrorCollector();
  ~ErrorCollector();
  ErrorCollector(const ErrorCollector&) = delete;
  ErrorCollector& operator=(const ErrorCollector&) = delete;

  static void Handler(void* self, xmlErrorPtr error);
  void Add(const xmlError& error);
  const std::vector<std::string>& Messages() const { return messages_; }
  std::string Joined() const;

 private:
  std::vector<std::string> messages_;
  void* previousContext_;
  xmlStructuredErrorFunc previousHandler_;
  void* previousGenericContext_;
  xmlGenericErrorFunc previousGeneric_;
};

std::string FromXml(const xmlChar* s);
inline const xmlChar* ToXml(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
std::string TrimmedMessage(const char* message);

Document::Impl& ImplOf(xmlNodePtr node);

// Pre-order walk over the elements of the subtree of `top` (the callback must not restructure it).
template <class F>
void ForEachElement(xmlNodePtr top, F&& f) {
  for (xmlNodePtr n = top; n != nullptr;) {
    if (n->type == XML_ELEMENT_NODE) f(n);
    if (n->type == XML_ELEMENT_NODE && n->children != nullptr) {
      n = n->children;
      continue;
    }
    while (n != top && n->next == nullptr) n = n->parent;
    if (n == top) break;
    n = n->next;
  }
}


// Namespace bookkeeping (see document.h): declarations that no xmlns attribute stands for.
bool IsImplicit(const xmlNs* ns);
void SetImplicit(xmlNsPtr ns, bool implicit);
// Makes every namespace reference in the subtree of `top` point at the nearest declaration of its
// prefix and binding, declaring (invisibly) what is missing and dropping invisible declarations
// that an ancestor makes redundant.
void NormalizeNamespaces(xmlNodePtr top);
// The declaration of `prefix` (nullptr: the default namespace) on the element itself, or on the
// element or its nearest ancestor that has one.
xmlNsPtr DeclarationOn(xmlNodePtr element, const xmlChar* prefix);
xmlNsPtr NearestDeclaration(xmlNodePtr element, const xmlChar* prefix);
// Whether an element or attribute of the subtree refers to `ns`.
bool Referenced(xmlNodePtr top, xmlNsPtr ns);

// Serialises one node with the declarations of the namespaces it uses from outside itself.
std::string SerializeNode(xmlNodePtr node);

// XML's white space: space, tab, LF and CR.
constexpr bool IsXmlSpace(unsigned c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Removes the text children that are only white space from the subtree of `parent`, as a parse
// does, except where xml:space="preserve" is in force (`preserve`: for the children of `parent`).
void DropBlankText(xmlNodePtr parent, bool preserve);

// Parses into a new tree; nullptr on failure with `error` filled.
struct ParseResult {
  xmlDocPtr doc = nullptr;
  std::unordered_map<const xmlNode*, std::pair<int, int>> positions;
  std::optional<std::string> declaration;
  ParseError error;
};
ParseResult ParseDocument(std::string_view bytes, bool textIsDecoded, ParseOptions options);

}  // namespace detail
}  // namespace flnx::xml
