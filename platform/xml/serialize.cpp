// Markup of nodes as the DOM's xml property gives it: UTF-8, no indentation, no declaration, and
// an inner element carries the declarations of the namespaces it uses from its ancestors.
#include <libxml/xmlIO.h>
#include <libxml/xmlsave.h>

#include <unordered_set>

#include "platform/com_error.h"
#include "platform/xml/xml_internal.h"

namespace flnx::xml::detail {
namespace {

// Copies of the declarations that the subtree of `top` uses but does not hold itself.
xmlNsPtr BorrowedDeclarations(xmlNodePtr top) {
  std::unordered_set<const xmlNs*> inside;
  ForEachElement(top, [&](xmlNodePtr n) {
    for (xmlNsPtr ns = n->nsDef; ns != nullptr; ns = ns->next) inside.insert(ns);
  });
  xmlNsPtr head = nullptr;
  xmlNsPtr tail = nullptr;
  std::unordered_set<std::string> prefixes;
  auto borrow = [&](xmlNsPtr ns) {
    if (ns == nullptr || inside.count(ns) != 0) return;
    if (ns->prefix != nullptr && xmlStrEqual(ns->prefix, ToXml("xml"))) return;
    std::string key = ns->prefix == nullptr ? std::string(1, '\0') : FromXml(ns->prefix);
    if (!prefixes.insert(key).second) return;
    xmlNsPtr copy = xmlNewNs(nullptr, ns->href, ns->prefix);
    if (copy == nullptr) throw ComError(kE_OUTOFMEMORY);
    (tail == nullptr ? head : tail->next) = copy;
    tail = copy;
  };
  ForEachElement(top, [&](xmlNodePtr n) {
    borrow(n->ns);
    for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next) borrow(a->ns);
  });
  return head;
}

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
  xmlNsPtr borrowed = BorrowedDeclarations(node);
  if (borrowed == nullptr) return Dump(node);
  xmlNsPtr own = node->nsDef;
  xmlNsPtr last = borrowed;
  while (last->next != nullptr) last = last->next;
  last->next = own;
  node->nsDef = borrowed;
  std::string text;
  try {
    text = Dump(node);
  } catch (...) {
    last->next = nullptr;
    node->nsDef = own;
    xmlFreeNsList(borrowed);
    throw;
  }
  last->next = nullptr;
  node->nsDef = own;
  xmlFreeNsList(borrowed);
  return text;
}

}  // namespace flnx::xml::detail
