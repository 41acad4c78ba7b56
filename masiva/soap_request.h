// The base of the four requests of the SAT's bulk-download service and their transport: a
// synchronous SOAP 1.1 POST over HTTPS through the platform HTTP client, whose reply is parsed and
// read by the request's own GetResult. Every failure is written to the session's log and answered
// with an empty text; nothing is raised to the driver.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/logger.h"
#include "masiva/masiva_constants.h"
#include "platform/http/http_request.h"
#include "platform/xml/document.h"

namespace flnx::masiva {

class SoapRequestBase {
 public:
  // Endpoint "https://" + the operation's host (read from the settings now) + its path.
  SoapRequestBase(Logger& log, const OperationAddress& address);
  virtual ~SoapRequestBase() = default;
  SoapRequestBase(const SoapRequestBase&) = delete;
  SoapRequestBase& operator=(const SoapRequestBase&) = delete;

  // Posts Body with the Authorization header when `authorization` is non-empty; the result of
  // GetResult on the reply, or empty text on any failure.
  std::string Send(std::string_view authorization);

  std::int32_t Status() const { return status_; }
  const std::string& Body() const { return body_; }
  const std::string& Name() const { return name_; }
  const std::string& Endpoint() const { return endpoint_; }
  const std::string& SoapAction() const { return soapAction_; }

 protected:
  // Reads the parsed reply; the base finds nothing.
  virtual std::string GetResult(const xml::Document& reply);
  // What the exchange may take; a download overrides it.
  virtual http::Timeouts ExchangeTimeouts() const;
  virtual xml::ParseOptions ReplyParseOptions() const { return {}; }

  Logger& log_;
  std::int32_t status_ = 0;
  std::string body_;

 private:
  std::string name_;
  std::string endpoint_;
  std::string soapAction_;
};

}  // namespace flnx::masiva
