// The CFDI 4.0 document object behind a document handle: the common head followed by what the
// builders need to create elements without naming namespaces or fixed attributes themselves.
#pragma once

#include <cstdint>
#include <string_view>

#include "document/timbrado_base.h"

namespace flnx::timbrado {

class CfdiDocument : public TimbradoBase {
 public:
  static constexpr std::int32_t kKind = kKindCfdi;
};

// Returns a document to the cleared state: every reference and tail field null.
void ClearCfdiObject(CfdiDocument& doc);
// Builds the head, checks the version, loads the template and takes the prototypes. A version
// other than "4.0" leaves a refused document (result code -1, no DOM).
CfdiDocument& InitCfdiDocument(CfdiDocument& doc, std::int32_t brandCode, std::string_view version,
                               std::string_view logPath);
// Writes "Free|Workflow", releases the tail and tears the head down; the caller frees the memory.
void FreeCfdiDocument(CfdiDocument& doc);

}  // namespace flnx::timbrado
