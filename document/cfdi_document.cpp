#include "document/cfdi_document.h"

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/templates.h"
#include "foundation/dom_helpers.h"
#include "platform/com_error.h"

namespace flnx::timbrado {
namespace {

constexpr std::string_view kSupportedVersion = "4.0";

constexpr std::string_view kPrototypeSources[] = {
#define FLNX_PROTOTYPE_SOURCE(field, name) name,
    FLNX_CFDI_PROTOTYPES(FLNX_PROTOTYPE_SOURCE)
#undef FLNX_PROTOTYPE_SOURCE
};

// The complement samples a new document does not hold, in the order they leave the template.
constexpr std::string_view kDetachedComplementRoots[] = {
    "implocal:ImpuestosLocales",
    "donat:Donatarias",
    "nomina12:Nomina",
    "ecc12:EstadoDeCuentaCombustible",
    "tpe:TuristaPasajeroExtranjero",
    "divisas:Divisas",
    "registrofiscal:CFDIRegistroFiscal",
    "obrasarte:obrasarteantiguedades",
    "leyendasFisc:LeyendasFiscales",
    "pfic:PFintegranteCoordinado",
    "pagoenespecie:PagoEnEspecie",
    "valesdedespensa:ValesDeDespensa",
    "aerolineas:Aerolineas",
    "vehiculousado:VehiculoUsado",
    "servicioparcial:parcialesconstruccion",
    "destruccion:certificadodedestruccion",
    "consumodecombustibles11:ConsumoDeCombustibles",
    "notariospublicos:NotariosPublicos",
    "cce20:ComercioExterior",
    "pago20:Pagos",
    "decreto:renovacionysustitucionvehiculos",
    "ine:INE",
    "cartaporte30:CartaPorte",
    "cartaporte31:CartaPorte",
    "detallista:detallista",
    "gceh:GastosHidrocarburos",
    "ieeh:IngresosHidrocarburos",
};

void Detach(xml::Node node) {
  if (node && node.Parent()) node.Parent().RemoveChild(node);
}

// The first element of each qualified name in document order, as FindElementByName answers, for
// the whole template in one walk: a search per prototype would cost more than the rest of the
// creation together.
using ElementIndex = std::unordered_map<std::string, xml::Node>;

ElementIndex FirstElementByName(xml::Node top) {
  ElementIndex first;
  std::vector<xml::Node> pending{top};
  while (!pending.empty()) {
    xml::Node n = pending.back();
    pending.pop_back();
    first.try_emplace(n.Name(), n);
    std::vector<xml::Node> children;
    for (xml::Node c = n.FirstChildElement(); c; c = c.NextSiblingElement()) children.push_back(c);
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return first;
}

xml::Node Find(const ElementIndex& first, std::string_view name) {
  const auto it = first.find(std::string(name));
  return it == first.end() ? xml::Node() : it->second;
}

// What every new document starts from, built once per process and never changed afterwards, so
// documents on any thread read it at once. Only what a document may change is copied into it:
// the template's trunk with its optional parts taken off, and the few detached template pieces
// the builders copy from. A prototype is copied on its first use; most documents use a handful.
struct SharedTemplate {
  // The template as parsed: each prototype copies the first element of its name in document
  // order while the template is whole.
  xml::Document whole;
  std::array<xml::Node, kCfdiPrototypeCount> prototypeSources;
  xml::Node tfd;
  xml::Node impuestos;
  // A copy of it as a new document holds it, and the pieces detached from it.
  xml::Document trunk;
  xml::Node addenda;
  xml::Node retenciones;
  xml::Node traslados;
  xml::Node impuestosLocales;
};

xml::Node Required(const ElementIndex& first, std::string_view name) {
  xml::Node source = Find(first, name);
  if (!source) throw ComError(kE_POINTER, "template element missing: " + std::string(name));
  return source;
}

void DetachOptionalParts(SharedTemplate& t, const ElementIndex& first) {
  Detach(Find(first, "cfdi:CfdiRelacionados"));
  Detach(Find(first, "cfdi:InformacionGlobal"));
  Detach(Find(first, "cfdi:ACuentaTerceros"));
  Find(first, "cfdi:Conceptos").SetText("");
  Detach(t.addenda);
  Detach(Find(first, "cfdi:Impuestos"));
  xml::Node complemento = Find(first, "cfdi:Complemento");
  for (std::string_view root : kDetachedComplementRoots) complemento.RemoveChild(Find(first, root));
}

const SharedTemplate& TheTemplate() {
  static const SharedTemplate* shared = [] {
    auto t = std::make_unique<SharedTemplate>();
    if (!t->whole.LoadXml(BuildCfdi40Template(kSupportedVersion)))
      throw ComError(kE_FAIL, "CFDI 4.0 template: " + t->whole.LastParseError().reason);
    const ElementIndex whole = FirstElementByName(t->whole.DocumentElement());
    for (std::size_t i = 0; i < kCfdiPrototypeCount; ++i)
      t->prototypeSources[i] = Required(whole, kPrototypeSources[i]);
    t->tfd = Required(whole, "tfd:TimbreFiscalDigital");
    t->impuestos = Required(whole, "cfdi:Impuestos");

    t->trunk.LoadCopyOf(t->whole);
    const ElementIndex first = FirstElementByName(t->trunk.DocumentElement());
    t->retenciones = Find(first, "cfdi:Retenciones");
    t->traslados = Find(first, "cfdi:Traslados");
    t->impuestosLocales = Find(first, "implocal:ImpuestosLocales");
    t->addenda = Find(first, "cfdi:Addenda");
    DetachOptionalParts(*t, first);
    return t.release();  // outlives every document, also those freed by static destructors
  }();
  return *shared;
}

xml::Node ImportOrNull(xml::Document& into, xml::Node source, bool deep) {
  return source ? into.ImportNode(source, deep) : xml::Node();
}

void ReleaseTail(CfdiDocument& doc) {
#define FLNX_CURSOR_RELEASE(name) doc.name = {};
  FLNX_CFDI_CURSORS(FLNX_CURSOR_RELEASE)
#undef FLNX_CURSOR_RELEASE
  doc.ImpuestosLocales = {};
  doc.DocumentImpuestos = {};
  doc.DocumentTraslados = {};
  doc.DocumentRetenciones = {};
  doc.Conceptos = {};
  doc.Prototypes.fill({});
}

}  // namespace

const xml::Node& CfdiDocument::Prototype(CfdiPrototype p) {
  xml::Node& prototype = Prototypes[static_cast<std::size_t>(p)];
  if (!prototype && Dom)
    prototype = Dom->ImportNode(TheTemplate().prototypeSources[static_cast<std::size_t>(p)], false);
  return prototype;
}

std::string_view CfdiPrototypeSource(CfdiPrototype prototype) {
  return kPrototypeSources[static_cast<std::size_t>(prototype)];
}

void ClearCfdiObject(CfdiDocument& doc) {
  ReleaseTail(doc);
  doc.ClearHead();
}

CfdiDocument& InitCfdiDocument(CfdiDocument& doc, std::int32_t brandCode, std::string_view version,
                               std::string_view logPath) {
  if (!doc.Open(brandCode, version, logPath, kKindCfdi, kSupportedVersion,
                "(FLNXNew) Operacion descartada. Version CFDI no soportada en esta libreria: "))
    return doc;

  const SharedTemplate& shared = TheTemplate();
  doc.Dom = std::make_unique<xml::Document>();
  xml::Document& dom = *doc.Dom;
  dom.LoadCopyOf(shared.trunk);
  doc.TfdPrototype = dom.ImportNode(shared.tfd, false);
  doc.DocumentImpuestos = dom.ImportNode(shared.impuestos, false);
  doc.Conceptos = FindElementByName("cfdi:Conceptos", &dom);
  doc.LiveComplemento = FindElementByName("cfdi:Complemento", &dom);
  doc.DocumentRetenciones = ImportOrNull(dom, shared.retenciones, true);
  doc.DocumentTraslados = ImportOrNull(dom, shared.traslados, true);
  doc.ImpuestosLocales = ImportOrNull(dom, shared.impuestosLocales, true);
  doc.AddendaElement = ImportOrNull(dom, shared.addenda, true);
  doc.Log.Log2("Instance", "Loaded");
  return doc;
}

void FreeCfdiDocument(CfdiDocument& doc) {
  doc.Log.Log2("Free", "Workflow");
  ReleaseTail(doc);
  doc.Free();
}

}  // namespace flnx::timbrado
