// Helpers of the builder tests: a fresh CFDI 4.0 document, a withholding-kind head, and short
// views of the tree (names of children and attributes, an element's markup).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "document/cfdi_document.h"
#include "document/document_lifecycle.h"
#include "document/timbrado_base.h"
#include "foundation/dom_helpers.h"

namespace flnx::test {

struct DocumentDeleter {
  void operator()(timbrado::CfdiDocument* doc) const { timbrado::ReleaseCfdiDocument(*doc); }
};
using CfdiPtr = std::unique_ptr<timbrado::CfdiDocument, DocumentDeleter>;

// A memory-only log unless a path is given.
inline CfdiPtr NewCfdi(const std::string& version = "4.0", const std::string& logPath = "") {
  return CfdiPtr(static_cast<timbrado::CfdiDocument*>(
      timbrado::CreateCfdiDocument(2, version, logPath)));
}

// The head of a withholding document, as far as these builders can tell one apart.
struct WithholdingHead {
  WithholdingHead() { head.Construct(2, "2.0", "", timbrado::kKindRetenciones); }
  ~WithholdingHead() { head.Free(); }
  timbrado::TimbradoBase head;
};

inline xml::Node Root(const timbrado::TimbradoBase& doc) {
  return FindElementByName(doc.RootName, doc.Dom.get());
}

inline std::vector<std::string> ChildNames(xml::Node element) {
  std::vector<std::string> names;
  for (xml::Node c = element.FirstChildElement(); c; c = c.NextSiblingElement())
    names.push_back(c.Name());
  return names;
}

inline std::vector<std::string> AttributeNames(xml::Node element) {
  std::vector<std::string> names;
  for (const auto& a : element.Attributes()) names.push_back(a.name);
  return names;
}

inline std::string Markup(const timbrado::TimbradoBase& doc) { return Root(doc).Xml(); }

// The lines of the log written after `mark` characters.
inline std::vector<std::string> LogLinesSince(const timbrado::TimbradoBase& doc, std::size_t mark) {
  std::vector<std::string> lines;
  const std::string text = doc.Log.GetLogText().substr(mark);
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

inline std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

}  // namespace flnx::test
