// Detallista builders: the refusal table ("descartado" messages, abort, tree untouched), the
// Customs warning, the groups of the root, element text kept as given, the schema order of the
// root's and a line item's children whatever the call order, and the line items' placement rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "cce_detallista_test_util.h"
#include "complements/sector/detallista.h"
#include "document/complete_xml.h"
#include "flnx/detallista.h"
#include "flnx/retenciones.h"

namespace flnx::test {
namespace {

using namespace complements;
using Names = std::vector<std::string>;
using timbrado::TimbradoBase;
using V = std::string_view;

// SetDetallista10 with its 31 values, the unnamed ones empty.
void Root(TimbradoBase& d, std::array<V, 31> v) {
  SetDetallista10(d, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13], v[14],
                  v[15], v[16], v[17], v[18], v[19], v[20], v[21], v[22], v[23], v[24], v[25], v[26], v[27], v[28],
                  v[29], v[30]);
}
void Root(TimbradoBase& d) { Root(d, {"ORIGINAL", "INVOICE", "PO", "", "ATZ", "R", "7501234567890"}); }
void RootWithTotal(TimbradoBase& d) {
  std::array<V, 31> v{"ORIGINAL", "INVOICE", "PO", "", "ATZ", "R", "7501234567890"};
  v[30] = "10.00";
  Root(d, v);
}
void LineItem(TimbradoBase& d, std::array<V, 19> v) {
  AddDetallista10LineItem(d, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13],
                          v[14], v[15], v[16], v[17], v[18]);
}
void LineItem(TimbradoBase& d) { LineItem(d, {"", "1", "750", "", "", "PCE", "1"}); }
void SpecialInstruction(TimbradoBase& d, std::array<V, 16> v = {}) {
  AddDetallista10SpecialInstruction(d, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12],
                                    v[13], v[14], v[15]);
}
void DeliveryNote(TimbradoBase& d, std::array<V, 21> v = {}) {
  AddDetallista10DeliveryNote(d, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12],
                              v[13], v[14], v[15], v[16], v[17], v[18], v[19], v[20]);
}
void OrderReference(TimbradoBase& d) { AddDetallista10OrderIdentificationReferenceIdentification(d, "PO-2"); }
void AdditionalReference(TimbradoBase& d) { AddDetallista10AdditionalInformationReferenceIdentification(d, "IV", "X"); }
void Customs(TimbradoBase& d) { AddDetallista10Customs(d, "7504444444444"); }
void Currency(TimbradoBase& d) { AddDetallista10Currency(d, "MXN", "BILLING_CURRENCY", "", "", ""); }
void Shipment(TimbradoBase& d) { AddDetallista10ShipmentDetail(d, ""); }
void AllowanceCharge(TimbradoBase& d) { AddDetallista10AllowanceCharge(d, "ALLOWANCE_GLOBAL", "", "", "", "", ""); }
void TotalAllowanceCharge(TimbradoBase& d) { AddDetallista10TotalAllowanceCharge(d, "CHARGE", "", ""); }
void Alternate(TimbradoBase& d) { AddDetallista10LineItemAlternateTradeItemIdentification(d, "BUYER_ASSIGNED", "A"); }
void AditionalQuantity(TimbradoBase& d) { AddDetallista10LineItemAditionalQuantity(d, "FREE_GOODS", "1"); }
void ItemCustoms(TimbradoBase& d) { AddDetallista10LineItemCustoms(d, "", "TN", "P", "2024-01-01", "N"); }
void Lot(TimbradoBase& d) { AddDetallista10LineItemExtendedAttributes(d, "", "L"); }
void ItemAllowance(TimbradoBase& d) { AddDetallista10LineItemAllowanceCharge(d, "CHARGE_GLOBAL", "", "", "", "1", ""); }
void ItemTax(TimbradoBase& d) { AddDetallista10LineItemTradeItemTaxInformation(d, "VAT", "", "", "", ""); }
void NoLineItemYet(TimbradoBase& d) { Root(d); }
void Replaced(TimbradoBase& d) {
  Root(d);
  LineItem(d);
  timbrado::SetCompleteXML(d, Markup(d));
}

