/*
 * Sends SOAP and JSON REST requests to the service host and reports each failure through the
 * caller's ErrorCallback with a code and a text, returning E_FAIL. Each call records its outcome
 * in an Exchange inside a try block and only afterwards logs and calls the callback, so exceptions
 * raised by the callback are not taken for network errors. InvokeRestJson passes a received answer
 * to ReadRestJsonAnswer, which checks the status and parses the JSON. MaskSoapSecrets hides key
 * passwords and key data before a SOAP body reaches the debug log.
 */
#include "foundation/http_transport.h"

#include <rapidjson/document.h>

#include <cstdio>
#include <optional>
#include <stdexcept>

#include "platform/http/http_request.h"
#include "platform/settings.h"
#include "platform/text.h"

namespace flnx {
namespace {

std::string ServiceAddress(bool useHttps, std::string_view path) {
  std::string address = useHttps ? "https://" : "http://";
  address += ServiceHost();
  address.append(path);
  return address;
}

std::string NetworkFailureText(const ComError& e) {
  std::string text(NetworkErrorMessage);
  text += e.Description();
  text += e.ErrorMessage();
  return text;
}

std::string HexHResult(HResult hr) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%x", static_cast<unsigned>(hr));
  return buf;
}

// Only the local name after the last colon counts, compared without regard to case, so "ns:KeyPwd"
// is secret too.
bool IsSecretElement(std::string_view qualifiedName) {
  const std::size_t colon = qualifiedName.rfind(':');
  const std::string_view local = colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
  return EqualsNoCase(local, "keypwd") || EqualsNoCase(local, "keyBase64");
}

// A name ends at '>', '/' or C-locale white space. The name of a closing tag is therefore empty,
// since its '/' ends it at once.
bool IsNameEnd(char c) { return c == '>' || c == '/' || IsCSpace(static_cast<unsigned char>(c)); }

// Position just after the '>' that ends the tag opened at `from`, quoted values skipped.
std::size_t TagEnd(std::string_view text, std::size_t from) {
  // quote holds the open quote character, so a '>' inside an attribute value does not end the tag.
  char quote = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// Where the closing tag of `name` begins, CDATA sections skipped; npos when there is none.
std::size_t ClosingTag(std::string_view text, std::size_t from, std::string_view name) {
  std::size_t i = from;
  while ((i = text.find('<', i)) != std::string_view::npos) {
    // A CDATA section is skipped whole; one that never closes gives npos.
    if (text.compare(i, 9, "<![CDATA[") == 0) {
      const std::size_t end = text.find("]]>", i + 9);
      if (end == std::string_view::npos) return end;
      i = end + 3;
      continue;
    }
    // The name must be followed by '>', '/' or white space, so "</keypwdX" is not taken for the
    // end of keypwd. The bounds check requires a character after the name.
    if (text.compare(i, 2, "</") == 0 && text.compare(i + 2, name.size(), name) == 0 &&
        i + 2 + name.size() < text.size() && IsNameEnd(text[i + 2 + name.size()]))
      return i;
    ++i;
  }
  return std::string_view::npos;
}

// What one exchange ended in; the callback and the closing lines come after the guarded part, so
// that nothing the callback raises is mistaken for a network failure.
struct Exchange {
  enum class Outcome { kAnswered, kNetworkError, kCreateError } outcome = Outcome::kAnswered;
  int status = 0;
  std::string statusText;
  std::string text;
  std::optional<ComError> error;
};

}  // namespace

std::string MaskSoapSecrets(std::string_view body) {
  std::string out;
  out.reserve(body.size());
  std::size_t copied = 0;
  std::size_t i = 0;
  // copied marks how much of body has already gone into out; the text between masked values is
  // copied only when the next secret is found.
  while ((i = body.find('<', i)) != std::string_view::npos) {
    std::size_t nameEnd = i + 1;
    while (nameEnd < body.size() && !IsNameEnd(body[nameEnd])) ++nameEnd;
    const std::string_view name = body.substr(i + 1, nameEnd - i - 1);
    // Comments, declarations, processing instructions, closing tags and non-secret elements move
    // the search on by one character.
    if (name.empty() || name.front() == '!' || name.front() == '?' || !IsSecretElement(name)) {
      ++i;
      continue;
    }
    const std::size_t contentStart = TagEnd(body, nameEnd);
    if (contentStart == std::string_view::npos) break;
    if (body[contentStart - 2] == '/') {  // <keypwd/> holds nothing
      i = contentStart;
      continue;
    }
    // For "<keypwd a='1'>abc</keypwd>", this keeps "<keypwd a='1'>", writes kMasked in place of
    // "abc", and resumes copying at "</keypwd>".
    out.append(body.substr(copied, contentStart - copied));
    out.append(kMasked);
    const std::size_t closing = ClosingTag(body, contentStart, name);
    // An element that is never closed is masked to the end: better too much than a secret.
    copied = closing == std::string_view::npos ? body.size() : closing;
    if (closing == std::string_view::npos) break;
    i = closing + 1;
  }
  out.append(body.substr(copied));
  return out;
}

HResult InvokeSoap(bool useHttps, std::string_view path, std::string_view soapAction,
                   std::string_view body, std::string& response, ErrorCallback onError, Logger& log) {
  const std::string address = ServiceAddress(useHttps, path);
  Exchange x;
  try {
    http::HttpRequest request;
    request.Open("POST", address);
    request.SetHeader("SOAPAction", soapAction);
    request.SetHeader("Content-Type", "text/xml; charset=utf-8");
    // The body is masked only for the debug line; the request sends it unchanged.
    if (log.IsDebug()) log.LogDebug6("Comm", "Invoke", "POST", address, soapAction, MaskSoapSecrets(body));
    request.Send(body);
    x.text = request.ResponseText();
    x.status = request.Status();
    x.statusText = request.StatusText();
  } catch (const ComError& e) {
    x.outcome = Exchange::Outcome::kNetworkError;
    x.error = e;
  }
  // A network failure reports -11 with the exception's description and message; a non-200 status
  // reports -10 with the status text.
  if (x.outcome == Exchange::Outcome::kNetworkError) {
    log.Log3("Comm", "Invoke", "Exception");
    onError(-11, NetworkFailureText(*x.error));
    return kE_FAIL;
  }
  if (!x.text.empty()) log.LogDebug3("Comm", "ResponseBody", x.text);
  if (x.status != 200) {
    onError(-10, x.statusText);
    log.Log3("Comm", "Invoke", "Failed");
    return kE_FAIL;
  }
  response = std::move(x.text);
  log.Log3("Comm", "Invoke", "Passed");
  return kS_OK;
}

HResult InvokeRestJson(bool useHttps, std::string_view method, std::string_view path,
                       std::string_view apiKey, std::string_view body, rapidjson::Document& answer,
                       ErrorCallback onError, Logger& log) {
  const std::string address = ServiceAddress(useHttps, path);
  log.LogDebug5("Comm", "Request", method, address, body);
  Exchange x;
  try {
    // The request lives in an optional so that a failure to create it can be told apart from a
    // failure while sending. The first reports "Request.Create.Error" and the second the exception
    // text, both with code 2.
    std::optional<http::HttpRequest> request;
    try {
      request.emplace();
    } catch (const ComError&) {
      x.outcome = Exchange::Outcome::kCreateError;
    }
    if (request) {
      log.Log3("Comm", "Request.Create", "OK");
      request->Open(method, address);
      log.Log3("Comm", "Request.Open", "OK");
      request->SetHeader("Content-Type", "application/json");
      request->SetHeader("apikey", apiKey);
      request->Send(body);
      log.Log3("Comm", "Request.Send", "OK");
      x.status = request->Status();
      x.statusText = request->StatusText();
      log.Log4("Comm", "Response.Status", std::to_string(x.status), x.statusText);
      x.text = request->ResponseText();
    }
  } catch (const ComError& e) {
    x.outcome = Exchange::Outcome::kNetworkError;
    x.error = e;
  }
  switch (x.outcome) {
    case Exchange::Outcome::kCreateError:
      log.Log2("Comm", "Exception");
      onError(2, "Request.Create.Error");
      return kE_FAIL;
    case Exchange::Outcome::kNetworkError:
      log.Log5("Comm", "Exception", x.error->Description(), x.error->ErrorMessage(), HexHResult(x.error->Code()));
      onError(2, NetworkFailureText(*x.error));
      return kE_FAIL;
    case Exchange::Outcome::kAnswered:
      break;
  }
  return ReadRestJsonAnswer(x.status, x.statusText, x.text, answer, onError, log);
}

HResult ReadRestJsonAnswer(int status, std::string_view statusText, std::string_view text,
                           rapidjson::Document& answer, const ErrorCallback& onError, Logger& log) {
  // A non-200 status or an empty body reports code 3 with the status text; a body that is not JSON
  // reports code 2 and "JSONINVALID".
  if (status != 200 || text.empty()) {
    onError(3, std::string(statusText));
    log.Log3("Comm", "Invoke", "Failed");
    log.LogDebug3("Comm", "ResponseBody", text);
    return kE_FAIL;
  }
  log.Log3("Comm", "Invoke", "Passed");
  // The answer is parsed from the code-page text, so its strings hold Windows-1252 bytes rather
  // than UTF-8.
  const std::string ansi = Utf8ToAnsi(text);
  // Iterative: the recursive reader runs out of stack on an answer nested some 100000 deep.
  answer.Parse<rapidjson::kParseIterativeFlag>(ansi.c_str(), ansi.size());
  log.LogDebug3("Comm", "Response.Content", text);
  if (answer.HasParseError()) {
    onError(2, "JSONINVALID");
    return kE_FAIL;
  }
  return kS_OK;
}

}  // namespace flnx
