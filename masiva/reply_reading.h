// Reading replies of the bulk-download service beyond the shared DOM look-ups: every element in
// document order, and the leading number of a status attribute.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/xml/document.h"

namespace flnx::masiva {

// Calls `visit` for every element of the document in document order, the document element first.
void ForEachElement(const xml::Document& doc, const std::function<void(const xml::Node&)>& visit);

// The decimal integer at the start of the text as strtol reads it (leading white space and a sign
// accepted, anything after the digits ignored, no digits give 0), held to 32 bits.
std::int32_t LeadingInteger(std::string_view text);

}  // namespace flnx::masiva
