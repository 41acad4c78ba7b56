// The Detallista line items and the six builders that add to the current one.
#include "complements/sector/detallista.h"
#include "complements/sector/detallista_rows.h"
#include "foundation/dom_helpers.h"

namespace flnx::complements {
namespace {

using namespace detallista;

// Reads the node that kAddLineItem's cursor stores in CurrentDetallistaLineItem. The six child
// builders use it twice: RefuseIfUnset checks it, and it is their parent, so their elements always
// go to the line item added last.
constexpr auto kLineItem = At<&CfdiDocument::CurrentDetallistaLineItem>;

// A line item's children in the order they stand. Each child builder inserts before the first
// existing one of those after its own, and adds nothing when none exists.
constexpr std::string_view kLineItemOrder[] = {
    "detallista:tradeItemIdentification", "detallista:alternateTradeItemIdentification",
    "detallista:tradeItemDescriptionInformation", "detallista:invoicedQuantity",
    "detallista:aditionalQuantity", "detallista:grossPrice", "detallista:netPrice",
    "detallista:AdditionalInformation", "detallista:Customs", "detallista:LogisticUnits",
    "detallista:palletInformation", "detallista:extendedAttributes", "detallista:allowanceCharge",
    "detallista:tradeItemTaxInformation", "detallista:totalLineAmount"};
// Runs at compile time here, since every call passes a constant name. It walks the table until the
// name matches exactly, spelling included, and returns the names after it. For example,
// After("detallista:Customs") stops at i = 8 and subspan(9) leaves the six names LogisticUnits
// through totalLineAmount.
constexpr std::span<const std::string_view> After(std::string_view name) {
  std::size_t i = 0;
  while (kLineItemOrder[i] != name) ++i;
  return std::span<const std::string_view>(kLineItemOrder).subspan(i + 1);
}

// The indices count into the argument list built at 320, so type is argument 0 and number is
// argument 1. Both become attributes of the line item itself.
constexpr Attr kLineItemAttrs[] = {FromArg("type", 0), FromArg("number", 1)};
// The line item's attribute-only rows, each used by one child below: language is argument 3,
// unitOfMeasure is 5, the reference type is 9, the container code type is 11 and the description
// type is 14.
constexpr Attr kLanguage[] = {FromArg("language", 3)};
constexpr Attr kUnitOfMeasure[] = {FromArg("unitOfMeasure", 5)};
constexpr Attr kReferenceType[] = {FromArg("type", 9)};
constexpr Attr kContainerCodeType[] = {FromArg("type", 11)};
constexpr Attr kDescriptionType[] = {FromArg("type", 14)};
// The third number of a TextChild and the .parent field name a row of this table; a row with
// neither sits directly under the line item. The top-level rows follow kLineItemOrder but skip the
// six names that the six builders below insert into the gaps. Each AnyOf(first, count) spans the
// argument range its group is made for. For example, AnyOf(13, 4) covers palletQuantity through
// methodOfPayment (13 to 16). Row 21, netAmount, has no condition, unlike row 19, grossAmount.
constexpr Child kLineItemChildren[] = {
    /*  0 */ {.prototype = kProto<CfdiPrototype::detallista_tradeItemIdentification>},
    /*  1 */ TextChild(kProto<CfdiPrototype::detallista_gtin>, 2, 0),
    /*  2 */ {.prototype = kProto<CfdiPrototype::detallista_tradeItemDescriptionInformation>, .attributes = kLanguage,
              .when = AnyOf(3, 2)},
    /*  3 */ TextChildIfGiven(kProto<CfdiPrototype::detallista_longText>, 4, 2),
    /*  4 */ {.prototype = kProto<CfdiPrototype::detallista_invoicedQuantity>, .attributes = kUnitOfMeasure,
              .text = Verbatim(6), .when = AnyOf(5, 2)},
    /*  5 */ {.prototype = kProto<CfdiPrototype::detallista_grossPrice>, .when = AnyOf(7, 1)},
    /*  6 */ TextChild(kAmount, 7, 5),
    /*  7 */ {.prototype = kProto<CfdiPrototype::detallista_netPrice>, .when = AnyOf(8, 1)},
    /*  8 */ TextChild(kAmount, 8, 7),
    /*  9 */ {.prototype = kProto<CfdiPrototype::detallista_AdditionalInformation>, .when = AnyOf(9, 2)},
    /* 10 */ {.prototype = kReferenceIdentification, .parent = 9, .attributes = kReferenceType, .text = Verbatim(10)},
    /* 11 */ {.prototype = kProto<CfdiPrototype::detallista_LogisticUnits>, .when = AnyOf(11, 2)},
    /* 12 */ {.prototype = kProto<CfdiPrototype::detallista_serialShippingContainerCode>, .parent = 11,
              .attributes = kContainerCodeType, .text = Verbatim(12)},
    /* 13 */ {.prototype = kProto<CfdiPrototype::detallista_palletInformation>, .when = AnyOf(13, 4)},
    /* 14 */ TextChild(kProto<CfdiPrototype::detallista_palletQuantity>, 13, 13),
    /* 15 */ {.prototype = kProto<CfdiPrototype::detallista_description>, .parent = 13, .attributes = kDescriptionType,
              .text = Verbatim(15)},
    /* 16 */ {.prototype = kProto<CfdiPrototype::detallista_transport>, .parent = 13},
    /* 17 */ TextChild(kProto<CfdiPrototype::detallista_methodOfPayment>, 16, 16),
    /* 18 */ {.prototype = kProto<CfdiPrototype::detallista_totalLineAmount>},
    /* 19 */ {.prototype = kProto<CfdiPrototype::detallista_grossAmount>, .parent = 18, .when = AnyOf(17, 1)},
    /* 20 */ TextChild(kAmount, 17, 19),
    /* 21 */ {.prototype = kProto<CfdiPrototype::detallista_netAmount>, .parent = 18},
    /* 22 */ TextChild(kAmount, 18, 21),
};
// detallista:detallista must already exist, which is what SetDetallista10 creates. Otherwise the
// call is refused and the refusal aborts the document.
constexpr Check kLineItemChecks[] = {RefuseIfMissing(
    "detallista:detallista", "(AddDetallista10LineItem) descartado. No se ha llamado al metodo SetDetallista10")};
// Because of the cursor, each new line item takes over as the parent of the child builders. No
// later call can add children to an earlier line item.
constexpr Builder kAddLineItem{
    .name = "AddDetallista10LineItem",
    .checks = kLineItemChecks,
    .prototype = kProto<CfdiPrototype::detallista_lineItem>,
    .parent = kRoot,
    .attributes = kLineItemAttrs,
    .children = kLineItemChildren,
    .before = Following("detallista:lineItem"),
    .cursor = Ref<&CfdiDocument::CurrentDetallistaLineItem>};

// The checks are listed in order: the missing root is tested before the unset line item. Each
// check carries its own caller's name in the message.
constexpr Check kAlternateChecks[] = {
    RefuseIfMissing("detallista:detallista",
                    "(AddDetallista10LineItemAlternateTradeItemIdentification) descartado. No se ha llamado al metodo SetDetallista10"),
    RefuseIfUnset(kLineItem,
                  "(AddDetallista10LineItemAlternateTradeItemIdentification) descartado. No se ha llamado al metodo AddDetallista10LineItem")};
// Inserting before the first following sibling puts a repeated alternate identification after the
// earlier ones, so the alternates keep the order of the calls. The identification, argument 1, is
// kept as given.
constexpr Builder kAlternate{
    .name = "AddDetallista10LineItemAlternateTradeItemIdentification",
    .checks = kAlternateChecks,
    .prototype = kProto<CfdiPrototype::detallista_alternateTradeItemIdentification>,
    .parent = kLineItem,
    .attributes = kTypeFromFirst,
    .text = Verbatim(1),
    .before = After("detallista:alternateTradeItemIdentification"),
    .placement = Placement::kBeforeOnly};

// These are the same two refusals as for every child builder, named for this one.
constexpr Check kAditionalQuantityChecks[] = {
    RefuseIfMissing("detallista:detallista",
                    "(AddDetallista10LineItemAditionalQuantity) descartado. No se ha llamado al metodo SetDetallista10"),
    RefuseIfUnset(kLineItem,
                  "(AddDetallista10LineItemAditionalQuantity) descartado. No se ha llamado al metodo AddDetallista10LineItem")};
constexpr Attr kQuantityType[] = {FromArg("QuantityType", 0)};
// Placed before the prices and what follows them, as the builder has always placed it.
constexpr Builder kAditionalQuantity{
    .name = "AddDetallista10LineItemAditionalQuantity",
    .checks = kAditionalQuantityChecks,
    .prototype = kProto<CfdiPrototype::detallista_aditionalQuantity>,
    .parent = kLineItem,
    .attributes = kQuantityType,
    .text = Verbatim(1),
    .before = After("detallista:aditionalQuantity"),
    .placement = Placement::kBeforeOnly};

// The SetDetallista10 check comes first, then the line-item check.
constexpr Check kCustomsChecks[] = {
    RefuseIfMissing("detallista:detallista",
                    "(AddDetallista10LineItemCustoms) descartado. No se ha llamado al metodo SetDetallista10"),
    RefuseIfUnset(kLineItem,
                  "(AddDetallista10LineItemCustoms) descartado. No se ha llamado al metodo AddDetallista10LineItem")};
// Argument 1, alternateType, is the type attribute of alternatePartyIdentification; its text is
// argument 2.
constexpr Attr kAlternatePartyType[] = {FromArg("type", 1)};
// All rows sit directly under Customs except row 4. The gln (argument 0) is made only when it is
// given. The reference date is argument 3, and the name (argument 4) goes inside row 3's
// nameAndAddress.
constexpr Child kCustomsChildren[] = {
    /* 0 */ TextChildIfGiven(kGln, 0),
    /* 1 */ {.prototype = kAlternatePartyIdentification, .attributes = kAlternatePartyType, .text = Verbatim(2)},
    /* 2 */ TextChild(kReferenceDate, 3),
    /* 3 */ {.prototype = kNameAndAddress},
    /* 4 */ TextChild(kName, 4, 3)};
// After("detallista:Customs") makes this Customs go ahead of LogisticUnits and everything after it
// within the line item.
constexpr Builder kCustoms{
    .name = "AddDetallista10LineItemCustoms",
    .checks = kCustomsChecks,
    .prototype = kProto<CfdiPrototype::detallista_Customs>,
    .parent = kLineItem,
    .children = kCustomsChildren,
    .before = After("detallista:Customs"),
    .placement = Placement::kBeforeOnly};

// The current line item's lot numbers share one detallista:extendedAttributes.
xml::Node ExtendedAttributes(TimbradoBase& doc) {
  // The result doubles as a test at 250: an empty node means the current line item has no
  // extendedAttributes yet.
  return FindChildByName(kLineItem(doc), "detallista:extendedAttributes");
}
constexpr Attr kProductionDate[] = {FromArg("productionDate", 0)};
// The same lotNumber shape as kLotNumber, so either path at 250 produces an identical element.
constexpr Child kExtendedAttributesChildren[] = {
    {.prototype = kProto<CfdiPrototype::detallista_lotNumber>, .attributes = kProductionDate, .text = Verbatim(1)}};
// This builder has no checks, children or placement. It is only reached through AddLotNumber, and
// only after an extendedAttributes has been found to exist.
constexpr Builder kLotNumber{
    .name = "AddDetallista10LineItemExtendedAttributes",
    .prototype = kProto<CfdiPrototype::detallista_lotNumber>,
    .parent = ExtendedAttributes,
    .attributes = kProductionDate,
    .text = Verbatim(1)};
// When an extendedAttributes already exists, kLotNumber appends just a lotNumber to it. Otherwise
// it applies the row it was given; for kExtendedAttributes that row builds the container with its
// first lotNumber. Repeated calls therefore gather their lot numbers in one container.
void AddLotNumber(TimbradoBase& doc, const Builder& row, Args args) {
  Apply(doc, ExtendedAttributes(doc) ? kLotNumber : row, args);
}
// The SetDetallista10 check comes first, then the line-item check.
constexpr Check kExtendedAttributesChecks[] = {
    RefuseIfMissing("detallista:detallista",
                    "(AddDetallista10LineItemExtendedAttributes) descartado. No se ha llamado al metodo SetDetallista10"),
    RefuseIfUnset(kLineItem,
                  "(AddDetallista10LineItemExtendedAttributes) descartado. No se ha llamado al metodo AddDetallista10LineItem")};
// The hook decides at 249 whether this row's container is built at all.
constexpr Builder kExtendedAttributes{
    .name = "AddDetallista10LineItemExtendedAttributes",
    .checks = kExtendedAttributesChecks,
    .prototype = kProto<CfdiPrototype::detallista_extendedAttributes>,
    .parent = kLineItem,
    .children = kExtendedAttributesChildren,
    .before = After("detallista:extendedAttributes"),
    .placement = Placement::kBeforeOnly,
    .hook = AddLotNumber};

// The SetDetallista10 check comes first, then the line-item check.
constexpr Check kAllowanceChargeChecks[] = {
    RefuseIfMissing("detallista:detallista",
                    "(AddDetallista10LineItemAllowanceCharge) descartado. No se ha llamado al metodo SetDetallista10"),
    RefuseIfUnset(kLineItem,
                  "(AddDetallista10LineItemAllowanceCharge) descartado. No se ha llamado al metodo AddDetallista10LineItem")};
// specialServicesType (argument 3) appears only when given. monetaryAmountOrPercentage holds
// percentagePerUnit (argument 4) and, only when amountPerUnit (argument 5) is given, a ratePerUnit
// that wraps it.
constexpr Child kAllowanceChargeChildren[] = {
    /* 0 */ TextChildIfGiven(kSpecialServicesType, 3),
    /* 1 */ {.prototype = kMonetaryAmountOrPercentage},
    /* 2 */ TextChild(kProto<CfdiPrototype::detallista_percentagePerUnit>, 4, 1),
    /* 3 */ {.prototype = kProto<CfdiPrototype::detallista_ratePerUnit>, .parent = 1, .when = AnyOf(5, 1)},
    /* 4 */ TextChild(kProto<CfdiPrototype::detallista_amountPerUnit>, 5, 3)};
// It lands before tradeItemTaxInformation and totalLineAmount. Repeated charges keep the order of
// the calls.
constexpr Builder kAllowanceCharge{
    .name = "AddDetallista10LineItemAllowanceCharge",
    .checks = kAllowanceChargeChecks,
    .prototype = kProto<CfdiPrototype::detallista_allowanceCharge>,
    .parent = kLineItem,
    .attributes = kAllowanceChargeAttrs,
    .children = kAllowanceChargeChildren,
    .before = After("detallista:allowanceCharge"),
    .placement = Placement::kBeforeOnly};

// The SetDetallista10 check comes first, then the line-item check.
constexpr Check kTaxInformationChecks[] = {
    RefuseIfMissing("detallista:detallista",
                    "(AddDetallista10LineItemTradeItemTaxInformation) descartado. No se ha llamado al metodo SetDetallista10"),
    RefuseIfUnset(kLineItem,
                  "(AddDetallista10LineItemTradeItemTaxInformation) descartado. No se ha llamado al metodo AddDetallista10LineItem")};
// tradeItemTaxAmount is made when argument 2 or 3 is given, and it holds taxPercentage and
// taxAmount. The referenceNumber (argument 1) and the taxCategory (argument 4) are added only when
// given.
constexpr Child kTaxInformationChildren[] = {
    /* 0 */ TextChild(kProto<CfdiPrototype::detallista_taxTypeDescription>, 0),
    /* 1 */ TextChildIfGiven(kProto<CfdiPrototype::detallista_referenceNumber>, 1),
    /* 2 */ {.prototype = kProto<CfdiPrototype::detallista_tradeItemTaxAmount>, .when = AnyOf(2, 2)},
    /* 3 */ TextChild(kProto<CfdiPrototype::detallista_taxPercentage>, 2, 2),
    /* 4 */ TextChild(kProto<CfdiPrototype::detallista_taxAmount>, 3, 2),
    /* 5 */ TextChildIfGiven(kProto<CfdiPrototype::detallista_taxCategory>, 4)};
// Only totalLineAmount follows it, so tax information lands last but for the totals.
constexpr Builder kTaxInformation{
    .name = "AddDetallista10LineItemTradeItemTaxInformation",
    .checks = kTaxInformationChecks,
    .prototype = kProto<CfdiPrototype::detallista_tradeItemTaxInformation>,
    .parent = kLineItem,
    .children = kTaxInformationChildren,
    .before = After("detallista:tradeItemTaxInformation"),
    .placement = Placement::kBeforeOnly};

}  // namespace

void AddDetallista10LineItem(TimbradoBase& doc, std::string_view type, std::string_view number,
                             std::string_view gtin, std::string_view language, std::string_view longText,
                             std::string_view unitOfMeasure, std::string_view invoicedQuantity,
                             std::string_view grossPrice, std::string_view netPrice,
                             std::string_view referenceType, std::string_view reference,
                             std::string_view containerCodeType, std::string_view containerCode,
                             std::string_view palletQuantity, std::string_view descriptionType,
                             std::string_view description, std::string_view methodOfPayment,
                             std::string_view grossAmount, std::string_view netAmount) {
  // The position of each value in this list is the index that kLineItemChildren and the attribute
  // rows read. For example, netAmount is argument 18, which is what TextChild(kAmount, 18, 21)
  // takes. Reordering the list would shift every element.
  Build(doc, kAddLineItem,
        {type, number, gtin, language, longText, unitOfMeasure, invoicedQuantity, grossPrice, netPrice,
         referenceType, reference, containerCodeType, containerCode, palletQuantity, descriptionType,
         description, methodOfPayment, grossAmount, netAmount});
}

void AddDetallista10LineItemAlternateTradeItemIdentification(TimbradoBase& doc, std::string_view type,
                                                             std::string_view identification) {
  // type is argument 0 and identification is argument 1.
  Build(doc, kAlternate, {type, identification});
}

void AddDetallista10LineItemAditionalQuantity(TimbradoBase& doc, std::string_view QuantityType,
                                              std::string_view quantity) {
  // QuantityType is argument 0, the attribute; quantity is argument 1, the text.
  Build(doc, kAditionalQuantity, {QuantityType, quantity});
}

void AddDetallista10LineItemCustoms(TimbradoBase& doc, std::string_view gln, std::string_view alternateType,
                                    std::string_view alternate, std::string_view referenceDate,
                                    std::string_view name) {
  // The argument positions match kCustomsChildren: gln 0, alternateType 1, alternate 2,
  // referenceDate 3, name 4.
  Build(doc, kCustoms, {gln, alternateType, alternate, referenceDate, name});
}

void AddDetallista10LineItemExtendedAttributes(TimbradoBase& doc, std::string_view productionDate,
                                               std::string_view lotNumber) {
  // productionDate is argument 0, an attribute of lotNumber; lotNumber is argument 1, its text.
  Build(doc, kExtendedAttributes, {productionDate, lotNumber});
}

void AddDetallista10LineItemAllowanceCharge(TimbradoBase& doc, std::string_view allowanceChargeType,
                                            std::string_view settlementType, std::string_view sequenceNumber,
                                            std::string_view specialServicesType,
                                            std::string_view percentagePerUnit, std::string_view amountPerUnit) {
  // Arguments 3 to 5 feed kAllowanceChargeChildren.
  Build(doc, kAllowanceCharge,
        {allowanceChargeType, settlementType, sequenceNumber, specialServicesType, percentagePerUnit,
         amountPerUnit});
}

void AddDetallista10LineItemTradeItemTaxInformation(TimbradoBase& doc, std::string_view taxTypeDescription,
                                                    std::string_view referenceNumber,
                                                    std::string_view taxPercentage, std::string_view taxAmount,
                                                    std::string_view taxCategory) {
  // The argument positions match kTaxInformationChildren, rows 0 to 5.
  Build(doc, kTaxInformation, {taxTypeDescription, referenceNumber, taxPercentage, taxAmount, taxCategory});
}

}  // namespace flnx::complements
