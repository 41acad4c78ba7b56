// What the Detallista builders share: the complement root and the order of its children, the
// prototypes by short name, and makers of children that hold an argument as their text.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

#include "document/builder_kit.h"

namespace flnx::complements::detallista {

using namespace timbrado;
using namespace timbrado::kit;

// The first detallista:detallista of the document.
inline constexpr auto kRoot = First<"detallista:detallista">;

// The root's children in the order they stand; a header element goes before the later ones.
inline constexpr std::string_view kRootOrder[] = {
    "detallista:requestForPaymentIdentification", "detallista:specialInstruction",
    "detallista:orderIdentification",             "detallista:AdditionalInformation",
    "detallista:DeliveryNote",                    "detallista:buyer",
    "detallista:seller",                          "detallista:shipTo",
    "detallista:InvoiceCreator",                  "detallista:Customs",
    "detallista:currency",                        "detallista:paymentTerms",
    "detallista:shipmentDetail",                  "detallista:allowanceCharge",
    "detallista:lineItem",                        "detallista:totalAmount",
    "detallista:TotalAllowanceCharge"};
constexpr std::size_t RootPosition(std::string_view name) {
  std::size_t i = 0;
  while (kRootOrder[i] != name) ++i;
  return i;
}
// The root's children that stand after `name`.
constexpr std::span<const std::string_view> Following(std::string_view name) {
  return std::span<const std::string_view>(kRootOrder).subspan(RootPosition(name) + 1);
}
// The root's child `name` alone.
constexpr std::span<const std::string_view> Just(std::string_view name) {
  return std::span<const std::string_view>(kRootOrder).subspan(RootPosition(name), 1);
}

template <CfdiPrototype P>
inline constexpr Locator kProto = Proto<P>;
inline constexpr auto kAmount = kProto<CfdiPrototype::detallista_Amount>;
inline constexpr auto kGln = kProto<CfdiPrototype::detallista_gln>;
inline constexpr auto kText = kProto<CfdiPrototype::detallista_text>;
inline constexpr auto kReferenceIdentification = kProto<CfdiPrototype::detallista_referenceIdentification>;
inline constexpr auto kReferenceDate = kProto<CfdiPrototype::detallista_ReferenceDate>;
inline constexpr auto kAlternatePartyIdentification = kProto<CfdiPrototype::detallista_alternatePartyIdentification>;
inline constexpr auto kNameAndAddress = kProto<CfdiPrototype::detallista_nameAndAddress>;
inline constexpr auto kName = kProto<CfdiPrototype::detallista_name>;
inline constexpr auto kSpecialServicesType = kProto<CfdiPrototype::detallista_specialServicesType>;
inline constexpr auto kMonetaryAmountOrPercentage = kProto<CfdiPrototype::detallista_monetaryAmountOrPercentage>;

// An allowance or charge, of the invoice or of a line item, starts with these.
inline constexpr Attr kAllowanceChargeAttrs[] = {FromArg("allowanceChargeType", 0), FromArg("settlementType", 1),
                                                 FromArg("sequenceNumber", 2)};
inline constexpr Attr kTypeFromFirst[] = {FromArg("type", 0)};

// A child holding argument n as its text; made always, or only when the argument is given.
constexpr Child TextChild(Locator prototype, int n, int parent = kSelf) {
  return {.prototype = prototype, .parent = parent, .text = Verbatim(n)};
}
constexpr Child TextChildIfGiven(Locator prototype, int n, int parent = kSelf) {
  return {.prototype = prototype, .parent = parent, .text = Verbatim(n), .when = AnyOf(n, 1)};
}

// One copy of `prototype` per given argument among the N starting at `first`, holding it as text,
// followed by `after`.
template <std::size_t N, std::size_t M = 0>
constexpr std::array<Child, N + M> EachGivenAsText(Locator prototype, int first, std::array<Child, M> after = {}) {
  std::array<Child, N + M> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = TextChildIfGiven(prototype, first + static_cast<int>(i));
  std::copy(after.begin(), after.end(), out.begin() + N);
  return out;
}

}  // namespace flnx::complements::detallista
