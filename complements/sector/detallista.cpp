/*
 * Builds the detallista complement. SetDetallista10 makes the root with its whole fixed tree in
 * one call, and the Add functions then place optional or repeating elements under that root, each
 * refused while the root is absent. Every operation is a Builder table run by Build: positional
 * values feed attributes and text nodes, .when windows decide which optional branches are made,
 * and .before names the element that an added one goes in front of. SetDetallista10 must therefore
 * come first. Only DeliveryNote is limited to one, a Customs without a gln is dropped, and no
 * check stops the other adders from repeating.
 */
#include "complements/sector/detallista.h"

#include "complements/sector/detallista_rows.h"
#include "foundation/dom_helpers.h"

namespace flnx::complements {
namespace {

using namespace detallista;

// The root's first child of a name, by a direct look-up.
template <QName Name>
xml::Node RootChild(TimbradoBase& doc) {
  // Serves as the parent of the additional-reference adder, which therefore writes into the first
  // AdditionalInformation directly under the root.
  return FindChildByName(kRoot(doc), Name.view());
}

// SetDetallista10's values, by position.
namespace arg {
// The enumerators run from 0 to 30, in the exact order in which SetDetallista10 passes its 31
// values. The .when windows below count consecutive positions from these, so a parameter added in
// the middle must be added here at the same place, or every later index and window will shift.
enum : int {
  kDocumentStatus, kEntityType, kOrderReference, kOrderReferenceDate, kAdditionalType, kAdditionalReference,
  kBuyerGln, kBuyerContact, kSellerGln, kSellerAlternateType, kSellerAlternate, kShipToGln, kShipToName,
  kShipToStreet, kShipToCity, kShipToPostalCode, kCreatorGln, kCreatorAlternateType, kCreatorAlternate,
  kCreatorName, kCreatorStreet, kCreatorCity, kCreatorPostalCode, kPaymentTermsEvent, kRelationTime,
  kNetPaymentType, kTimePeriod, kTimePeriodValue, kDiscountType, kDiscountPercentage, kTotalAmount
};
}  // namespace arg

// The root's order reference (child 3) and every later order-reference adder both use this fixed
// type value, never one given by the caller.
constexpr Attr kOrderType[] = {Fixed("type", "ON")};
// The additional reference's type comes from position 4, just before its text at position 5.
constexpr Attr kAdditionalTypeAttr[] = {FromArg("type", arg::kAdditionalType)};
constexpr Attr kSellerAlternateTypeAttr[] = {FromArg("type", arg::kSellerAlternateType)};
constexpr Attr kCreatorAlternateTypeAttr[] = {FromArg("type", arg::kCreatorAlternateType)};
// Both attributes sit on child 30, which is made only when one of the seven payment values,
// positions 23 to 29, is given.
constexpr Attr kPaymentTermsAttrs[] = {FromArg("paymentTermsEvent", arg::kPaymentTermsEvent),
                                       FromArg("PaymentTermsRelationTime", arg::kRelationTime)};
constexpr Attr kNetPaymentAttrs[] = {FromArg("netPaymentTermsType", arg::kNetPaymentType)};
// Goes on timePeriodDue (child 33), whose own text value is position 27.
constexpr Attr kTimePeriodAttrs[] = {FromArg("timePeriod", arg::kTimePeriod)};
constexpr Attr kDiscountAttrs[] = {FromArg("discountType", arg::kDiscountType)};

// The whole fixed part, made before the root enters the document. Numbers after `.parent` are
// positions in this list.
constexpr Child kRootChildren[] = {
    /*  0 */ {.prototype = kProto<CfdiPrototype::detallista_requestForPaymentIdentification>},
    /*  1 */ TextChild(kProto<CfdiPrototype::detallista_entityType>, arg::kEntityType, 0),
    /*  2 */ {.prototype = kProto<CfdiPrototype::detallista_orderIdentification>},
    /*  3 */ {.prototype = kReferenceIdentification, .parent = 2, .attributes = kOrderType, .text = Verbatim(arg::kOrderReference)},
    /*  4 */ TextChildIfGiven(kReferenceDate, arg::kOrderReferenceDate, 2),
    /*  5 */ {.prototype = kProto<CfdiPrototype::detallista_AdditionalInformation>},
    /*  6 */ {.prototype = kReferenceIdentification, .parent = 5, .attributes = kAdditionalTypeAttr,
              .text = Verbatim(arg::kAdditionalReference)},
    /*  7 */ {.prototype = kProto<CfdiPrototype::detallista_buyer>},
    /*  8 */ TextChild(kGln, arg::kBuyerGln, 7),
    /*  9 */ {.prototype = kProto<CfdiPrototype::detallista_contactInformation>, .parent = 7, .when = AnyOf(arg::kBuyerContact, 1)},
    /* 10 */ {.prototype = kProto<CfdiPrototype::detallista_personOrDepartmentName>, .parent = 9},
    /* 11 */ TextChild(kText, arg::kBuyerContact, 10),
    /* 12 */ {.prototype = kProto<CfdiPrototype::detallista_seller>, .when = AnyOf(arg::kSellerGln, 3)},
    /* 13 */ TextChild(kGln, arg::kSellerGln, 12),
    /* 14 */ {.prototype = kAlternatePartyIdentification, .parent = 12, .attributes = kSellerAlternateTypeAttr,
              .text = Verbatim(arg::kSellerAlternate)},
    /* 15 */ {.prototype = kProto<CfdiPrototype::detallista_shipTo>, .when = AnyOf(arg::kShipToGln, 5)},
    /* 16 */ TextChildIfGiven(kGln, arg::kShipToGln, 15),
    /* 17 */ {.prototype = kNameAndAddress, .parent = 15, .when = AnyOf(arg::kShipToName, 4)},
    /* 18 */ TextChildIfGiven(kName, arg::kShipToName, 17),
    /* 19 */ TextChildIfGiven(kProto<CfdiPrototype::detallista_streetAddressOne>, arg::kShipToStreet, 17),
    /* 20 */ TextChildIfGiven(kProto<CfdiPrototype::detallista_city>, arg::kShipToCity, 17),
    /* 21 */ TextChildIfGiven(kProto<CfdiPrototype::detallista_postalCode>, arg::kShipToPostalCode, 17),
    /* 22 */ {.prototype = kProto<CfdiPrototype::detallista_InvoiceCreator>, .when = AnyOf(arg::kCreatorGln, 7)},
    /* 23 */ TextChildIfGiven(kGln, arg::kCreatorGln, 22),
    /* 24 */ {.prototype = kAlternatePartyIdentification, .parent = 22, .attributes = kCreatorAlternateTypeAttr,
              .text = Verbatim(arg::kCreatorAlternate), .when = AnyOf(arg::kCreatorAlternateType, 2)},
    /* 25 */ {.prototype = kNameAndAddress, .parent = 22, .when = AnyOf(arg::kCreatorName, 4)},
    /* 26 */ TextChildIfGiven(kName, arg::kCreatorName, 25),
    /* 27 */ TextChildIfGiven(kProto<CfdiPrototype::detallista_streetAddressOne>, arg::kCreatorStreet, 25),
    /* 28 */ TextChildIfGiven(kProto<CfdiPrototype::detallista_city>, arg::kCreatorCity, 25),
    /* 29 */ TextChildIfGiven(kProto<CfdiPrototype::detallista_postalCode>, arg::kCreatorPostalCode, 25),
    /* 30 */ {.prototype = kProto<CfdiPrototype::detallista_paymentTerms>, .attributes = kPaymentTermsAttrs,
              .when = AnyOf(arg::kPaymentTermsEvent, 7)},
    /* 31 */ {.prototype = kProto<CfdiPrototype::detallista_netPayment>, .parent = 30, .attributes = kNetPaymentAttrs,
              .when = AnyOf(arg::kNetPaymentType, 3)},
    /* 32 */ {.prototype = kProto<CfdiPrototype::detallista_paymentTimePeriod>, .parent = 31, .when = AnyOf(arg::kTimePeriod, 2)},
    /* 33 */ {.prototype = kProto<CfdiPrototype::detallista_timePeriodDue>, .parent = 32, .attributes = kTimePeriodAttrs},
    /* 34 */ TextChild(kProto<CfdiPrototype::detallista_value>, arg::kTimePeriodValue, 33),
    /* 35 */ {.prototype = kProto<CfdiPrototype::detallista_discountPayment>, .parent = 30, .attributes = kDiscountAttrs,
              .when = AnyOf(arg::kDiscountType, 2)},
    /* 36 */ TextChild(kProto<CfdiPrototype::detallista_percentage>, arg::kDiscountPercentage, 35),
    /* 37 */ {.prototype = kProto<CfdiPrototype::detallista_totalAmount>, .when = AnyOf(arg::kTotalAmount, 1)},
    /* 38 */ TextChild(kAmount, arg::kTotalAmount, 37),
};
// Refuses a second root; the adders below refuse instead while the root is absent, so the two
// kinds of check together enforce the call order.
constexpr Check kRootChecks[] = {RefuseIfExists(
    "detallista:detallista", "(SetDetallista10) descartado; nodo <detallista:detallista> creado previamente")};
// documentStatus, at position 0, is the root's only attribute; all other values go into the
// children.
constexpr Attr kRootAttrs[] = {FromArg("documentStatus", arg::kDocumentStatus)};
// Through kRootChildren the tree is built in one pass. Children 0, 2, 5 and 7, entityType, both
// references and the buyer's gln are made every time, while seller, shipTo, InvoiceCreator,
// paymentTerms and totalAmount depend on their .when windows. E.g. if only discountType is given
// among positions 23 to 29, paymentTerms is made and holds a discountPayment, because (28, 2)
// covers it, but no netPayment, because (25, 3) does not.
constexpr Builder kSetDetallista{
    .name = "SetDetallista10",
    .checks = kRootChecks,
    .prototype = kProto<CfdiPrototype::detallista_detallista>,
    .parent = LiveComplemento,
    .declares = {"detallista", "/detallista", "/sitio_internet/cfd/detallista/detallista.xsd"},
    .attributes = kRootAttrs,
    .children = kRootChildren};

// Only the root is checked, so any number of instructions can be added.
constexpr Check kSpecialInstructionChecks[] = {RefuseIfMissing(
    "detallista:detallista", "(AddDetallista10SpecialInstruction) descartado. No se ha llamado al metodo SetDetallista10")};
// Position 0 is the code; the texts follow it.
constexpr Attr kCodeAttrs[] = {FromArg("code", 0)};
// Positions 1 to 15, text1 to text15, become text children, one for each value given; e.g. a code
// with only text1 and text3 yields two children.
constexpr auto kSpecialInstructionTexts = EachGivenAsText<15>(kText, 1);
// Each new instruction is placed in front of the orderIdentification made by SetDetallista10.
constexpr Builder kSpecialInstruction{
    .name = "AddDetallista10SpecialInstruction",
    .checks = kSpecialInstructionChecks,
    .prototype = kProto<CfdiPrototype::detallista_specialInstruction>,
    .parent = kRoot,
    .attributes = kCodeAttrs,
    .children = kSpecialInstructionTexts,
    .before = Just("detallista:orderIdentification")};

constexpr Check kOrderReferenceChecks[] = {RefuseIfMissing(
    "detallista:detallista",
    "(AddDetallista10OrderIdentificationReferenceIdentification) descartado. No se ha llamado al metodo SetDetallista10")};
// A new reference goes in front of the ReferenceDate that child 4 made when a date was given, so
// references stay ahead of the date.
constexpr std::string_view kBeforeReferenceDate[] = {"detallista:ReferenceDate"};
// First finds the orderIdentification, child 2 of the root, which has no .when; so whenever the
// root check passes, this parent exists.
constexpr Builder kOrderReference{
    .name = "AddDetallista10OrderIdentificationReferenceIdentification",
    .checks = kOrderReferenceChecks,
    .prototype = kReferenceIdentification,
    .parent = First<"detallista:orderIdentification">,
    .attributes = kOrderType,
    .text = Verbatim(0),
    .before = kBeforeReferenceDate};

constexpr Check kAdditionalReferenceChecks[] = {RefuseIfMissing(
    "detallista:detallista",
    "(AddDetallista10AdditionalInformationReferenceIdentification) descartado. No se ha llamado al metodo SetDetallista10")};
// The text is position 1, the reference; the type attribute comes from kTypeFromFirst, matching
// the (type, reference) parameter order.
constexpr Builder kAdditionalReference{
    .name = "AddDetallista10AdditionalInformationReferenceIdentification",
    .checks = kAdditionalReferenceChecks,
    .prototype = kReferenceIdentification,
    .parent = RootChild<"detallista:AdditionalInformation">,
    .attributes = kTypeFromFirst,
    .text = Verbatim(1)};

// Two checks: the root must be present, and it must not already hold a DeliveryNote, so only the
// first accepted call adds one.
constexpr Check kDeliveryNoteChecks[] = {
    RefuseIfMissing("detallista:detallista",
                    "(AddDetallista10DeliveryNote) descartado. No se ha llamado al metodo SetDetallista10"),
    RefuseIfChild(kRoot, "detallista:DeliveryNote",
                  "(AddDetallista10DeliveryNote) descartado. Ya utilizo la funcion AddDetallista10DeliveryNote. "
                  "Solo 1 nodo <detallista:DeliveryNote> esta permitido")};
// Positions 1 to 20 become referenceIdentification children, one for each value given, plus one
// extra ReferenceDate from position 0 when a date is given; the template counts 20 and 1 match
// these two groups.
constexpr auto kDeliveryNoteChildren =
    EachGivenAsText<20, 1>(kReferenceIdentification, 1, {TextChildIfGiven(kReferenceDate, 0)});
// The note is placed in front of the buyer element made by SetDetallista10.
constexpr Builder kDeliveryNote{
    .name = "AddDetallista10DeliveryNote",
    .checks = kDeliveryNoteChecks,
    .prototype = kProto<CfdiPrototype::detallista_DeliveryNote>,
    .parent = kRoot,
    .children = kDeliveryNoteChildren,
    .before = Just("detallista:buyer")};

// A Customs without gln is dropped with a warning; the document goes on.
void AddCustomsWithGln(TimbradoBase& doc, const Builder& row, Args args) {
  // The empty gln is caught here rather than as a Check, so it produces a message at Warning level
  // on doc.Log; a non-empty gln goes on to the ordinary Apply.
  if (args[0].empty()) return doc.Log.Log2("Warning", "AddDetallista10Customs descartado. gln sin datos");
  Apply(doc, row, args);
}
constexpr Check kCustomsChecks[] = {RefuseIfMissing(
    "detallista:detallista", "(AddDetallista10Customs) descartado. No se ha llamado al metodo SetDetallista10")};
// TextChild, not TextChildIfGiven, because the hook has already made sure that position 0 holds a
// value.
constexpr Child kCustomsChildren[] = {TextChild(kGln, 0)};
// .hook sends each call that passes the root check through AddCustomsWithGln.
constexpr Builder kCustoms{
    .name = "AddDetallista10Customs",
    .checks = kCustomsChecks,
    .prototype = kProto<CfdiPrototype::detallista_Customs>,
    .parent = kRoot,
    .children = kCustomsChildren,
    .before = Following("detallista:Customs"),
    .hook = AddCustomsWithGln};

constexpr Check kCurrencyChecks[] = {RefuseIfMissing(
    "detallista:detallista", "(AddDetallista10Currency) descartado. No se ha llamado al metodo SetDetallista10")};
// Position 0 becomes the attribute; positions 1 to 4 feed the children.
constexpr Attr kCurrencyAttrs[] = {FromArg("currencyISOCode", 0)};
// Positions 1 to 3 become currencyFunction texts, each made only when given, and position 4 an
// optional rateOfChange; e.g. ("C", "", "F", "", "") yields one currencyFunction and no rate.
constexpr auto kCurrencyChildren = EachGivenAsText<3, 1>(
    kProto<CfdiPrototype::detallista_currencyFunction>, 1,
    {TextChildIfGiven(kProto<CfdiPrototype::detallista_rateOfChange>, 4)});
constexpr Builder kCurrency{
    .name = "AddDetallista10Currency",
    .checks = kCurrencyChecks,
    .prototype = kProto<CfdiPrototype::detallista_currency>,
    .parent = kRoot,
    .attributes = kCurrencyAttrs,
    .children = kCurrencyChildren,
    .before = Following("detallista:currency")};

constexpr Check kAllowanceChargeChecks[] = {RefuseIfMissing(
    "detallista:detallista", "(AddDetallista10AllowanceCharge) descartado. No se ha llamado al metodo SetDetallista10")};
// The base comes from position 4, rateBase.
constexpr Attr kRateAttrs[] = {FromArg("base", 4)};
// Children refer to each other by position: rate (2) sits in monetaryAmountOrPercentage (1), and
// percentage (3) sits in rate. AnyOf(4, 2) covers rateBase and percentage, so with both empty
// child 1 is not made, while specialServicesType (0) depends only on position 3.
constexpr Child kAllowanceChargeChildren[] = {
    /* 0 */ TextChildIfGiven(kSpecialServicesType, 3),
    /* 1 */ {.prototype = kMonetaryAmountOrPercentage, .when = AnyOf(4, 2)},
    /* 2 */ {.prototype = kProto<CfdiPrototype::detallista_rate>, .parent = 1, .attributes = kRateAttrs},
    /* 3 */ TextChild(kProto<CfdiPrototype::detallista_percentage>, 5, 2)};
// The children read only positions 3 to 5; the type, settlement and sequence values at 0 to 2 are
// left to kAllowanceChargeAttrs.
constexpr Builder kAllowanceCharge{
    .name = "AddDetallista10AllowanceCharge",
    .checks = kAllowanceChargeChecks,
    .prototype = kProto<CfdiPrototype::detallista_allowanceCharge>,
    .parent = kRoot,
    .attributes = kAllowanceChargeAttrs,
    .children = kAllowanceChargeChildren,
    .before = Following("detallista:allowanceCharge")};

constexpr Check kTotalAllowanceChargeChecks[] = {RefuseIfMissing(
    "detallista:detallista",
    "(AddDetallista10TotalAllowanceCharge) descartado. No se ha llamado al metodo SetDetallista10")};
// The type, at position 0, is always bound; the two children below are optional.
constexpr Attr kTotalAllowanceChargeAttrs[] = {FromArg("allowanceOrChargeType", 0)};
// Each child is made only when its value is given, so a call with only the type yields an element
// holding just its attribute.
constexpr Child kTotalAllowanceChargeChildren[] = {TextChildIfGiven(kSpecialServicesType, 1),
                                                   TextChildIfGiven(kAmount, 2)};
// No .before and no duplicate check, unlike the other root-level adders.
constexpr Builder kTotalAllowanceCharge{
    .name = "AddDetallista10TotalAllowanceCharge",
    .checks = kTotalAllowanceChargeChecks,
    .prototype = kProto<CfdiPrototype::detallista_TotalAllowanceCharge>,
    .parent = kRoot,
    .attributes = kTotalAllowanceChargeAttrs,
    .children = kTotalAllowanceChargeChildren};

}  // namespace

void SetDetallista10(TimbradoBase& doc, std::string_view documentStatus, std::string_view entityType,
                     std::string_view orderReference, std::string_view orderReferenceDate,
                     std::string_view additionalReferenceType, std::string_view additionalReference,
                     std::string_view buyerGln, std::string_view buyerContactName, std::string_view sellerGln,
                     std::string_view sellerAlternateType, std::string_view sellerAlternate,
                     std::string_view shipToGln, std::string_view shipToName, std::string_view shipToStreet,
                     std::string_view shipToCity, std::string_view shipToPostalCode,
                     std::string_view invoiceCreatorGln, std::string_view invoiceCreatorAlternateType,
                     std::string_view invoiceCreatorAlternate, std::string_view invoiceCreatorName,
                     std::string_view invoiceCreatorStreet, std::string_view invoiceCreatorCity,
                     std::string_view invoiceCreatorPostalCode, std::string_view paymentTermsEvent,
                     std::string_view PaymentTermsRelationTime, std::string_view netPaymentTermsType,
                     std::string_view timePeriod, std::string_view timePeriodValue, std::string_view discountType,
                     std::string_view discountPercentage, std::string_view totalAmount) {
  // All 31 values, in the order of the arg enum.
  Build(doc, kSetDetallista,
        {documentStatus, entityType, orderReference, orderReferenceDate, additionalReferenceType,
         additionalReference, buyerGln, buyerContactName, sellerGln, sellerAlternateType, sellerAlternate,
         shipToGln, shipToName, shipToStreet, shipToCity, shipToPostalCode, invoiceCreatorGln,
         invoiceCreatorAlternateType, invoiceCreatorAlternate, invoiceCreatorName, invoiceCreatorStreet,
         invoiceCreatorCity, invoiceCreatorPostalCode, paymentTermsEvent, PaymentTermsRelationTime,
         netPaymentTermsType, timePeriod, timePeriodValue, discountType, discountPercentage, totalAmount});
}

void AddDetallista10SpecialInstruction(TimbradoBase& doc, std::string_view code, std::string_view text1,
                                       std::string_view text2, std::string_view text3, std::string_view text4,
                                       std::string_view text5, std::string_view text6, std::string_view text7,
                                       std::string_view text8, std::string_view text9, std::string_view text10,
                                       std::string_view text11, std::string_view text12, std::string_view text13,
                                       std::string_view text14, std::string_view text15) {
  // Sixteen values: the code, then the fifteen texts.
  Build(doc, kSpecialInstruction,
        {code, text1, text2, text3, text4, text5, text6, text7, text8, text9, text10, text11, text12, text13,
         text14, text15});
}

void AddDetallista10OrderIdentificationReferenceIdentification(TimbradoBase& doc, std::string_view reference) {
  // Only the reference text; its type is the fixed value from kOrderType.
  Build(doc, kOrderReference, {reference});
}

void AddDetallista10AdditionalInformationReferenceIdentification(TimbradoBase& doc, std::string_view type,
                                                                  std::string_view reference) {
  // Type first, then the reference.
  Build(doc, kAdditionalReference, {type, reference});
}

void AddDetallista10DeliveryNote(TimbradoBase& doc, std::string_view referenceDate, std::string_view reference1,
                                 std::string_view reference2, std::string_view reference3,
                                 std::string_view reference4, std::string_view reference5,
                                 std::string_view reference6, std::string_view reference7,
                                 std::string_view reference8, std::string_view reference9,
                                 std::string_view reference10, std::string_view reference11,
                                 std::string_view reference12, std::string_view reference13,
                                 std::string_view reference14, std::string_view reference15,
                                 std::string_view reference16, std::string_view reference17,
                                 std::string_view reference18, std::string_view reference19,
                                 std::string_view reference20) {
  // Twenty-one values: the date at 0, then the twenty references.
  Build(doc, kDeliveryNote,
        {referenceDate, reference1,  reference2,  reference3,  reference4,  reference5,  reference6,
         reference7,    reference8,  reference9,  reference10, reference11, reference12, reference13,
         reference14,   reference15, reference16, reference17, reference18, reference19, reference20});
}

// An empty gln gets no further than the hook.
void AddDetallista10Customs(TimbradoBase& doc, std::string_view gln) { Build(doc, kCustoms, {gln}); }

void AddDetallista10Currency(TimbradoBase& doc, std::string_view currencyISOCode, std::string_view function1,
                             std::string_view function2, std::string_view function3,
                             std::string_view rateOfChange) {
  // Five values: the ISO code, three functions, then the rate.
  Build(doc, kCurrency, {currencyISOCode, function1, function2, function3, rateOfChange});
}

void AddDetallista10AllowanceCharge(TimbradoBase& doc, std::string_view allowanceChargeType,
                                    std::string_view settlementType, std::string_view sequenceNumber,
                                    std::string_view specialServicesType, std::string_view rateBase,
                                    std::string_view percentage) {
  // Six values: positions 0 to 2 go to the attributes, 3 to 5 to the children.
  Build(doc, kAllowanceCharge,
        {allowanceChargeType, settlementType, sequenceNumber, specialServicesType, rateBase, percentage});
}

void AddDetallista10TotalAllowanceCharge(TimbradoBase& doc, std::string_view allowanceOrChargeType,
                                         std::string_view specialServicesType, std::string_view amount) {
  // Three values: the type attribute, then the two optional texts.
  Build(doc, kTotalAllowanceCharge, {allowanceOrChargeType, specialServicesType, amount});
}

}  // namespace flnx::complements
