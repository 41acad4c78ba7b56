#include "retenciones/retenciones_document.h"

#include <memory>
#include <string>

#include "document/templates.h"
#include "foundation/dom_helpers.h"
#include "platform/com_error.h"

namespace flnx::retenciones {
namespace {

using timbrado::kKindRetenciones;

constexpr std::string_view kSupportedVersion = "2.0";

constexpr std::string_view kPrototypeSources[] = {
#define FLNX_RETENCIONES_PROTOTYPE_SOURCE(field, name) name,
    FLNX_RETENCIONES_PROTOTYPES(FLNX_RETENCIONES_PROTOTYPE_SOURCE)
#undef FLNX_RETENCIONES_PROTOTYPE_SOURCE
};

// What a new document does not hold, in the order it leaves the template: the optional body
// elements, and the Complemento (with the stamp placeholder and every complement sample) and
// the Addenda, which the head keeps as detached copies.
constexpr std::string_view kDetached[] = {
    "retenciones:CfdiRetenRelacionados", "retenciones:Nacional", "retenciones:Extranjero",
    "retenciones:ImpRetenidos",          "retenciones:Complemento", "retenciones:Addenda"};

xml::Node Required(const xml::Document& dom, std::string_view name) {
  xml::Node found = FindElementByName(name, &dom);
  if (!found) throw ComError(kE_POINTER, "template element missing: " + std::string(name));
  return found;
}

// The template as parsed, and the trunk a new document copies, built once per process and never
// changed afterwards, so documents on any thread read them at once.
struct SharedTemplate {
  xml::Document whole;
  xml::Document trunk;
};

const SharedTemplate& TheTemplate() {
  static const SharedTemplate* shared = [] {
    auto t = std::make_unique<SharedTemplate>();
    if (!t->whole.LoadXml(timbrado::BuildRetenciones20Template(kSupportedVersion)))
      throw ComError(kE_FAIL, "Retenciones 2.0 template: " + t->whole.LastParseError().reason);
    for (std::string_view name : kPrototypeSources) Required(t->whole, name);
    t->trunk.LoadCopyOf(t->whole);
    for (std::string_view name : kDetached) {
      xml::Node part = Required(t->trunk, name);
      part.Parent().RemoveChild(part);
    }
    return t.release();  // outlives every document, also those freed by static destructors
  }();
  return *shared;
}

xml::Node ShallowCopy(xml::Document& into, std::string_view name) {
  return into.ImportNode(Required(TheTemplate().whole, name), false);
}

void ReleasePrototypes(RetencionesDocument& doc) {
  for (auto p = doc.Prototypes.rbegin(); p != doc.Prototypes.rend(); ++p) *p = {};
}

}  // namespace

std::string_view RetencionesPrototypeSource(RetencionesPrototype prototype) {
  return kPrototypeSources[static_cast<std::size_t>(prototype)];
}

void ClearRetencionesObject(RetencionesDocument& doc) {
  doc.Prototypes.fill({});
  doc.ClearHead();
}

RetencionesDocument& InitRetencionesDocument(RetencionesDocument& doc, std::int32_t brandCode,
                                             std::string_view version, std::string_view logPath) {
  doc.Prototypes.fill({});
  if (!doc.Open(brandCode, version, logPath, kKindRetenciones, kSupportedVersion,
                "(FLNXRETNew) Operacion descartada. Version de Retenciones no soportada en esta libreria: "))
    return doc;

  const SharedTemplate& shared = TheTemplate();
  doc.Dom = std::make_unique<xml::Document>();
  xml::Document& dom = *doc.Dom;
  dom.LoadCopyOf(shared.trunk);
  for (std::size_t i = 0; i < kRetencionesPrototypeCount; ++i)
    doc.Prototypes[i] = ShallowCopy(dom, kPrototypeSources[i]);
  doc.TfdPrototype = ShallowCopy(dom, "tfd:TimbreFiscalDigital");
  doc.LiveComplemento = ShallowCopy(dom, "retenciones:Complemento");
  doc.AddendaElement = ShallowCopy(dom, "retenciones:Addenda");
  return doc;
}

void FreeRetencionesDocument(RetencionesDocument& doc) {
  doc.Log.Log2("Free", "Workflow");
  ReleasePrototypes(doc);
  doc.Free();
}

}  // namespace flnx::retenciones
