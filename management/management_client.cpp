/*
 * Carries out one exchange with the management service and turns the reply into the result.
 * Request opens, sends and reads an HttpRequest and keeps the answer's text in ReplyText.
 * ReadReply then parses that text into Reply and fills ExitCode and Message. The constructor
 * writes the session banner before any request can run, and the destructor logs the end without
 * letting a logging failure escape. An empty answer leaves ReplyText as it was.
 */
#include "management/management_client.h"

#include <optional>

#include "document/processing_state.h"
#include "foundation/text_ops.h"
#include "foundation/time_stamp.h"
#include "management/json_body.h"
#include "management/json_reply.h"
#include "foundation/build_identity.h"
#include "management/rest_text.h"
#include "platform/com_error.h"
#include "platform/http/http_request.h"
#include "platform/settings.h"
#include "platform/text.h"

namespace flnx::management {

// usuario is percent-encoded into a single segment, but tail is appended as given, so callers must
// encode their own segments within it.
std::string ManagementAddress(std::string_view usuario, std::string_view tail) {
  // The requests carry the API key and passwords in clear: they never travel without TLS.
  std::string address = "https://" + ServiceHost() + "/flnxrest/api/mgmt/" + PathSegment(usuario);
  address.append(tail);
  return address;
}

ManagementClient::ManagementClient(std::string_view logPath, bool debug)
    : Log(std::string(logPath), true, debug || EndsWithNoCase(logPath, ".debug")) {
  Log.Write(SessionBanner(Platform));
  Log.Write("CurrentDatetime: " + NowLocalIso() + "\n");
  Log.Write(std::string("isDebug: ") + (Log.IsDebug() ? "YES" : "NO") + "\n");
  Log.Log2("Protocol", "HTTPS");
}

ManagementClient::~ManagementClient() {
  // A destructor must not throw, so a failing log write is swallowed here.
  try {
    Log.Log2("Instance", "Destroy");
  } catch (...) {
  }
}

std::int32_t ManagementClient::Request(std::string_view method, std::string_view url, std::string_view apikey,
                                       std::string_view body) {
  Log.LogDebug3("FLNX.Management.Request", method, url);
  std::optional<http::HttpRequest> request;
  try {
    request.emplace();
  } catch (const ComError&) {
    Log.Log2("FLNX.Management.Error", "Request.Create.Error");
    return kCommError;
  }
  Log.Log2("FLNX.Management.Request.Create", "OK");
  try {
    request->Open(method, url);
    Log.Log2("FLNX.Management.Request.Open", "OK");
    request->SetHeader("Content-Type", "application/json");
    request->SetHeader("apikey", apikey);
    // The body is logged only in debug mode, and even then with its password values masked.
    if (!body.empty() && Log.IsDebug()) Log.Log2("FLNX.Management.Request.Body", MaskBodyPasswords(body));
    request->Send(body);
    Log.Log2("FLNX.Management.Request.Send", "OK");
    Log.Log3("FLNX.Management.Response.Status", FormatNumber(request->Status(), "%i"), request->StatusText());
    // The status is only logged: the service answers its own errors with JSON under any status.
    if (std::string text = request->ResponseText(); !text.empty()) ReplyText = std::move(text);
  } catch (const ComError& e) {
    Log.Log5("FLNX.Management.Request.Error", "MANAGEMENT_ERROR_COMM", e.Description(), e.ErrorMessage(),
             "0x" + FormatNumber(e.Code(), "%lx"));
    return kCommError;
  }
  // The request object is released before parsing; from here on only ReplyText is needed.
  request.reset();
  if (ReplyText.empty()) return kEmptyReply;
  return ReadReply();
}

std::int32_t ManagementClient::ReadReply() {
  // The reply is parsed in its Windows-1252 form, so its strings must pass through TextOf to come
  // back as UTF-8.
  const std::string ansi = Utf8ToAnsi(ReplyText);
  // Iterative: the recursive reader runs out of stack on a reply nested some 100000 deep.
  Reply.Parse<rapidjson::kParseIterativeFlag>(ansi.data(), ansi.size());
  if (Reply.HasParseError()) {
    Log.Log2("FLNX.Management.Response.Error", "MANAGEMENT_ERROR_JSONINVALID");
    // Text that fails to parse is shown only in debug mode, while a reply that parses is always
    // logged.
    if (Log.IsDebug()) Log.Log2("FLNX.Management.Response.Content", ReplyText);
    return kInvalidReply;
  }
  Log.Log2("FLNX.Management.Response.Content", ReplyText);
  // Every operation reports a malformed reply under the same key.
  const rapidjson::Value* exitCode = MemberOf(Reply, "exitcode");
  if (!exitCode || !exitCode->IsInt()) {
    Log.Log2("FLNX.Management.EmisorAdd.Error", "JsonParse.exitcode.invalid");
    return kInvalidReply;
  }
  // For example, {"exitcode":0,"msg":"OK"} returns 0 and sets Message to "OK".
  ExitCode = exitCode->GetInt();
  Log.Log3("FLNX.Management.Response.Result", "ExitCode", FormatNumber(ExitCode, "%i"));
  const rapidjson::Value* message = StringMember(Reply, "msg");
  if (!message) {
    Log.Log2("FLNX.Management.EmisorAdd.Error", "JsonParse.msg.invalid");
    return kInvalidReply;
  }
  Message = TextOf(*message);
  Log.Log3("FLNX.Management.Response.Result", "Message", Message);
  return ExitCode;
}

}  // namespace flnx::management
