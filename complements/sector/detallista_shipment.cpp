// The shipment detail: caller XML placed inside a new detallista:shipmentDetail.
#include <string>

#include "complements/sector/detallista.h"
#include "complements/sector/detallista_rows.h"
#include "platform/xml/document.h"

namespace flnx::complements {
namespace {

using namespace detallista;

// The fragment, read by a parser of its own (no DTD, no entity, no network, no DOCTYPE), is taken
// whole when it is one document, else node by node from inside a container element; its nodes
// are copied into the new element.
void FillFromFragment(TimbradoBase& doc, const Builder& row, Args args) {
  xml::Node detail = Make(doc, row, args);
  xml::Document parser;
  if (parser.LoadXml(args[0])) {
    detail.AppendChild(doc.Dom->ImportNode(parser.DocumentElement(), true));
  } else if (parser.LoadXml("<flnxContainer>" + std::string(args[0]) + "</flnxContainer>")) {
    doc.Log.Log2("AddDetallista10ShipmentDetail.Info", "XML valido con Nodo Raiz Contenedor Unico");
    for (xml::Node node : parser.DocumentElement().Children()) detail.AppendChild(doc.Dom->ImportNode(node, true));
  } else {
    return Refuse(doc,
                  "(AddDetallista10ShipmentDetail) descartado. XML invalido. No fue posible agregar el nodo "
                  "<detallista:shipmentDetail>");
  }
  Place(row.parent(doc), detail, row.before);
}

constexpr Check kShipmentDetailChecks[] = {
    RefuseIfMissing("detallista:detallista",
                    "(AddDetallista10ShipmentDetail) descartado. No se ha llamado al metodo SetDetallista10"),
    RefuseIfChild(kRoot, "detallista:shipmentDetail",
                  "(AddDetallista10ShipmentDetail) descartado. Ya utilizo la funcion AddDetallista10ShipmentDetail. "
                  "Solo 1 nodo <detallista:shipmentDetail> esta permitido")};
constexpr Builder kShipmentDetail{
    .name = "AddDetallista10ShipmentDetail",
    .checks = kShipmentDetailChecks,
    .prototype = kProto<CfdiPrototype::detallista_shipmentDetail>,
    .parent = kRoot,
    .before = Following("detallista:shipmentDetail"),
    .hook = FillFromFragment};

}  // namespace

void AddDetallista10ShipmentDetail(TimbradoBase& doc, std::string_view fragment) {
  Build(doc, kShipmentDetail, {fragment});
}

}  // namespace flnx::complements
