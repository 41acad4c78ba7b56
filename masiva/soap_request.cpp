/*
 * Posts one signed SOAP request and turns its reply into a result text. The constructor fixes the
 * endpoint from the configured request or package host, and the SOAPAction from the operation's
 * address. Send posts body_, which a derived request fills, then checks the transport, the HTTP
 * status and the XML before calling the virtual GetResult. Empty text is the failure signal on
 * every path.
 */
#include "masiva/soap_request.h"

#include "foundation/http_transport.h"
#include "platform/com_error.h"
#include "platform/settings.h"

namespace flnx::masiva {

SoapRequestBase::SoapRequestBase(Logger& log, const OperationAddress& address)
    : log_(log),
      name_(address.name),
      endpoint_("https://" + (address.packageHost ? MasivaPackageHost() : MasivaRequestHost()) +
                std::string(address.path)),
      soapAction_(std::string(address.actionNamespace) + std::string(address.actionPath)) {}

// The base reads nothing, so a request that does not override GetResult always returns empty text.
std::string SoapRequestBase::GetResult(const xml::Document&) { return {}; }

http::Timeouts SoapRequestBase::ExchangeTimeouts() const { return http::StandardTimeouts(); }

std::string SoapRequestBase::Send(std::string_view authorization) {
  // Sending before a body is built logs Body.Empty and makes no network call.
  if (body_.empty()) {
    log_.Log2("SoapRequestBase", "Body.Empty");
    return {};
  }
  int status = 0;
  std::string statusText, replyText;
  try {
    http::HttpRequest request;
    request.Open("POST", endpoint_);
    request.SetHeader("Content-Type", "text/xml; charset=utf-8");
    request.SetHeader("SOAPAction", soapAction_);
    if (!authorization.empty()) request.SetHeader("Authorization", authorization);
    request.SetTimeouts(ExchangeTimeouts());
    request.Send(body_);
    status = request.Status();
    statusText = request.StatusText();
    replyText = request.ResponseText();
  } catch (const ComError& e) {
    log_.Log2("SoapRequestBase.Send.Error", "FLNX_ERROR_NET");
    log_.Log2("SoapRequestBase.Send.Error", std::string(NetworkErrorMessage) + e.Description() + e.ErrorMessage());
    return {};
  }
  // Any status but 200 is a failure; the reply body, when present, is logged as well.
  if (status != 200) {
    log_.Log2("SoapRequestBase.Send.Error", "FLNX_ERROR_WS");
    log_.Log2("SoapRequestBase.Send.Error", statusText);
    if (!replyText.empty()) log_.Log2("SoapRequestBase.Send.Error.Content", replyText);
    return {};
  }
  log_.Log2("SoapRequestBase", "Request.Passed");
  xml::Document reply;
  if (!reply.LoadXml(replyText, ReplyParseOptions())) {
    log_.Log2("SoapRequestBase", "Response.InvalidXML");
    return {};
  }
  log_.Write("|*|SoapRequestBase.Success|GetResult.Call|" + name_ + "|*|\n");
  try {
    return GetResult(reply);
  } catch (const ComError&) {
    // A reply the request cannot read counts as a reply without result.
    return {};
  }
}

}  // namespace flnx::masiva
