/*
 * Implements the DOM lookups by walking elements in pre-order with NextElement, which never leaves
 * the subtree it is given, and matching qualified names through ElementNameIs. The checking
 * helpers turn a null document, a missing document element, a null node or a non-element into
 * ComError(E_POINTER) before any walk starts.
 */
#include "foundation/dom_helpers.h"

#include "foundation/text_ops.h"
#include "platform/com_error.h"
#include "platform/text.h"
#include "platform/xml/node_name.h"

namespace flnx {
namespace {

xml::Node DocumentElementOf(const xml::Document* document) {
  if (document == nullptr) throw ComError(kE_POINTER);
  xml::Node root = document->DocumentElement();
  if (!root) throw ComError(kE_POINTER);
  return root;
}

// Pre-order successor of `n` within the subtree of `top`, elements only.
xml::Node NextElement(xml::Node n, xml::Node top) {
  // The walk descends first, then tries the next sibling, climbing through parents until one is
  // found. It stops on reaching top instead of wandering into top's own siblings.
  if (xml::Node child = n.FirstChildElement()) return child;
  while (n != top) {
    if (xml::Node sibling = n.NextSiblingElement()) return sibling;
    n = n.Parent();
  }
  return xml::Node();
}

xml::Node RequireElement(xml::Node node) {
  if (!node || !node.IsElement()) throw ComError(kE_POINTER);
  return node;
}

}  // namespace

xml::Node FindElementByName(std::string_view name, const xml::Document* document) {
  xml::Node root = DocumentElementOf(document);
  if (name.empty()) return xml::Node();
  // The walk starts at the root itself, so the document element can match. An empty name is
  // answered with a null Node only after the document has been checked.
  for (xml::Node n = root; n; n = NextElement(n, root)) {
    if (xml::ElementNameIs(n, name)) return n;
  }
  return xml::Node();
}

xml::Node FindNodeByName(const xml::Document* document, std::string_view name) {
  return FindElementByName(name, document);
}

xml::Node FindChildByName(xml::Node node, std::string_view name) {
  if (!node) throw ComError(kE_POINTER);
  if (name.empty()) return xml::Node();
  for (xml::Node c = node.FirstChildElement(); c; c = c.NextSiblingElement()) {
    if (xml::ElementNameIs(c, name)) return c;
  }
  return xml::Node();
}

std::int32_t CountElements(std::string_view name, const xml::Document* document) {
  xml::Node root = DocumentElementOf(document);
  std::int32_t count = 0;
  // Starting at the root's successor keeps the document element out of the count, so a document
  // with only a root counts 0.
  for (xml::Node n = NextElement(root, root); n; n = NextElement(n, root)) {
    if (name == "*" || xml::ElementNameIs(n, name)) ++count;
  }
  return count;
}

bool ElementExists(std::string_view name, const xml::Document* document) {
  return CountElements(name, document) > 0;
}

std::string GetAttributeValue(xml::Node node, std::string_view name) {
  return RequireElement(node).GetAttribute(name).value_or(std::string());
}

bool HasAttribute(xml::Node node, std::string_view name) {
  return RequireElement(node).HasAttribute(name);
}

void SetAttributeOrRemove(xml::Node element, std::string_view name, std::string_view value) {
  RequireElement(element);
  if (value.empty()) {
    element.RemoveAttribute(name);
    return;
  }
  // Plain ASCII goes through the code page unchanged.
  if (IsPlainAscii(value)) {
    element.SetAttribute(name, TrimmedView(value));
    return;
  }
  // A value with non-ASCII characters goes through the code page, so trimming works on single
  // bytes: " México " is set as "México".
  std::string ansi = Utf8ToAnsi(value);
  TrimInPlace(ansi);
  element.SetAttribute(name, AnsiToUtf8(ansi));
}

}  // namespace flnx
