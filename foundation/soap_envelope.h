// The two request texts of the PAC services (the stamping run uses the first), built by concatenation so that
// every byte is the one the PAC expects: ServiceEnvelopeNs0 (children prefixed "ns0:", blanks between the
// envelope's tags, a blank at the very end) and ServiceEnvelopeDefaultNs (an XML declaration, the
// operation element declaring the service namespace as default, no blanks).
//
// A plain child's value is written as character data ("&", "<", ">" as references); a CDATA
// child's value as it is, a "]]>" inside it ending the section between "]]" and ">" and opening
// a new one, so the PAC reads every value unchanged.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace flnx {

struct SoapChild {
  std::string_view name;
  std::string_view value;
  bool cdata = false;
};

// `blankBeforeChildren`: one blank between the operation's opening tag and its first child.
std::string ServiceEnvelopeNs0(std::string_view ns, std::string_view operation, std::span<const SoapChild> children,
                               bool blankBeforeChildren = true);
inline std::string ServiceEnvelopeNs0(std::string_view ns, std::string_view operation,
                                      std::initializer_list<SoapChild> children, bool blankBeforeChildren = true) {
  return ServiceEnvelopeNs0(ns, operation, std::span<const SoapChild>(children.begin(), children.size()),
                            blankBeforeChildren);
}
// The envelope around an operation element of prefix "ns0", up to and including the operation's
// opening tag, and from its closing tag to the envelope's end (without the final blank).
std::string Ns0EnvelopeOpening(std::string_view ns, std::string_view operation);
std::string Ns0EnvelopeClosing(std::string_view operation);
std::string ServiceEnvelopeDefaultNs(std::string_view ns, std::string_view operation,
                                     std::initializer_list<SoapChild> children);

std::string CDataSection(std::string_view value);
std::string EscapeCharacterData(std::string_view value);

}  // namespace flnx
