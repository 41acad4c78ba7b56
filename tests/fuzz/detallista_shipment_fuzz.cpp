// The Detallista shipment detail: caller XML text that the builder parses apart from the document
// and copies into a new detallista:shipmentDetail. Each input goes to a fresh CFDI 4.0 document
// holding a Detallista root, a line item and an allowance: once through the narrow export (the
// text up to the first NUL, read as Windows-1252), once through the builder with the raw bytes.
//
// Checked besides crashes and leaks: a refused fragment is refused with the invalid-XML message
// and leaves the complement as it was; an accepted one lands as one shipmentDetail right before
// the allowance, holding the single root the text parses to (or the nodes it holds inside the
// container, with the Info line), the document still serialises to XML that parses again with
// the same shipmentDetail, and a second call is refused.
#include <cstdint>
#include <string>
#include <string_view>

#include "complements/sector/detallista.h"
#include "document/document_registry.h"
#include "document/timbrado_base.h"
#include "flnx/detallista.h"
#include "flnx/document.h"
#include "foundation/dom_helpers.h"
#include "fuzz_expect.h"
#include "platform/xml/document.h"

namespace {

using namespace flnx;

constexpr std::string_view kInvalid =
    "(AddDetallista10ShipmentDetail) descartado. XML invalido. No fue posible agregar el nodo "
    "<detallista:shipmentDetail>";
constexpr std::string_view kInfo = "|*|AddDetallista10ShipmentDetail.Info|XML valido con Nodo Raiz Contenedor Unico|*|";

xml::Node Detallista(timbrado::TimbradoBase& doc) { return FindElementByName("detallista:detallista", doc.Dom.get()); }

// The shipmentDetail's children, each as its name and namespace.
std::string Outline(xml::Node detail) {
  std::string out;
  for (xml::Node n : detail.Children()) out += n.Name() + "{" + n.NamespaceUri() + "};";
  return out;
}

void Check(FLNX_HANDLE h, const std::string& text, bool throughExport) {
  timbrado::TimbradoBase& doc = *timbrado::FindDocument(h);
  FLNX_SetDetallista10(h, "ORIGINAL", "INVOICE", "PO", "", "ATZ", "R", "7501234567890", "", "", "", "", "", "", "", "",
                       "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "10.00");
  FLNX_AddDetallista10LineItem(h, "", "1", "750", "", "", "PCE", "1", "", "", "", "", "", "", "", "", "", "", "",
                               "10.00");
  FLNX_AddDetallista10AllowanceCharge(h, "ALLOWANCE_GLOBAL", "", "", "", "", "");
  REQUIRE(!doc.State.Aborted);
  const std::string before = Detallista(doc).Xml();
  const std::size_t mark = doc.Log.GetLogText().size();

  if (throughExport)
    FLNX_AddDetallista10ShipmentDetail(h, text.c_str());
  else
    complements::AddDetallista10ShipmentDetail(doc, text);

  const xml::Node detail = FindChildByName(Detallista(doc), "detallista:shipmentDetail");
  if (doc.State.Aborted) {
    REQUIRE(doc.State.AbortText.Text() == kInvalid);
    REQUIRE(!detail);
    REQUIRE(Detallista(doc).Xml() == before);
    return;
  }
  REQUIRE(detail);
  REQUIRE(detail.NextSiblingElement().Name() == "detallista:allowanceCharge");
  const bool container = doc.Log.GetLogText().find(kInfo, mark) != std::string::npos;
  if (!container) {
    REQUIRE(detail.ChildCount() == 1);
    REQUIRE(detail.FirstChild().IsElement());
  }

  xml::Document again;
  REQUIRE(again.LoadXml(FindElementByName(doc.RootName, doc.Dom.get()).Xml()));
  const xml::Node reread = FindElementByName("detallista:shipmentDetail", &again);
  REQUIRE(reread);
  REQUIRE(Outline(reread) == Outline(detail) || container);  // text split or merged by a reparse

  complements::AddDetallista10ShipmentDetail(doc, "<a/>");
  REQUIRE(doc.State.Aborted);
  REQUIRE(doc.State.AbortText.Text().find("Ya utilizo la funcion AddDetallista10ShipmentDetail") != std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);
  for (bool throughExport : {true, false}) {
    FLNX_HANDLE h = FLNX_NewWithLog("4.0", "");
    Check(h, throughExport ? std::string(raw.c_str()) : raw, throughExport);
    FLNX_Free(h);
  }
  return 0;
}
