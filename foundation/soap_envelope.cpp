/*
 * Builds the SOAP request texts by appending to one string. Both envelope builders call
 * AppendChild for each child in the order given, and AppendChild picks CDataSection or
 * EscapeCharacterData for each child. Ns0EnvelopeOpening and Ns0EnvelopeClosing are the two halves
 * that ServiceEnvelopeNs0 wraps around its children, so a caller can also write children between
 * them.
 */
#include "foundation/soap_envelope.h"

namespace flnx {
namespace {

constexpr std::string_view kSoapEnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";

// Writes the opening tag, the value and the closing tag, using the name exactly as given; an empty
// value still gives both tags, e.g. "<ns0:Rfc></ns0:Rfc>".
void AppendChild(std::string& out, std::string_view prefix, const SoapChild& child) {
  out += '<';
  out += prefix;
  out += child.name;
  out += '>';
  out += child.cdata ? CDataSection(child.value) : EscapeCharacterData(child.value);
  out += "</";
  out += prefix;
  out += child.name;
  out += '>';
}

}  // namespace

std::string CDataSection(std::string_view value) {
  std::string out = "<![CDATA[";
  std::size_t start = 0;
  // Each match keeps its "]]" in the current section, closes that section and restarts at the ">",
  // so "a]]>b" becomes "<![CDATA[a]]]]><![CDATA[>b]]>".
  for (std::size_t at; (at = value.find("]]>", start)) != std::string_view::npos; start = at + 2) {
    out += value.substr(start, at + 2 - start);
    out += "]]><![CDATA[";
  }
  out += value.substr(start);
  out += "]]>";
  return out;
}

std::string EscapeCharacterData(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    // Quotes are copied unchanged, which XML allows in element content.
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Ns0EnvelopeOpening(std::string_view ns, std::string_view operation) {
  std::string out = "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"";
  out += kSoapEnvelopeNamespace;
  out += "\" xmlns:ns0=\"";
  out += ns;
  out += "\"> <SOAP-ENV:Header/> <SOAP-ENV:Body> <ns0:";
  out += operation;
  out += '>';
  return out;
}

std::string Ns0EnvelopeClosing(std::string_view operation) {
  std::string out = "</ns0:";
  out += operation;
  out += "> </SOAP-ENV:Body> </SOAP-ENV:Envelope>";
  return out;
}

std::string ServiceEnvelopeNs0(std::string_view ns, std::string_view operation, std::span<const SoapChild> children,
                               bool blankBeforeChildren) {
  std::string out = Ns0EnvelopeOpening(ns, operation);
  if (blankBeforeChildren) out += ' ';
  for (const SoapChild& child : children) AppendChild(out, "ns0:", child);
  out += Ns0EnvelopeClosing(operation);
  // This trailing blank is part of the text sent; Ns0EnvelopeClosing on its own leaves it out.
  out += ' ';
  return out;
}

std::string ServiceEnvelopeDefaultNs(std::string_view ns, std::string_view operation,
                                     std::initializer_list<SoapChild> children) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
      "xmlns:soap=\"";
  out += kSoapEnvelopeNamespace;
  out += "\"><soap:Body><";
  out += operation;
  out += " xmlns=\"";
  out += ns;
  out += "\">";
  for (const SoapChild& child : children) AppendChild(out, "", child);
  out += "</";
  out += operation;
  out += "></soap:Body></soap:Envelope>";
  return out;
}

}  // namespace flnx
