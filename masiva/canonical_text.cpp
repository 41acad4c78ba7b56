/*
 * Escapes values the way Canonical XML writes character content and attribute values, one
 * character at a time. It also assembles the ' name="value"' text of an attribute.
 */
#include "masiva/canonical_text.h"

namespace flnx::masiva {
namespace {

std::string Escape(std::string_view value, bool attribute) {
  std::string out;
  out.reserve(value.size());
  for (const char c : value) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      // In attributes, '>' stays raw; in content, quotes, tabs and newlines stay raw. CR is
      // escaped in both.
      case '>': out += attribute ? ">" : "&gt;"; break;
      case '"': out += attribute ? "&quot;" : "\""; break;
      case '\t': out += attribute ? "&#x9;" : "\t"; break;
      case '\n': out += attribute ? "&#xA;" : "\n"; break;
      case '\r': out += "&#xD;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string CanonicalText(std::string_view value) { return Escape(value, false); }
std::string CanonicalAttribute(std::string_view value) { return Escape(value, true); }

std::string AttributeText(std::string_view name, std::string_view value) {
  std::string out = " ";
  out.append(name);
  out += "=\"";
  out += CanonicalAttribute(value);
  out += '"';
  return out;
}

}  // namespace flnx::masiva
