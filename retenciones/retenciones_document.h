// The Retenciones 2.0 withholding document behind a withholding handle: the common head followed
// by its element prototypes. It has no cursors: its builders find what they need by name. Unlike
// a CFDI document, its Complemento and Addenda are not in the live tree: the head keeps detached
// copies, and the first complement or the stamp inserts a copy of the Complemento.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "document/builder_kit.h"
#include "document/timbrado_base.h"
#include "retenciones/retenciones_prototypes.h"

namespace flnx::retenciones {

class RetencionesDocument : public timbrado::TimbradoBase {
 public:
  static constexpr std::int32_t kKind = timbrado::kKindRetenciones;

  const xml::Node& Prototype(RetencionesPrototype p) const {
    return Prototypes[static_cast<std::size_t>(p)];
  }

  // Null before creation and for a refused version.
  std::array<xml::Node, kRetencionesPrototypeCount> Prototypes;
};

// The qualified name of the template element a prototype copies.
std::string_view RetencionesPrototypeSource(RetencionesPrototype prototype);

// Every reference of a freshly allocated document set to null, so that a teardown after a
// failed construction releases only what was made.
void ClearRetencionesObject(RetencionesDocument& doc);
// Builds the head (kind 2), checks the version, loads the template, takes the prototypes and
// detaches the optional parts. A version other than "2.0" leaves a refused document (result code
// -1, no DOM). A failure of the XML layer propagates; the caller releases the object.
RetencionesDocument& InitRetencionesDocument(RetencionesDocument& doc, std::int32_t brandCode,
                                             std::string_view version, std::string_view logPath);
// Writes "Free|Workflow", releases the prototypes (last first) and tears the head down; the
// caller frees the memory.
void FreeRetencionesDocument(RetencionesDocument& doc);

}  // namespace flnx::retenciones

namespace flnx::timbrado::kit {
template <> struct PrototypesOf<retenciones::RetencionesPrototype> {
  using Document = retenciones::RetencionesDocument;
};
}  // namespace flnx::timbrado::kit
