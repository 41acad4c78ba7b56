// The Plataformas Tecnologicas complement: its root, and its service details under the one
// Servicios container that the first detail makes.
#include "retenciones/complemento_rows.h"
#include "retenciones/complementos.h"

namespace flnx::retenciones {
namespace {

using namespace timbrado::kit;
using rows::ComplementRoot;
using rows::InOrder;
using P = RetencionesPrototype;

// Nine root attributes from arguments 0 to 8. The root's row has no children, because details come
// from the separate Add function.
constexpr std::string_view kRootNames[] = {
    "Periodicidad",     "NumServ",          "MonTotServSIVA",           "TotalIVATrasladado",
    "TotalIVARetenido", "TotalISRRetenido", "DifIVAEntregadoPrestServ", "MonTotalporUsoPlataforma",
    "MonTotalContribucionGubernamental"};
constexpr auto kRootAttrs = InOrder(kRootNames, 0);
// The root's prototype is ServiciosPlataformasTecnologicas, so a second Set call is refused once
// that element exists.
constexpr Builder kRoot =
    ComplementRoot<"SetComplementoPlataformasTecnologicas10", P::plataformasTecnologicas_ServiciosPlataformasTecnologicas>::Row(
        "/esquemas/retencionpago/1/PlataformasTecnologicas10",
        "/esquemas/retencionpago/1/PlataformasTecnologicas10/ServiciosPlataformasTecnologicas10.xsd", kRootAttrs);

// The container found by name, or made as the last child of the first complement root. The
// detail's checks have made sure there is a root.
xml::Node Servicios(TimbradoBase& doc) {
  // Found when an earlier detail made it, so every detail after the first joins that container
  // instead of making another.
  if (xml::Node found = First<"plataformasTecnologicas:Servicios">(doc)) return found;
  xml::Node root = First<"plataformasTecnologicas:ServiciosPlataformasTecnologicas">(doc);
  // The container is made from its prototype for this document and appended after whatever the
  // root already holds.
  return root.AppendChild(NewElement(Proto<P::plataformasTecnologicas_Servicios>(doc)));
}

// The function's own name, used in each refusal message of the detail.
constexpr QName kDetailName = "AddComplementoServiciosPlataformasTecnologicas10ServiciosDetallesDelServicio";
using DetailRefusals = rows::Refusals<kDetailName>;

// Unlike ComplementRoot's checks, the detail refuses when the complement root is missing rather
// than when its element exists. Details can therefore be added repeatedly, but only after
// SetComplementoPlataformasTecnologicas10.
constexpr Check kDetailChecks[] = {
    RefuseIfMissing(rows::NameOf(P::plataformasTecnologicas_ServiciosPlataformasTecnologicas),
                    rows::Joined<"(", kDetailName,
                                 ") Operacion descartada. Tip: Llamar antes SetComplementoPlataformasTecnologicas10">::kView),
    RefuseIfUnset(timbrado::GetOrCreateComplemento, DetailRefusals::kNoComplemento)};
// Detail attributes take arguments 0 to 5. The children then use 6 to 10, 11 and 12, and 13 to 15:
// sixteen arguments in parameter order.
constexpr std::string_view kDetailNames[] = {"FormaPagoServ", "TipoDeServ", "SubTipServ",
                                             "RFCTerceroAutorizado", "FechaServ", "PrecioServSinIVA"};
constexpr auto kDetailAttrs = InOrder(kDetailNames, 0);
constexpr std::string_view kImpuestosNames[] = {"Base", "Impuesto", "TipoFactor", "TasaCuota", "Importe"};
constexpr auto kImpuestosAttrs = InOrder(kImpuestosNames, 6);
constexpr std::string_view kContribucionNames[] = {"ImpContrib", "EntidadDondePagaLaContribucion"};
constexpr auto kContribucionAttrs = InOrder(kContribucionNames, 11);
// Base and Importe are named again but read arguments 13 and 15, not the tax child's 6 and 10; the
// function's BaseComision and ImporteComision fill them.
constexpr std::string_view kComisionNames[] = {"Base", "Porcentaje", "Importe"};
constexpr auto kComisionAttrs = InOrder(kComisionNames, 13);
// Each child is tested on its own run of arguments, so a call with only ImpContrib set makes
// ContribucionGubernamental alone.
constexpr Child kDetailChildren[] = {
    {.prototype = Proto<P::plataformasTecnologicas_ImpuestosTrasladadosdelServicio>, .attributes = kImpuestosAttrs,
     .when = AnyOf(6, 5)},
    {.prototype = Proto<P::plataformasTecnologicas_ContribucionGubernamental>, .attributes = kContribucionAttrs,
     .when = AnyOf(11, 2)},
    {.prototype = Proto<P::plataformasTecnologicas_ComisionDelServicio>, .attributes = kComisionAttrs,
     .when = AnyOf(13, 3)}};
// Written out instead of through ComplementRoot: it declares no namespace, takes Servicios as its
// parent and has its own checks.
constexpr Builder kDetail{.name = kDetailName.view(),
                          .kind = timbrado::kKindRetenciones,
                          .version = Only("2.0", DetailRefusals::kVersion),
                          .checks = kDetailChecks,
                          .prototype = Proto<P::plataformasTecnologicas_DetallesDelServicio>,
                          .parent = Servicios,
                          .attributes = kDetailAttrs,
                          .children = kDetailChildren};

}  // namespace

void SetComplementoPlataformasTecnologicas10(TimbradoBase& doc, Text Periodicidad, Text NumServ, Text MonTotServSIVA,
                                             Text TotalIVATrasladado, Text TotalIVARetenido, Text TotalISRRetenido,
                                             Text DifIVAEntregadoPrestServ, Text MonTotalporUsoPlataforma,
                                             Text MonTotalContribucionGubernamental) {
  // Arguments 0 to 8, in the order of kRootNames.
  Build(doc, kRoot,
        {Periodicidad, NumServ, MonTotServSIVA, TotalIVATrasladado, TotalIVARetenido, TotalISRRetenido,
         DifIVAEntregadoPrestServ, MonTotalporUsoPlataforma, MonTotalContribucionGubernamental});
}

void AddComplementoServiciosPlataformasTecnologicas10ServiciosDetallesDelServicio(
    TimbradoBase& doc, Text FormaPagoServ, Text TipoDeServ, Text SubTipServ, Text RFCTerceroAutorizado, Text FechaServ,
    Text PrecioServSinIVA, Text Base, Text Impuesto, Text TipoFactor, Text TasaCuota, Text Importe, Text ImpContrib,
    Text EntidadDondePagaLaContribucion, Text BaseComision, Text Porcentaje, Text ImporteComision) {
  // The sixteen arguments in parameter order, indexes 0 to 15.
  Build(doc, kDetail,
        {FormaPagoServ, TipoDeServ, SubTipServ, RFCTerceroAutorizado, FechaServ, PrecioServSinIVA, Base, Impuesto,
         TipoFactor, TasaCuota, Importe, ImpContrib, EntidadDondePagaLaContribucion, BaseComision, Porcentaje,
         ImporteComision});
}

}  // namespace flnx::retenciones
