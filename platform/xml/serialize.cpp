// Markup of nodes as the DOM's xml property gives it: UTF-8, no indentation, no declaration, and
// an inner element carries the declarations of the namespaces it uses from its ancestors.
#include <libxml/xmlIO.h>
#include <libxml/xmlsave.h>

#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/com_error.h"
#include "platform/xml/xml_internal.h"

namespace flnx::xml::detail {
namespace {

// Declarations added for the time of one serialisation: on each element that uses a namespace
// declared above the serialised node, unless an element between them already got one.
class BorrowedDeclarations {
 public:
  explicit BorrowedDeclarations(xmlNodePtr top) {
    std::unordered_set<const xmlNs*> inside;
    ForEachElement(top, [&](xmlNodePtr n) {
      for (xmlNsPtr ns = n->nsDef; ns != nullptr; ns = ns->next) inside.insert(ns);
    });
    try {
      ForEachElement(top, [&](xmlNodePtr n) {
        Borrow(top, n, n->ns, inside);
        for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next) Borrow(top, n, a->ns, inside);
      });
    } catch (...) {
      Restore();
      throw;
    }
  }
  ~BorrowedDeclarations() { Restore(); }
  BorrowedDeclarations(const BorrowedDeclarations&) = delete;
  BorrowedDeclarations& operator=(const BorrowedDeclarations&) = delete;

 private:
  void Borrow(xmlNodePtr top, xmlNodePtr element, xmlNsPtr ns, const std::unordered_set<const xmlNs*>& inside) {
    if (ns == nullptr || inside.count(ns) != 0) return;
    if (ns->prefix != nullptr && xmlStrEqual(ns->prefix, ToXml("xml"))) return;
    for (xmlNodePtr n = element;; n = n->parent) {
      if (xmlNsPtr d = DeclarationOn(n, ns->prefix)) {
        if (xmlStrEqual(d->href, ns->href)) return;
        break;
      }
      if (n == top) break;
    }
    xmlNsPtr copy = xmlNewNs(nullptr, ns->href, ns->prefix);
    if (copy == nullptr) throw ComError(kE_OUTOFMEMORY);
    copy->next = element->nsDef;
    element->nsDef = copy;
    added_.emplace_back(element, copy);
  }

  void Restore() {
    // Newest first: each copy was put in front of the list as it then stood.
    for (auto it = added_.rbegin(); it != added_.rend(); ++it) {
      auto [element, copy] = *it;
      element->nsDef = copy->next;
      copy->next = nullptr;
      xmlFreeNs(copy);
    }
    added_.clear();
  }

  std::vector<std::pair<xmlNodePtr, xmlNsPtr>> added_;
};

// libxml2 writes a namespace declaration's URI between quotes as it is, so a URI holding "&", "<"
// or a quote would make markup that no parser reads back. For the time of one serialisation each
// such URI is replaced by its escaped form, which the writer then copies out unchanged.
class EscapedNamespaceUris {
 public:
  explicit EscapedNamespaceUris(xmlNodePtr top) {
    try {
      ForEachElement(top, [&](xmlNodePtr n) {
        for (xmlNsPtr ns = n->nsDef; ns != nullptr; ns = ns->next) Escape(ns);
      });
    } catch (...) {
      Restore();
      throw;
    }
  }
  ~EscapedNamespaceUris() { Restore(); }
  EscapedNamespaceUris(const EscapedNamespaceUris&) = delete;
  EscapedNamespaceUris& operator=(const EscapedNamespaceUris&) = delete;

 private:
  void Escape(xmlNsPtr ns) {
    if (ns->href == nullptr) return;
    const std::string_view uri(reinterpret_cast<const char*>(ns->href));
    if (uri.find_first_of("&<>\"\t\n\r") == std::string_view::npos) return;
    std::string escaped;
    for (char c : uri) {
      switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\t': escaped += "&#9;"; break;
        case '\n': escaped += "&#10;"; break;
        case '\r': escaped += "&#13;"; break;
        default: escaped += c;
      }
    }
    replaced_.emplace_back(ns, ns->href);
    xmlChar* copy = xmlStrdup(ToXml(escaped.c_str()));
    if (copy == nullptr) {
      replaced_.pop_back();
      throw ComError(kE_OUTOFMEMORY);
    }
    ns->href = copy;
  }

  void Restore() {
    for (auto& [ns, original] : replaced_) {
      xmlFree(const_cast<xmlChar*>(ns->href));
      ns->href = original;
    }
    replaced_.clear();
  }

  std::vector<std::pair<xmlNsPtr, const xmlChar*>> replaced_;
};

std::string Dump(xmlNodePtr node) {
  xmlOutputBufferPtr out = xmlAllocOutputBuffer(nullptr);
  if (out == nullptr) throw ComError(kE_OUTOFMEMORY);
  xmlNodeDumpOutput(out, node->doc, node, 0, 0, "UTF-8");
  xmlOutputBufferFlush(out);
  std::string text(reinterpret_cast<const char*>(xmlOutputBufferGetContent(out)),
                   xmlOutputBufferGetSize(out));
  xmlOutputBufferClose(out);
  return text;
}

}  // namespace

std::string SerializeNode(xmlNodePtr node) {
  if (node->type != XML_ELEMENT_NODE) return Dump(node);
  BorrowedDeclarations borrowed(node);
  EscapedNamespaceUris escaped(node);
  return Dump(node);
}

}  // namespace flnx::xml::detail
