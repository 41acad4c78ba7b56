/*
 * Visits the elements of a reply document and reads a status code as a number.
 */
#include "masiva/reply_reading.h"

#include <climits>
#include <cstdlib>
#include <string>

namespace flnx::masiva {
namespace {

// Visits depth-first in pre-order: each element comes before its children, and siblings come in
// order.
void Walk(const xml::Node& node, const std::function<void(const xml::Node&)>& visit) {
  for (xml::Node child = node.FirstChildElement(); child; child = child.NextSiblingElement()) {
    visit(child);
    Walk(child, visit);
  }
}

}  // namespace

void ForEachElement(const xml::Document& doc, const std::function<void(const xml::Node&)>& visit) {
  if (doc.HasContent()) Walk(doc.AsNode(), visit);
}

std::int32_t LeadingInteger(std::string_view text) {
  const long value = std::strtol(std::string(text).c_str(), nullptr, 10);
  // These bounds matter where long is wider than 32 bits; there "99999999999" gives INT32_MAX.
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return std::int32_t(value);
}

}  // namespace flnx::masiva
