// The Detallista complement (detallista) of a CFDI 4.0 document: a retail invoice's header (the
// root with its fixed parts, then special instructions, references, a delivery note, customs,
// currencies, a shipment detail, allowances and charges) and its line items with their optional
// children. Values stored as element text are kept exactly as given, blanks included; attribute
// values are trimmed and an empty one is left out. Header elements land at their place in the
// schema's order whatever the order of the calls; a line item's children go to the line item added
// last. Refusals say "descartado" and abort the document; a Customs without gln is only a warning.
#pragma once

#include <string_view>

namespace flnx::timbrado {
class TimbradoBase;
}

namespace flnx::complements {

using timbrado::TimbradoBase;

// Once per document; the 31 values fill the root, its reference, buyer, seller, ship-to, invoice
// creator, payment terms and total groups (each optional group made when one of its values is given).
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
                     std::string_view discountPercentage, std::string_view totalAmount);

// One detallista:text per given text.
void AddDetallista10SpecialInstruction(TimbradoBase& doc, std::string_view code, std::string_view text1,
                                       std::string_view text2, std::string_view text3, std::string_view text4,
                                       std::string_view text5, std::string_view text6, std::string_view text7,
                                       std::string_view text8, std::string_view text9, std::string_view text10,
                                       std::string_view text11, std::string_view text12, std::string_view text13,
                                       std::string_view text14, std::string_view text15);
void AddDetallista10OrderIdentificationReferenceIdentification(TimbradoBase& doc, std::string_view reference);
void AddDetallista10AdditionalInformationReferenceIdentification(TimbradoBase& doc, std::string_view type,
                                                                  std::string_view reference);
// Once; one reference per given one, then the date when given.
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
                                 std::string_view reference20);
// An empty gln adds nothing and only logs a warning.
void AddDetallista10Customs(TimbradoBase& doc, std::string_view gln);
void AddDetallista10Currency(TimbradoBase& doc, std::string_view currencyISOCode, std::string_view function1,
                             std::string_view function2, std::string_view function3,
                             std::string_view rateOfChange);
// Once; the content is XML text: one element, or a sequence of nodes (elements, text) without a
// common root. Parsed apart from the document, never reading a DTD, an entity or the network.
void AddDetallista10ShipmentDetail(TimbradoBase& doc, std::string_view fragment);
void AddDetallista10AllowanceCharge(TimbradoBase& doc, std::string_view allowanceChargeType,
                                    std::string_view settlementType, std::string_view sequenceNumber,
                                    std::string_view specialServicesType, std::string_view rateBase,
                                    std::string_view percentage);
// Always the root's last child.
void AddDetallista10TotalAllowanceCharge(TimbradoBase& doc, std::string_view allowanceOrChargeType,
                                         std::string_view specialServicesType, std::string_view amount);

// A line item, before the totals; it becomes the current line item of the six builders below.
void AddDetallista10LineItem(TimbradoBase& doc, std::string_view type, std::string_view number,
                             std::string_view gtin, std::string_view language, std::string_view longText,
                             std::string_view unitOfMeasure, std::string_view invoicedQuantity,
                             std::string_view grossPrice, std::string_view netPrice,
                             std::string_view referenceType, std::string_view reference,
                             std::string_view containerCodeType, std::string_view containerCode,
                             std::string_view palletQuantity, std::string_view descriptionType,
                             std::string_view description, std::string_view methodOfPayment,
                             std::string_view grossAmount, std::string_view netAmount);
// Each of these adds one element to the current line item at its place in the schema's order; on a
// line item that has none of the children it must precede, it adds nothing.
void AddDetallista10LineItemAlternateTradeItemIdentification(TimbradoBase& doc, std::string_view type,
                                                             std::string_view identification);
void AddDetallista10LineItemAditionalQuantity(TimbradoBase& doc, std::string_view QuantityType,
                                              std::string_view quantity);
void AddDetallista10LineItemCustoms(TimbradoBase& doc, std::string_view gln, std::string_view alternateType,
                                    std::string_view alternate, std::string_view referenceDate,
                                    std::string_view name);
// A lot number, in the line item's one detallista:extendedAttributes.
void AddDetallista10LineItemExtendedAttributes(TimbradoBase& doc, std::string_view productionDate,
                                               std::string_view lotNumber);
void AddDetallista10LineItemAllowanceCharge(TimbradoBase& doc, std::string_view allowanceChargeType,
                                            std::string_view settlementType, std::string_view sequenceNumber,
                                            std::string_view specialServicesType,
                                            std::string_view percentagePerUnit, std::string_view amountPerUnit);
void AddDetallista10LineItemTradeItemTaxInformation(TimbradoBase& doc, std::string_view taxTypeDescription,
                                                    std::string_view referenceNumber,
                                                    std::string_view taxPercentage, std::string_view taxAmount,
                                                    std::string_view taxCategory);

}  // namespace flnx::complements
