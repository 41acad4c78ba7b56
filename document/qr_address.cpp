/*
 * Builds the address a stamped document's QR code points to, reading both the document's DOM and
 * its results block. BuildQrVerificationUrl checks that the version fits the document kind and
 * that a DOM exists, then picks the CFDI or the withholding composer. Each composer seeds a
 * QueryBuilder with its kind's verification page and appends its parameters in a fixed order. Any
 * missing element, non-numeric total or short seal throws Incomplete from a helper, and the single
 * catch turns that into E_FAIL.
 */
#include "document/qr_address.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "document/timbrado_base.h"
#include "foundation/dom_helpers.h"
#include "platform/settings.h"

namespace flnx::timbrado {
namespace {

// Raised for a document that lacks what the address needs; it becomes E_FAIL.
struct Incomplete {};

// Each Add appends the key exactly as given, with its own "?" or "&", then the value with only "&"
// escaped; Add("&re=", "A&B") appends "&re=A%26B".
class QueryBuilder {
 public:
  explicit QueryBuilder(std::string page) : text_(std::move(page)) {}

  void Add(std::string_view key, std::string_view value) {
    text_ += key;
    for (const char c : value) {
      if (c == '&')
        text_ += "%26";
      else
        text_ += c;
    }
  }
  // Moves the text out, so each composer calls this once and last.
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

// A missing element throws instead of returning an empty node, so one absent required element
// cancels the whole address.
xml::Node Element(const TimbradoBase& doc, std::string_view name) {
  const xml::Node element = FindElementByName(name, doc.Dom.get());
  if (!element) throw Incomplete{};
  return element;
}

// Only the element's presence is enforced here; an absent attribute yields whatever
// GetAttributeValue returns.
std::string Attribute(const TimbradoBase& doc, std::string_view element, std::string_view attribute) {
  return GetAttributeValue(Element(doc, element), attribute);
}

// The amount with exactly six decimals, whatever the process locale.
std::string SixDecimals(std::string_view amount) {
  // from_chars ignores the locale and must consume the whole text. "1160" gives "1160.000000",
  // while "1,5", "12.5abc" and "inf" all throw.
  double value = 0;
  const auto [end, ec] = std::from_chars(amount.data(), amount.data() + amount.size(), value);
  if (amount.empty() || ec != std::errc() || end != amount.data() + amount.size() || !std::isfinite(value))
    throw Incomplete{};
  // Fixed notation of the largest finite double needs about 316 characters, so 400 always fits six
  // decimals.
  char buffer[400];
  const auto out = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  if (out.ec != std::errc()) throw Incomplete{};
  return std::string(buffer, out.ptr);
}

// Takes the tail of the document's own seal (State.Sello), not the SAT seal; a seal of 7
// characters or fewer throws.
std::string SealTail(const TimbradoBase& doc) {
  const std::string& sello = doc.State.Sello.Text();
  if (sello.size() < 8) throw Incomplete{};
  return sello.substr(sello.size() - 8);
}

// CFDI order is id, re, rr, tt, fe, and the total is read from the element named RootName.
std::string CfdiAddress(const TimbradoBase& doc) {
  const std::string& ns = doc.NsPrefix;
  QueryBuilder q(CfdiVerificationPage());
  q.Add("?id=", doc.State.Uuid.Text());
  q.Add("&re=", Attribute(doc, ns + "Emisor", "Rfc"));
  q.Add("&rr=", Attribute(doc, ns + "Receptor", "Rfc"));
  q.Add("&tt=", SixDecimals(Attribute(doc, doc.RootName, "Total")));
  q.Add("&fe=", SealTail(doc));
  return q.Take();
}

std::string RetencionesAddress(const TimbradoBase& doc) {
  const std::string& ns = doc.NsPrefix;
  QueryBuilder q(RetencionesVerificationPage());
  q.Add("?re=", Attribute(doc, ns + "Emisor", "RfcE"));
  // Looked up directly rather than through Element, so a missing Nacional is not an error;
  // Extranjero then becomes required through Attribute.
  if (const xml::Node nacional = FindElementByName(ns + "Nacional", doc.Dom.get()))
    q.Add("&rr=", GetAttributeValue(nacional, "RfcR"));
  else
    q.Add("&nr=", Attribute(doc, ns + "Extranjero", "NumRegIdTribR"));
  q.Add("&tt=", SixDecimals(Attribute(doc, ns + "Totales", "MontoTotOperacion")));
  q.Add("&id=", doc.State.Uuid.Text());
  q.Add("&fe=", SealTail(doc));
  return q.Take();
}

}  // namespace

// A CFDI must say exactly "4.0" and a withholding document exactly "2.0"; "4.00" is refused.
HResult BuildQrVerificationUrl(const TimbradoBase& doc, std::string& address) {
  const std::string& version = doc.State.Version.Text();
  if ((doc.DocumentKind == kKindCfdi && version != "4.0") ||
      (doc.DocumentKind == kKindRetenciones && version != "2.0") || !doc.Dom)
    return kE_FAIL;
  // `address` is assigned only after a composer returns completely, so after any throw it keeps
  // its old contents; catch(...) also covers allocation failures.
  try {
    address = doc.DocumentKind == kKindCfdi ? CfdiAddress(doc) : RetencionesAddress(doc);
    return kS_OK;
  } catch (...) {
    return kE_FAIL;
  }
}

}  // namespace flnx::timbrado
