#include "document/cfdi_document.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "document/templates.h"
#include "platform/com_error.h"

namespace flnx::timbrado {
namespace {

constexpr std::string_view kSupportedVersion = "4.0";

// The template parsed once per process; each new document starts from a copy of it. Never
// changed after it is built, so documents on any thread may copy it at once.
const xml::Document& ParsedCfdi40Template() {
  static const xml::Document parsed = [] {
    xml::Document d;
    if (!d.LoadXml(BuildCfdi40Template(kSupportedVersion)))
      throw ComError(kE_FAIL, "CFDI 4.0 template: " + d.LastParseError().reason);
    return d;
  }();
  return parsed;
}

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

// Every prototype is taken while the template is whole, so each copies the first element of its
// name in document order, wherever the detaching below puts that element afterwards.
void TakePrototypes(CfdiDocument& doc, const ElementIndex& first) {
  auto find = [&first](std::string_view name) { return Find(first, name); };
  auto copyOf = [&](std::string_view name) {
    xml::Node source = find(name);
    if (!source) throw ComError(kE_POINTER, "template element missing: " + std::string(name));
    return source.Clone(false);
  };

  doc.TfdPrototype = copyOf("tfd:TimbreFiscalDigital");
  for (std::size_t i = 0; i < kCfdiPrototypeCount; ++i) doc.Prototypes[i] = copyOf(kPrototypeSources[i]);
  doc.DocumentImpuestos = copyOf("cfdi:Impuestos");
  doc.Conceptos = find("cfdi:Conceptos");
  doc.LiveComplemento = find("cfdi:Complemento");
  doc.DocumentRetenciones = find("cfdi:Retenciones");
  doc.DocumentTraslados = find("cfdi:Traslados");
  doc.ImpuestosLocales = find("implocal:ImpuestosLocales");
  doc.AddendaElement = find("cfdi:Addenda");
}

void DetachOptionalParts(CfdiDocument& doc, const ElementIndex& first) {
  Detach(Find(first, "cfdi:CfdiRelacionados"));
  Detach(Find(first, "cfdi:InformacionGlobal"));
  Detach(Find(first, "cfdi:ACuentaTerceros"));
  doc.Conceptos.SetText("");
  Detach(doc.AddendaElement);
  Detach(Find(first, "cfdi:Impuestos"));
  for (std::string_view root : kDetachedComplementRoots)
    doc.LiveComplemento.RemoveChild(Find(first, root));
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

std::string_view CfdiPrototypeSource(CfdiPrototype prototype) {
  return kPrototypeSources[static_cast<std::size_t>(prototype)];
}

void ClearCfdiObject(CfdiDocument& doc) {
  ReleaseTail(doc);
  doc.BrandTag.clear();
  doc.StampElement = {};
  doc.Log = Logger();
  doc.SchemaCache.reset();
  doc.KindPrefix.clear();
  doc.NsPrefix.clear();
  doc.RootName.clear();
  doc.Certificate.reset();
  doc.PrivateKey.reset();
  doc.TfdPrototype = {};
  doc.AddendaElement = {};
  doc.LiveComplemento = {};
  doc.ValidatedCopy.reset();
  doc.Dom.reset();
  doc.ErrorCallback = nullptr;
}

CfdiDocument& InitCfdiDocument(CfdiDocument& doc, std::int32_t brandCode, std::string_view version,
                               std::string_view logPath) {
  doc.Construct(brandCode, version, logPath, kKindCfdi);
  doc.Log.Log2("Instance", "Workflow");
  if (!doc.Log.GetLogFilePath().empty())
    doc.Trace("NewWithLog", {version, logPath});
  else
    doc.Trace("New", {version});

  if (version != kSupportedVersion) {
    doc.SetErrorAbort(
        "(FLNXNew) Operacion descartada. Version CFDI no soportada en esta libreria: " +
        std::string(version));
    doc.State.ResultCode = -1;
    doc.State.StatusText = "Version no soportada en esta libreria";
    return doc;
  }

  doc.Dom = std::make_unique<xml::Document>();
  doc.Dom->LoadCopyOf(ParsedCfdi40Template());
  const ElementIndex first = FirstElementByName(doc.Dom->DocumentElement());
  TakePrototypes(doc, first);
  DetachOptionalParts(doc, first);
  doc.Log.Log2("Instance", "Loaded");
  return doc;
}

void FreeCfdiDocument(CfdiDocument& doc) {
  doc.Log.Log2("Free", "Workflow");
  ReleaseTail(doc);
  doc.Free();
}

}  // namespace flnx::timbrado