xml::Node Detallista(const TimbradoBase& d) { return Element(d, "detallista:detallista"); }

// An element's markup names the namespaces it uses, as if it stood alone: without them here.
std::string WithoutDeclarations(std::string markup) {
  const std::string declaration = " xmlns:detallista=\"http://www.sat.gob.mx/detallista\"";
  for (std::size_t at; (at = markup.find(declaration)) != std::string::npos;) markup.erase(at, declaration.size());
  return markup;
}

TEST(DetallistaRefusals, EachAbortsWithItsMessageAndLeavesTheTreeAsItWas) {
  using Step = std::function<void(TimbradoBase&)>;
  struct Case {
    Step before;
    Step call;
    std::string message;
  };
  const auto noRoot = [](const std::string& op) {
    return "(" + op + ") descartado. No se ha llamado al metodo SetDetallista10";
  };
  const auto noLineItem = [](const std::string& op) {
    return "(" + op + ") descartado. No se ha llamado al metodo AddDetallista10LineItem";
  };
  const Step nothing = [](TimbradoBase&) {};
  const Step root = [](TimbradoBase& d) { Root(d); };
  const std::string invalid =
      "(AddDetallista10ShipmentDetail) descartado. XML invalido. No fue posible agregar el nodo <detallista:shipmentDetail>";
  const Case cases[] = {
      {root, root, "(SetDetallista10) descartado; nodo <detallista:detallista> creado previamente"},
      {nothing, [](TimbradoBase& d) { SpecialInstruction(d); }, noRoot("AddDetallista10SpecialInstruction")},
      {nothing, OrderReference, noRoot("AddDetallista10OrderIdentificationReferenceIdentification")},
      {nothing, AdditionalReference, noRoot("AddDetallista10AdditionalInformationReferenceIdentification")},
      {nothing, [](TimbradoBase& d) { DeliveryNote(d); }, noRoot("AddDetallista10DeliveryNote")},
      {nothing, Customs, noRoot("AddDetallista10Customs")},
      {nothing, Currency, noRoot("AddDetallista10Currency")},
      {nothing, Shipment, noRoot("AddDetallista10ShipmentDetail")},
      {nothing, AllowanceCharge, noRoot("AddDetallista10AllowanceCharge")},
      {nothing, TotalAllowanceCharge, noRoot("AddDetallista10TotalAllowanceCharge")},
      {nothing, [](TimbradoBase& d) { LineItem(d); }, noRoot("AddDetallista10LineItem")},
      {nothing, Alternate, noRoot("AddDetallista10LineItemAlternateTradeItemIdentification")},
      {nothing, AditionalQuantity, noRoot("AddDetallista10LineItemAditionalQuantity")},
      {nothing, ItemCustoms, noRoot("AddDetallista10LineItemCustoms")},
      {nothing, Lot, noRoot("AddDetallista10LineItemExtendedAttributes")},
      {nothing, ItemAllowance, noRoot("AddDetallista10LineItemAllowanceCharge")},
      {nothing, ItemTax, noRoot("AddDetallista10LineItemTradeItemTaxInformation")},
      {NoLineItemYet, Alternate, noLineItem("AddDetallista10LineItemAlternateTradeItemIdentification")},
      {NoLineItemYet, AditionalQuantity, noLineItem("AddDetallista10LineItemAditionalQuantity")},
      {NoLineItemYet, ItemCustoms, noLineItem("AddDetallista10LineItemCustoms")},
      {NoLineItemYet, Lot, noLineItem("AddDetallista10LineItemExtendedAttributes")},
      {NoLineItemYet, ItemAllowance, noLineItem("AddDetallista10LineItemAllowanceCharge")},
      {NoLineItemYet, ItemTax, noLineItem("AddDetallista10LineItemTradeItemTaxInformation")},
      // A whole-document replacement keeps the line items but clears the cursor.
      {Replaced, ItemTax, noLineItem("AddDetallista10LineItemTradeItemTaxInformation")},
      {[](TimbradoBase& d) { Root(d), DeliveryNote(d); }, [](TimbradoBase& d) { DeliveryNote(d); },
       "(AddDetallista10DeliveryNote) descartado. Ya utilizo la funcion AddDetallista10DeliveryNote. Solo 1 nodo "
       "<detallista:DeliveryNote> esta permitido"},
      {[](TimbradoBase& d) { Root(d), Shipment(d); }, Shipment,
       "(AddDetallista10ShipmentDetail) descartado. Ya utilizo la funcion AddDetallista10ShipmentDetail. Solo 1 nodo "
       "<detallista:shipmentDetail> esta permitido"},
      {root, [](TimbradoBase& d) { AddDetallista10ShipmentDetail(d, "<a><b></a>"); }, invalid},
      {root, [](TimbradoBase& d) { AddDetallista10ShipmentDetail(d, "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"); },
       invalid},
      {root, [](TimbradoBase& d) { AddDetallista10ShipmentDetail(d, "<detallista:x>1</detallista:x>"); }, invalid},
  };
  for (const Case& c : cases) {
    auto doc = NewCfdi();
    c.before(*doc);
    ExpectRefused(*doc, c.call, c.message);
  }
}

