// Helpers of the document tests: a CFDI document made and released as the exports do it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "document/cfdi_document.h"
#include "document/document_lifecycle.h"

namespace flnx::test {

struct DocumentDeleter {
  void operator()(timbrado::CfdiDocument* doc) const { timbrado::ReleaseCfdiDocument(*doc); }
};
using DocumentPtr = std::unique_ptr<timbrado::CfdiDocument, DocumentDeleter>;

inline DocumentPtr NewDocument(const std::string& version, const std::string& logPath,
                               int brand = 2) {
  return DocumentPtr(static_cast<timbrado::CfdiDocument*>(
      timbrado::CreateCfdiDocument(brand, version, logPath)));
}

// Lines of a text split at "\n" (the memory form of a log).
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

}  // namespace flnx::test
