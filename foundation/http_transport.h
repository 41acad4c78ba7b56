// The two calls that carry every request to the PAC's web service host (ServiceHost(), see
// platform/settings.h): a SOAP 1.1 post and a JSON request. Both are synchronous, log each stage
// under "Comm" into the caller's Logger, and report a failure once through the caller's
// ErrorCallback before returning E_FAIL. Neither reads or builds a SOAP envelope.
//
// Safety rules of the underlying client (platform/http): TLS verification always on, no redirect
// followed, 30 s to connect and 300 s for the whole exchange; running out of either is a network
// failure. The debug copy of a SOAP request shows the content of every keypwd and keyBase64
// element as "*****"; request headers (the apikey among them) are never logged.
#pragma once

#include <rapidjson/fwd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/logger.h"
#include "platform/com_error.h"

namespace flnx {

// Put in front of the error's texts when a request fails for want of a network exchange.
inline constexpr std::string_view NetworkErrorMessage =
    "Error general de comunicacion, es posible que no tenga internet o que un antivirus o firewall "
    "impida la conexion de la aplicacion --";

// Receives a failed call's code and text, once, on the caller's thread, before the call returns.
// It must hold a target: an empty one throws std::bad_function_call to the caller.
using ErrorCallback = std::function<void(std::int32_t code, const std::string& text)>;

// POSTs `body` (UTF-8) to http(s)://ServiceHost() + path with the headers "SOAPAction" (as given,
// unquoted) and "Content-Type: text/xml; charset=utf-8". Status 200: `response` receives the
// answer decoded by its charset (UTF-8) and the result is 0. Another status: callback (-10, the
// status text), E_FAIL. No exchange (refused, unresolved, TLS, time-out): callback
// (-11, NetworkErrorMessage + description + system message), E_FAIL. `response` changes only on
// success.
HResult InvokeSoap(bool useHttps, std::string_view path, std::string_view soapAction,
                   std::string_view body, std::string& response, ErrorCallback onError, Logger& log);

// Sends `body` (UTF-8; an empty one sends no body) with `method` to http(s)://ServiceHost() + path
// with the headers "Content-Type: application/json" and "apikey". Status 200 with a non-empty
// answer: the answer is converted to Windows-1252 and parsed into `answer` with RapidJSON's
// default flags, so the document's strings hold WINDOWS-1252 BYTES, not UTF-8 (convert with
// AnsiToUtf8 before mixing them with other text); result 0. Failures, each after one callback:
// (3, status text) for a status other than 200 or an empty answer; (2, "Request.Create.Error")
// when no request object can be made; (2, NetworkErrorMessage + description + system message)
// for no exchange; (2, "JSONINVALID") when the answer is not one JSON value. `answer` is
// untouched unless the answer reached the parser.
HResult InvokeRestJson(bool useHttps, std::string_view method, std::string_view path,
                       std::string_view apiKey, std::string_view body, rapidjson::Document& answer,
                       ErrorCallback onError, Logger& log);

// The answer step of InvokeRestJson, apart from the exchange: a received status, status text and
// decoded answer text become its result, callback and log lines as described there.
HResult ReadRestJsonAnswer(int status, std::string_view statusText, std::string_view text,
                           rapidjson::Document& answer, const ErrorCallback& onError, Logger& log);

// The body as the debug log shows it: the content of every element whose local name is keypwd
// or keyBase64 (any prefix, any letter case) replaced by "*****", CDATA sections included.
std::string MaskSoapSecrets(std::string_view body);

}  // namespace flnx
