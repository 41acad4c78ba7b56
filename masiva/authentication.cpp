/*
 * Builds and reads the Autentica exchange. BuildRequest signs a Timestamp block with the caller's
 * key, wraps the Timestamp, the certificate and the signature in a SOAP envelope, and keeps that
 * envelope in body_. The inherited Send then posts it, and GetResult turns the reply's
 * AutenticaResult into the authorization value that later requests carry. BuildRequest must run
 * before Send so that body_ holds this envelope.
 */
#include "masiva/authentication.h"

#include "foundation/text_ops.h"
#include "foundation/time_stamp.h"
#include "foundation/dom_helpers.h"
#include "masiva/canonical_text.h"
#include "masiva/signing.h"
#include "platform/system_info.h"
#include "platform/uuid.h"

namespace flnx::masiva {

Authentication::Authentication(Logger& log) : SoapRequestBase(log, kAuthenticationAddress) {
  log_.Log2("Authentication", "Initialized");
}

std::string Authentication::BuildRequest(X509* cert, EVP_PKEY* key) {
  // One reading of the clock: two could straddle a second and stretch the window the SAT checks.
  const std::time_t now = CurrentTime();
  // Created lies 60 seconds before the single clock reading and Expires, through the negative
  // offset, a day after it. The fixed ".000Z" is appended to each whole-second text.
  const std::string created = UtcIsoSecondsBefore(now, 60) + ".000Z";
  const std::string expires = UtcIsoSecondsBefore(now, -86400) + ".000Z";
  const auto uuid = NewUuidText();
  // Returns this marker instead of an envelope, and body_ keeps whatever it held before.
  if (!uuid) return "GeneraUUID.Failed";
  const std::string tokenId = "uuid-" + *uuid + "-1";
  const std::string timestampContent = "<u:Created>" + CanonicalText(created) + "</u:Created><u:Expires>" +
                                       CanonicalText(expires) + "</u:Expires></u:Timestamp>";

  // The digest covers the Timestamp with its own xmlns:u declaration written in, while the
  // envelope declares that namespace only on Envelope. Both copies share timestampContent, so the
  // digested content and the sent content stay the same bytes.
  const std::string digestValue =
      Sha1DigestBase64("<u:Timestamp xmlns:u=\"" + std::string(kWsuNs) + "\" u:Id=\"_0\">" + timestampContent);
  // The key signs the SignedInfo text built around this digest, and its "#_0" reference must match
  // u:Id="_0" on the Timestamp.
  const auto signatureValue = RsaSha1SignBase64(MasivaSignedInfo(digestValue), key);
  if (!signatureValue) {
    log_.Log2("Authentication", "Signature.Failed");
    return {};
  }
  const std::string certificate = CertificateText(cert);
  std::string body;
  // The pieces are appended in document order. tokenId appears twice so that the KeyInfo reference
  // points at the BinarySecurityToken.
  for (const std::string_view piece :
       {std::string_view("<s:Envelope xmlns:s=\""), kSoapEnvelopeNs, std::string_view("\" xmlns:u=\""), kWsuNs,
        std::string_view("\"><s:Header><o:Security s:mustUnderstand=\"1\" xmlns:o=\""), kWsseNs,
        std::string_view("\"><u:Timestamp u:Id=\"_0\">"), std::string_view(timestampContent),
        std::string_view("<o:BinarySecurityToken u:Id=\""), std::string_view(tokenId),
        std::string_view("\" ValueType=\""), kX509v3, std::string_view("\" EncodingType=\""), kBase64Binary,
        std::string_view("\">"), std::string_view(certificate),
        std::string_view("</o:BinarySecurityToken><Signature xmlns=\""), kDsigNs,
        std::string_view("\"><SignedInfo><CanonicalizationMethod Algorithm=\""), kExcC14n,
        std::string_view("\"/><SignatureMethod Algorithm=\""), kRsaSha1,
        std::string_view("\"/><Reference URI=\"#_0\"><Transforms><Transform Algorithm=\""), kExcC14n,
        std::string_view("\"/></Transforms><DigestMethod Algorithm=\""), kSha1,
        std::string_view("\"/><DigestValue>"), std::string_view(digestValue),
        std::string_view("</DigestValue></Reference></SignedInfo><SignatureValue>"),
        std::string_view(*signatureValue),
        std::string_view("</SignatureValue><KeyInfo><o:SecurityTokenReference><o:Reference ValueType=\""), kX509v3,
        std::string_view("\" URI=\"#"), std::string_view(tokenId),
        std::string_view("\"/></o:SecurityTokenReference></KeyInfo></Signature></o:Security></s:Header>"
                         "<s:Body><Autentica xmlns=\""),
        kAuthNamespace, std::string_view("\"/></s:Body></s:Envelope>")}) {
    body.append(piece);
  }
  // Stored for Send; the returned value is a copy of the same text.
  body_ = body;
  return body;
}

std::string Authentication::GetResult(const xml::Document& reply) {
  const xml::Node result = FindNodeByName(&reply, "AutenticaResult");
  if (!result) {
    log_.Log2("Authentication.GetResult", "Result.NotFound");
    return {};
  }
  log_.Log3("Authentication", "GetResult", "Found");
  // The text is unescaped with UnescapeAmpEnye before SatAuthorizationValue wraps it.
  const std::string token = UnescapeAmpEnye(result.Text());
  // Only kMasked is logged, never the token itself.
  log_.Log4("Authentication", "GetResult", "Value", kMasked);
  return SatAuthorizationValue(token);
}

}  // namespace flnx::masiva
