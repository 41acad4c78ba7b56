// Values written into the signed messages exactly as Canonical XML writes them, so that the text
// that is digested, the text that is sent and the peer's canonical form of what it received are the
// same bytes: an RFC with "&" stays well-formed and its signature still verifies.
#pragma once

#include <string>
#include <string_view>

namespace flnx::masiva {

// Character content: "&", "<", ">" and CR as "&amp;", "&lt;", "&gt;", "&#xD;".
std::string CanonicalText(std::string_view value);
// Attribute value: "&", "<", '"', TAB, LF, CR as "&amp;", "&lt;", "&quot;", "&#x9;", "&#xA;", "&#xD;".
std::string CanonicalAttribute(std::string_view value);
// ' name="value"' with the value escaped as above.
std::string AttributeText(std::string_view name, std::string_view value);

}  // namespace flnx::masiva