TEST(DetallistaRefusals, AWithholdingDocumentIsRefusedAsAMethodOfCfdiAndForItsMissingRoot) {
  FLNX_HANDLE h = FLNXRET_NewWithLog("2.0", "");
  FLNX_SetDetallista10(h, "ORIGINAL", "INVOICE", "PO", "", "ATZ", "R", "750", "", "", "", "", "", "", "", "", "", "",
                       "", "", "", "", "", "", "", "", "", "", "", "", "", "");
  EXPECT_EQ(Head(h).State.AbortText.Text(),
            "(SetDetallista10) Operacion descartada. Metodo valido unicamente para version cfdi40");
  FLNXRET_Free(h);
  h = FLNXRET_NewWithLog("2.0", "");
  FLNX_Detallista10AddCustoms(h, "750");
  EXPECT_EQ(Head(h).State.AbortText.Text(), "(AddDetallista10Customs) descartado. No se ha llamado al metodo SetDetallista10");
  EXPECT_NE(Head(h).Log.GetLogText().find("|>|FLNXRET_AddDetallista10Customs|750|<|"), std::string::npos);
  FLNXRET_Free(h);
}

TEST(DetallistaShipmentDetail, FragmentFormsAreCopiedInAndPlaced) {
  struct Case {
    std::string fragment;
    bool container;        // parsed only inside the container: the Info line is written
    std::string content;   // the shipmentDetail's content afterwards
  };
  const Case cases[] = {
      {"", true, ""},
      {"<a x=\"1\"><b>t</b></a>", false, "<a x=\"1\"><b>t</b></a>"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- c --><a/>", false, "<a/>"},
      {"<a/> <b>2</b>", true, "<a/><b>2</b>"},
      {"texto & m\xC3\xA1s", false, ""},  // a bare "&" is not XML
      {"texto &amp; m\xC3\xA1s", true, "texto &amp; m\xC3\xA1s"},
      {"<?pi d?>uno<!--c--><x:a xmlns:x=\"urn:x\"/>", true, "<?pi d?>uno<!--c--><x:a xmlns:x=\"urn:x\"/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fragment);
    auto doc = NewCfdi();
    Root(*doc);
    LineItem(*doc);
    AllowanceCharge(*doc);
    const std::size_t mark = doc->Log.GetLogText().size();
    AddDetallista10ShipmentDetail(*doc, c.fragment);
    const Names lines = LogLinesSince(*doc, mark);
    if (c.content.empty() && !c.container) {
      EXPECT_TRUE(doc->State.Aborted);
      continue;
    }
    ASSERT_FALSE(doc->State.Aborted) << doc->State.AbortText.Text();
    EXPECT_EQ(lines.size(), c.container ? 2u : 1u);
    if (c.container)
      EXPECT_EQ(lines[1], "|*|AddDetallista10ShipmentDetail.Info|XML valido con Nodo Raiz Contenedor Unico|*|");
    const xml::Node detail = FindChildByName(Detallista(*doc), "detallista:shipmentDetail");
    ASSERT_TRUE(detail);
    std::string content;
    for (xml::Node n : detail.Children()) content += n.Xml();
    EXPECT_EQ(content, c.content);
    EXPECT_EQ(detail.NextSiblingElement().Name(), "detallista:allowanceCharge");
  }
  // With only TotalAllowanceCharge after it, it goes before that one.
  auto doc = NewCfdi();
  Root(*doc);
  TotalAllowanceCharge(*doc);
  Shipment(*doc);
  EXPECT_EQ(ChildNames(Detallista(*doc)).back(), "detallista:TotalAllowanceCharge");
  EXPECT_EQ(FindChildByName(Detallista(*doc), "detallista:shipmentDetail").NextSiblingElement().Name(),
            "detallista:TotalAllowanceCharge");
}

TEST(DetallistaRefusals, AMissingParentInALoadedDocumentIsRefusedNotThrown) {
  // A whole comprobante from outside may hold a Detallista root without the parents of the
  // reference builders.
  auto doc = NewCfdi();
  Root(*doc);
  std::string markup = Markup(*doc);
  const std::size_t from = markup.find("<detallista:orderIdentification>");
  const std::size_t to = markup.find("<detallista:buyer>");
  markup.erase(from, to - from);
  timbrado::SetCompleteXML(*doc, markup);
  ASSERT_FALSE(doc->State.Aborted) << doc->State.AbortText.Text();
  for (auto call : {OrderReference, AdditionalReference}) {
    auto copy = NewCfdi();
    timbrado::SetCompleteXML(*copy, markup);
    EXPECT_NO_THROW(call(*copy));
    EXPECT_TRUE(copy->State.Aborted);
    EXPECT_NE(copy->State.AbortText.Text().find(") Operacion descartada. Error interno: "), std::string::npos)
        << copy->State.AbortText.Text();
  }
}

TEST(DetallistaCustoms, AnEmptyGlnOnlyWarnsAndBlanksAreAGln) {
  auto doc = NewCfdi();
  Root(*doc);
  const std::string before = Markup(*doc);
  const std::size_t mark = doc->Log.GetLogText().size();
  AddDetallista10Customs(*doc, "");
  EXPECT_EQ(LogLinesSince(*doc, mark),
            (Names{"|>|FLNX_AddDetallista10Customs||<|", "|*|Warning|AddDetallista10Customs descartado. gln sin datos|*|"}));
  EXPECT_FALSE(doc->State.Aborted);
  EXPECT_EQ(Markup(*doc), before);
  Currency(*doc);
  AddDetallista10Customs(*doc, "  ");
  EXPECT_FALSE(doc->State.Aborted);
  EXPECT_EQ(FindChildByName(Detallista(*doc), "detallista:Customs").Text(), "  ");
  // A Customs added after a currency goes before it.
  EXPECT_EQ(ChildNames(Detallista(*doc)).at(4), "detallista:Customs");
}

TEST(DetallistaCustoms, EveryEntryTracesTheOperationAndANullValueIsEmpty) {
  FLNX_HANDLE h = FLNX_NewWithLog("4.0", "");
  FLNX_SetDetallista10(h, "ORIGINAL", "INVOICE", "PO", "", "ATZ", "R", "750", "", "", "", "", "", "", "", "", "", "",
                       "", "", "", "", "", "", "", "", "", "", "", "", "", "");
  const std::size_t mark = Head(h).Log.GetLogText().size();
  FLNX_AddDetallista10Customs(h, nullptr);
  Folionix_Detallista10AddCustoms_sc(h, "1");
  FLNX_Detallista10AddCustomsW(h, nullptr);
  Folionix_AddDetallista10CustomsW(h, u"\u00d1");
  EXPECT_EQ(LogLinesSince(Head(h), mark),
            (Names{"|>|FLNX_AddDetallista10Customs||<|", "|*|Warning|AddDetallista10Customs descartado. gln sin datos|*|",
                   "|>|FLNX_AddDetallista10Customs|1|<|", "|>|FLNX_AddDetallista10Customs||<|",
                   "|*|Warning|AddDetallista10Customs descartado. gln sin datos|*|",
                   "|>|FLNX_AddDetallista10Customs|\xC3\x91|<|"}));
  EXPECT_FALSE(Head(h).State.Aborted);
  std::string glns;
  for (xml::Node n = Detallista(Head(h)).FirstChildElement(); n; n = n.NextSiblingElement())
    if (n.Name() == "detallista:Customs") glns += n.Text() + ";";
  EXPECT_EQ(glns, "1;\xC3\x91;");
  FLNX_Free(h);
}

TEST(DetallistaRoot, GroupsAttributesAndTheNamespace) {
  struct Case {
    std::array<V, 31> values;
    std::string markup;  // the root's children, as markup
  };
  const std::string head =
      "<detallista:requestForPaymentIdentification><detallista:entityType>E</detallista:entityType>"
      "</detallista:requestForPaymentIdentification><detallista:orderIdentification><detallista:referenceIdentification"
      " type=\"ON\">O</detallista:referenceIdentification></detallista:orderIdentification>"
      "<detallista:AdditionalInformation><detallista:referenceIdentification/></detallista:AdditionalInformation>"
      "<detallista:buyer><detallista:gln/></detallista:buyer>";
  std::array<V, 31> seller{"", "E", "O"};
  seller[10] = "alt";
  std::array<V, 31> shipTo{"", "E", "O"};
  shipTo[14] = "City";
  std::array<V, 31> creator{"", "E", "O"};
  creator[17] = "IA";
  std::array<V, 31> payment{"", "E", "O"};
  payment[26] = "DAYS";
  std::array<V, 31> discount{"", "E", "O"};
  discount[29] = "2";
  const Case cases[] = {
      {{"", "E", "O"}, head},
      {seller, head + "<detallista:seller><detallista:gln/><detallista:alternatePartyIdentification>alt"
                      "</detallista:alternatePartyIdentification></detallista:seller>"},
      {shipTo, head + "<detallista:shipTo><detallista:nameAndAddress><detallista:city>City</detallista:city>"
                      "</detallista:nameAndAddress></detallista:shipTo>"},
      {creator, head + "<detallista:InvoiceCreator><detallista:alternatePartyIdentification type=\"IA\"/>"
                       "</detallista:InvoiceCreator>"},
      {payment, head + "<detallista:paymentTerms><detallista:netPayment><detallista:paymentTimePeriod>"
                       "<detallista:timePeriodDue timePeriod=\"DAYS\"><detallista:value/></detallista:timePeriodDue>"
                       "</detallista:paymentTimePeriod></detallista:netPayment></detallista:paymentTerms>"},
      {discount, head + "<detallista:paymentTerms><detallista:discountPayment><detallista:percentage>2"
                        "</detallista:percentage></detallista:discountPayment></detallista:paymentTerms>"},
  };
  for (const Case& c : cases) {
    auto doc = NewCfdi();
    Root(*doc, c.values);
    std::string children;
    for (xml::Node n = Detallista(*doc).FirstChildElement(); n; n = n.NextSiblingElement()) children += n.Xml();
    EXPECT_EQ(WithoutDeclarations(children), c.markup);
  }

  auto doc = NewCfdi();
  const std::size_t mark = doc->Log.GetLogText().size();
  Root(*doc);
  xml::Node root = Detallista(*doc);
  EXPECT_EQ(root.Parent(), doc->LiveComplemento);
  EXPECT_EQ(AttributeNames(root), (Names{"type", "contentVersion", "documentStructureVersion", "documentStatus"}));
  EXPECT_EQ(LogLinesSince(*doc, mark).at(1),
            "|>|FLNX_AddNameSpace|xmlns:detallista|http://www.sat.gob.mx/detallista|"
            "http://www.sat.gob.mx/sitio_internet/cfd/detallista/detallista.xsd|<|");
  EXPECT_EQ(GetAttributeValue(test::Root(*doc), "xmlns:detallista"), "http://www.sat.gob.mx/detallista");

  // After a whole-document replacement the root goes to the new comprobante's Complemento.
  auto replaced = NewCfdi();
  timbrado::SetCompleteXML(*replaced, Markup(*replaced));
  Root(*replaced);
  ASSERT_FALSE(replaced->State.Aborted) << replaced->State.AbortText.Text();
  EXPECT_EQ(Detallista(*replaced).Parent(), Element(*replaced, "cfdi:Complemento"));
}

TEST(DetallistaText, IsKeptAsGivenAndEscapedOnceWhileAttributesAreTrimmed) {
  FLNX_HANDLE h = FLNX_NewWithLog("4.0", "");
  FLNX_SetDetallista10(h, " ORIGINAL ", "  INVOICE ", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                       "", "", "", "", "", "", "", "", "", "", "", "", "", "");
  FLNX_AddDetallista10Customs(h, " \xD1 & x ");
  const timbrado::TimbradoBase& doc = Head(h);
  xml::Node root = Detallista(doc);
  EXPECT_EQ(GetAttributeValue(root, "documentStatus"), "ORIGINAL");
  EXPECT_EQ(Element(doc, "detallista:entityType").Text(), "  INVOICE ");
  EXPECT_EQ(Element(doc, "detallista:referenceIdentification").Text(), "");  // empty, yet present
  xml::Node customs = FindChildByName(root, "detallista:Customs");
  EXPECT_EQ(customs.Text(), " \xC3\x91 & x ");
  const std::string markup = Markup(doc);
  EXPECT_NE(markup.find("<detallista:gln> \xC3\x91 &amp; x </detallista:gln>"), std::string::npos) << markup;
  EXPECT_EQ(markup.find("&amp;amp;"), std::string::npos);
  FLNX_Free(h);
}

TEST(DetallistaHeader, ElementsAsTheirRowsSay) {
  auto doc = NewCfdi();
  std::array<V, 31> values{"ORIGINAL", "INVOICE", "PO-1", "2024-01-01", "ATZ", "R", "750"};
  Root(*doc, values);
  SpecialInstruction(*doc, {});
  SpecialInstruction(*doc, {"", "dos", "", "", "cinco", "", "", "", "", "", "", "", "", "", "", "dieciseis"});
  OrderReference(*doc);
  AddDetallista10OrderIdentificationReferenceIdentification(*doc, "PO-3");
  AddDetallista10AdditionalInformationReferenceIdentification(*doc, "", "sin tipo");
  DeliveryNote(*doc, {"2024-02-02"});
  AddDetallista10AllowanceCharge(*doc, "", "", "", "", "", "5");
  AddDetallista10AllowanceCharge(*doc, "CHARGE_GLOBAL", "", "", "AA", "", "");
  const xml::Node root = Detallista(*doc);
  std::string markup = root.Xml();
  const auto has = [&](const std::string& piece) { EXPECT_NE(markup.find(piece), std::string::npos) << piece; };
  has("<detallista:specialInstruction/><detallista:specialInstruction><detallista:text>dos</detallista:text>"
      "<detallista:text>cinco</detallista:text><detallista:text>dieciseis</detallista:text></detallista:specialInstruction>"
      "<detallista:orderIdentification>");
  has("<detallista:referenceIdentification type=\"ON\">PO-1</detallista:referenceIdentification><detallista:"
      "referenceIdentification type=\"ON\">PO-2</detallista:referenceIdentification><detallista:referenceIdentification"
      " type=\"ON\">PO-3</detallista:referenceIdentification><detallista:ReferenceDate>2024-01-01</detallista:ReferenceDate>");
  has("<detallista:referenceIdentification>sin tipo</detallista:referenceIdentification></detallista:AdditionalInformation>"
      "<detallista:DeliveryNote><detallista:ReferenceDate>2024-02-02</detallista:ReferenceDate></detallista:DeliveryNote>"
      "<detallista:buyer>");
  has("<detallista:allowanceCharge><detallista:monetaryAmountOrPercentage><detallista:rate><detallista:percentage>5"
      "</detallista:percentage></detallista:rate></detallista:monetaryAmountOrPercentage></detallista:allowanceCharge>"
      "<detallista:allowanceCharge allowanceChargeType=\"CHARGE_GLOBAL\"><detallista:specialServicesType>AA"
      "</detallista:specialServicesType></detallista:allowanceCharge>");
  // An empty delivery note is still one.
  auto other = NewCfdi();
  Root(*other);
  DeliveryNote(*other);
  EXPECT_TRUE(FindChildByName(Detallista(*other), "detallista:DeliveryNote"));
  DeliveryNote(*other);
  EXPECT_TRUE(other->State.Aborted);
}

TEST(DetallistaOrder, EveryHeaderCallOrderGivesTheSchemaOrder) {
  using Step = void (*)(TimbradoBase&);
  std::array<Step, 6> steps = {Customs, Currency, Shipment, AllowanceCharge, TotalAllowanceCharge,
                               [](TimbradoBase& d) { LineItem(d); }};
  std::sort(steps.begin(), steps.end());
  int orders = 0;
  do {
    auto doc = NewCfdi();
    RootWithTotal(*doc);
    for (Step s : steps) s(*doc);
    DeliveryNote(*doc);
    SpecialInstruction(*doc);
    Customs(*doc);
    Currency(*doc);
    AllowanceCharge(*doc);
    TotalAllowanceCharge(*doc);
    LineItem(*doc);
    ASSERT_FALSE(doc->State.Aborted) << doc->State.AbortText.Text();
    EXPECT_EQ(ChildNames(Detallista(*doc)),
              (Names{"detallista:requestForPaymentIdentification", "detallista:specialInstruction",
                     "detallista:orderIdentification", "detallista:AdditionalInformation", "detallista:DeliveryNote",
                     "detallista:buyer", "detallista:Customs", "detallista:Customs", "detallista:currency",
                     "detallista:currency", "detallista:shipmentDetail", "detallista:allowanceCharge",
                     "detallista:allowanceCharge", "detallista:lineItem", "detallista:lineItem",
                     "detallista:totalAmount", "detallista:TotalAllowanceCharge",
                     "detallista:TotalAllowanceCharge"}));
    ++orders;
  } while (std::next_permutation(steps.begin(), steps.end()));
  EXPECT_EQ(orders, 720);
}

TEST(DetallistaOrder, EveryLineItemChildCallOrderGivesTheSchemaOrder) {
  using Step = void (*)(TimbradoBase&);
  std::array<Step, 6> steps = {Alternate, AditionalQuantity, ItemCustoms, Lot, ItemAllowance, ItemTax};
  std::sort(steps.begin(), steps.end());
  int orders = 0;
  do {
    auto doc = NewCfdi();
    Root(*doc);
    // Every optional part of the line item itself.
    LineItem(*doc, {"T", "1", "g", "ES", "t", "PCE", "1", "2", "3", "ON", "r", "BJ", "c", "1", "BOX", "d", "PAID_BY_BUYER",
                    "4", "5"});
    for (Step s : steps) s(*doc);
    for (Step s : steps) s(*doc);
    ASSERT_FALSE(doc->State.Aborted) << doc->State.AbortText.Text();
    EXPECT_EQ(ChildNames(doc->CurrentDetallistaLineItem),
              (Names{"detallista:tradeItemIdentification", "detallista:alternateTradeItemIdentification",
                     "detallista:alternateTradeItemIdentification", "detallista:tradeItemDescriptionInformation",
                     "detallista:invoicedQuantity", "detallista:aditionalQuantity", "detallista:aditionalQuantity",
                     "detallista:grossPrice", "detallista:netPrice", "detallista:AdditionalInformation",
                     "detallista:Customs", "detallista:Customs", "detallista:LogisticUnits",
                     "detallista:palletInformation", "detallista:extendedAttributes", "detallista:allowanceCharge",
                     "detallista:allowanceCharge", "detallista:tradeItemTaxInformation",
                     "detallista:tradeItemTaxInformation", "detallista:totalLineAmount"}));
    EXPECT_EQ(ChildNames(FindChildByName(doc->CurrentDetallistaLineItem, "detallista:extendedAttributes")),
              (Names{"detallista:lotNumber", "detallista:lotNumber"}));
    ++orders;
  } while (std::next_permutation(steps.begin(), steps.end()));
  EXPECT_EQ(orders, 720);
}

TEST(DetallistaLineItems, PlacementGroupsAndTheCurrentLineItem) {
  // Before totalAmount, else before TotalAllowanceCharge, else last.
  for (int variant = 0; variant < 3; ++variant) {
    auto doc = NewCfdi();
    variant == 0 ? RootWithTotal(*doc) : Root(*doc);
    if (variant != 2) TotalAllowanceCharge(*doc);
    LineItem(*doc);
    const Names names = ChildNames(Detallista(*doc));
    EXPECT_EQ(names[names.size() - (variant == 0 ? 3 : variant == 1 ? 2 : 1)], "detallista:lineItem") << variant;
  }

  auto doc = NewCfdi();
  Root(*doc);
  LineItem(*doc, {});
  EXPECT_EQ(WithoutDeclarations(doc->CurrentDetallistaLineItem.Xml()),
            "<detallista:lineItem><detallista:tradeItemIdentification><detallista:gtin/></detallista:tradeItemIdentification>"
            "<detallista:totalLineAmount><detallista:netAmount><detallista:Amount/></detallista:netAmount>"
            "</detallista:totalLineAmount></detallista:lineItem>");
  // The alternate identification still lands right after tradeItemIdentification.
  Alternate(*doc);
  EXPECT_EQ(ChildNames(doc->CurrentDetallistaLineItem).at(1), "detallista:alternateTradeItemIdentification");

  struct Case {
    std::array<V, 19> values;
    std::string piece;
  };
  std::array<V, 19> longText{};
  longText[4] = "texto";
  std::array<V, 19> language{};
  language[3] = "ES";
  std::array<V, 19> pallet{};
  pallet[14] = "BOX";
  std::array<V, 19> blanks{"  "};
  blanks[7] = "  ";
  const Case cases[] = {
      {longText, "<detallista:tradeItemDescriptionInformation><detallista:longText>texto</detallista:longText>"
                 "</detallista:tradeItemDescriptionInformation>"},
      {language, "<detallista:tradeItemDescriptionInformation language=\"ES\"/>"},
      {pallet, "<detallista:palletInformation><detallista:palletQuantity/><detallista:description type=\"BOX\"/>"
               "<detallista:transport><detallista:methodOfPayment/></detallista:transport></detallista:palletInformation>"},
      {blanks, "<detallista:lineItem type=\"\"><detallista:tradeItemIdentification><detallista:gtin/>"
               "</detallista:tradeItemIdentification><detallista:grossPrice><detallista:Amount>  </detallista:Amount>"
               "</detallista:grossPrice>"},
  };
  for (const Case& c : cases) {
    auto one = NewCfdi();
    Root(*one);
    LineItem(*one, c.values);
    const std::string markup = WithoutDeclarations(one->CurrentDetallistaLineItem.Xml());
    EXPECT_NE(markup.find(c.piece), std::string::npos) << markup;
  }

  // A bare line item: an additional quantity goes before a Customs, a Customs before an allowance.
  auto bare = NewCfdi();
  Root(*bare);
  LineItem(*bare, {"", "1", "g", "", "", "", ""});
  ItemCustoms(*bare);
  AditionalQuantity(*bare);
  ItemAllowance(*bare);
  ItemCustoms(*bare);
  EXPECT_EQ(ChildNames(bare->CurrentDetallistaLineItem),
            (Names{"detallista:tradeItemIdentification", "detallista:aditionalQuantity", "detallista:Customs",
                   "detallista:Customs", "detallista:allowanceCharge", "detallista:totalLineAmount"}));
  // Children go to the line item added last only.
  const xml::Node first = bare->CurrentDetallistaLineItem;
  LineItem(*bare);
  ItemTax(*bare);
  EXPECT_EQ(ChildNames(first).size(), 6u);
  EXPECT_EQ(ChildNames(bare->CurrentDetallistaLineItem).at(2), "detallista:tradeItemTaxInformation");
}

}  // namespace
}  // namespace flnx::test
