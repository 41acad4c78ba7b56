// The lookups every builder, the stamping pipeline and the services use on a DOM: elements are
// found by their qualified name exactly as written (prefix included, letter case significant,
// namespace URI ignored), the first in document order winning; attributes are read and written by
// qualified name. The helpers keep no state and log nothing; "not found" is an ordinary result
// (a null Node, false, 0, ""), and every other problem raises ComError (E_POINTER for a null
// document, node or element, or a document without a document element).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/xml/document.h"

namespace flnx {

// Every element of the document in document order, the document element first.
xml::Node FindElementByName(std::string_view name, const xml::Document* document);
xml::Node FindNodeByName(const xml::Document* document, std::string_view name);
// Direct element children of `node` only.
xml::Node FindChildByName(xml::Node node, std::string_view name);
// Descendants of the document element, which itself does not count; "*" matches every element.
bool ElementExists(std::string_view name, const xml::Document* document);
std::int32_t CountElements(std::string_view name, const xml::Document* document);

// "" for an absent attribute and for an empty one; E_POINTER for a node that is not an element.
std::string GetAttributeValue(xml::Node node, std::string_view name);
bool HasAttribute(xml::Node node, std::string_view name);
// An empty value removes the attribute (absent is no error). Otherwise the value goes through
// the ANSI code page (ending at its first NUL; characters the code page lacks become "?"), loses
// leading and trailing C-locale white space, and is set, so a value of blanks sets "".
void SetAttributeOrRemove(xml::Node element, std::string_view name, std::string_view value);

}  // namespace flnx
