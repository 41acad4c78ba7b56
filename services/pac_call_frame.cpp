/*
 * Runs the shared frame of a one-shot PAC operation on a caller's StaticOperations session. A
 * worker checks the CSD pair with CheckCsdPair and picks demo or production with
 * SelectDemoService. It then posts its request through CallPac, which hands the reply text to
 * ReadPacReply to parse it and find the brand-tag answer, reads the standard answer, and appends
 * result pairs that SaveResults writes. The session's OperationName labels every log line, its Log
 * receives them, and its DemoMode and BrandTag steer the banner, the SOAP name and the answer
 * lookup. RunGuarded turns a thrown std::exception into one log line and leaves the result
 * untouched.
 */
#include "services/pac_call_frame.h"

#include <exception>
#include <limits>

#include "foundation/dom_helpers.h"
#include "foundation/file_helpers.h"
#include "foundation/http_transport.h"
#include "foundation/test_taxpayer.h"
#include "foundation/time_stamp.h"
#include "services/static_operations.h"
#include "stamping/key_pair.h"

namespace flnx::misc {
namespace {

// The C locale's isspace set: the blank plus tab, line feed, vertical tab, form feed and carriage
// return (0x09 to 0x0D).
bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

// Worked examples: "  -42abc" skips two blanks, reads the sign, stops at 'a' and returns -42;
// "abc", "" and "+" return 0; "99999999999" returns INT32_MAX.
std::int32_t LeadingInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  // One past INT32_MAX, so a negative text can reach INT32_MIN exactly while a positive one is
  // capped one lower.
  constexpr std::int64_t kLimit = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Clamping on every digit keeps value under 10 × kLimit + 9, well inside int64, however many
    // digits follow.
    if (value > kLimit) value = kLimit;
  }
  // -kLimit is exactly INT32_MIN, so "-2147483648" and any longer negative saturate there.
  if (negative) return std::int32_t(-value);
  // kLimit itself does not fit an int32: "2147483648" and anything larger return INT32_MAX.
  return std::int32_t(value >= kLimit ? kLimit - 1 : value);
}

std::string OneLineValue(std::string_view value) {
  std::string out(value);
  for (char& c : out)
    if ((unsigned char)c < 0x20 || c == 0x7F) c = ' ';
  return out;
}

void AddResultValue(StaticOperations& session, std::string_view key, std::string_view value) {
  session.AddResultPair(key, OneLineValue(value));
}

// `result` is handed straight to CerKeyMatch, so its value afterwards is whatever the check left
// there; this wrapper only adds the failure logging.
std::int32_t CheckCsdPair(StaticOperations& session, std::string_view rfc, std::string_view csd, std::string_view key,
                          std::string_view keyPwd, std::int32_t& result) {
  std::string message, checkLog;
  const std::int32_t code = CerKeyMatch(rfc, csd, key, keyPwd, result, message, checkLog);
  // On success nothing is logged and the check's log text is dropped.
  if (code == 0) return 0;
  // On failure the check's own log text goes first, then the fixed refusal line, and the nonzero
  // code is passed back for the caller to stop on.
  session.Log.Write(checkLog);
  session.Log.Log4("FLNX", session.OperationName, "Response", "CSD/KEY are not pairs or keypass is invalid");
  return code;
}

// The status of ReadFileBase64 is not inspected; callers receive only the text it leaves.
std::string FileBase64OrEmpty(std::string_view path) {
  std::string text;
  ReadFileBase64(path, text);
  return text;
}

// DemoMode must be set here before DemoOperationName reads it. The banner is logged
// unconditionally, so each operation's log shows which service it used.
void SelectDemoService(StaticOperations& session, std::string_view rfc, std::string_view mode) {
  session.DemoMode = IsTestTaxpayer(rfc, mode);
  session.Log.Write(DemoBanner(session.DemoMode));
}

// Ten 11-character tags followed by "#####": 115 characters and a newline.
std::string DemoBanner(bool demo) {
  std::string banner;
  for (int i = 0; i < 10; ++i) banner += demo ? "##### DEMO " : "##### PROD ";
  return banner + "#####\n";
}

std::string DemoOperationName(const StaticOperations& session) {
  return session.DemoMode ? session.OperationName + "_DEMO" : session.OperationName;
}

PacReply CallPac(StaticOperations& session, const PacAddress& address, std::string_view request,
                 const ReplyOptions& options) {
  PacReply reply;
  const std::string& op = session.OperationName;
  std::string text;
  // The callback stores the transport code in `reply` by reference before calling the session's
  // handler, so the failure path below returns that code in reply.transportCode.
  const ErrorCallback onError = [&](std::int32_t code, const std::string& message) {
    reply.transportCode = code;
    session.OnError(code, message);
  };
  // A transport failure returns at once as TransportFailed. Any other reply goes to the parser,
  // whose default Unreadable outcome tells a bad reply apart from a failed exchange.
  if (Failed(InvokeSoap(session.UseHttps, address.path, address.action, request, text, onError, session.Log))) {
    session.Log.Log4("FLNX", op, "Invoke", "Failed");
    reply.outcome = PacReply::Outcome::TransportFailed;
    return reply;
  }
  return ReadPacReply(session, text, options);
}

PacReply ReadPacReply(StaticOperations& session, std::string_view text, const ReplyOptions& options) {
  // Outcome stays Unreadable on each early return. Only a parsed document that holds an answer
  // element reaches Answered.
  PacReply reply;
  const std::string& op = session.OperationName;
  if (options.debugLine) session.Log.LogDebug4("FLNX", op, "soapResponse", text);
  // The document is parsed into the returned reply itself, so reply.answer, found inside it,
  // travels with its document.
  if (!reply.document.LoadXml(text, {.allowHugeText = options.largeText})) {
    session.Log.Log4("FLNX", op, "Response.Error", options.parseError);
    session.Log.Log5("FLNX", op, "Response.Error", "Xml.Invalid", text);
    return reply;
  }
  reply.answer = FindElementByName(session.BrandTag, &reply.document);
  if (!reply.answer) {
    session.Log.Log5("FLNX", op, "Response.Error", "Answer.NotFound", session.BrandTag);
    session.Log.Log5("FLNX", op, "Response.Error", "Xml.Unexpected", text);
    return reply;
  }
  reply.outcome = PacReply::Outcome::Answered;
  return reply;
}

std::vector<xml::Node> ElementsNamed(const xml::Document& document, std::string_view name) {
  std::vector<xml::Node> found;
  const xml::Node root = document.DocumentElement();
  // With no document element the result is empty. The document element itself is never examined,
  // only its descendants.
  if (!root) return found;
  // Depth first, in document order, without recursion: replies may nest deeply.
  xml::Node node = root.FirstChildElement();
  while (node) {
    if (node.Name() == name) found.push_back(node);
    if (xml::Node child = node.FirstChildElement()) {
      node = child;
      continue;
    }
    while (node && node != root && !node.NextSiblingElement()) node = node.Parent();
    // Reaching root, or a null parent, gives an empty node and ends the loop.
    node = node && node != root ? node.NextSiblingElement() : xml::Node();
  }
  return found;
}

// The three values are logged as they stand, before any caller interprets the code.
StandardAnswer ReadStandardAnswer(StaticOperations& session, xml::Node answer) {
  StandardAnswer a{GetAttributeValue(answer, "code"), GetAttributeValue(answer, "status"),
                   GetAttributeValue(answer, "pac")};
  const std::string& op = session.OperationName;
  session.Log.Log5("FLNX", op, "Response", "ExitCode", a.code);
  session.Log.Log5("FLNX", op, "Response", "CommInfo", a.status);
  session.Log.Log5("FLNX", op, "Response", "PAC", a.pac);
  return a;
}

// Callers append these exit pairs before their own pairs and AddClosingPairs after them, so call
// order fixes the layout of the result file.
void AddExitPairs(StaticOperations& session, const StandardAnswer& answer) {
  AddResultValue(session, "EXITCODE", answer.code);
  AddResultValue(session, "COMMINFO", answer.status);
}

void AddClosingPairs(StaticOperations& session, bool demo, std::string_view pac) {
  // MODO, FECHAHORA and FUNCTIONCALL are built here and bypass OneLineValue; PAC comes from the
  // reply and is flattened.
  session.AddResultPair_MODO(demo ? "DEMO" : "PROD");
  AddResultValue(session, "PAC", pac);
  session.AddResultPair_FECHAHORA(NowLocalIso());
  session.AddResultPair_FUNCTIONCALL("FLNX_" + session.OperationName);
}

std::int32_t SaveResults(StaticOperations& session, std::string_view resultFile, std::int32_t result) {
  // Example: a PAC code 0 with an unwritable result path returns -17; a written or skipped file
  // keeps 0.
  return Failed(session.SaveResultFile(resultFile)) ? kOutputNotWritten : result;
}

SessionOptions PacSession(std::int32_t brandCode, std::string_view logFile, bool useHttps, std::string_view mode) {
  // Debug lines are on only when IsDebugMode accepts the mode; fields not named keep their
  // defaults.
  return {.brandCode = brandCode, .logPath = logFile, .useHttps = useHttps, .debug = IsDebugMode(mode)};
}

// Only std::exception is caught. The operation's result keeps whatever value it had at the throw,
// which is why workers set a failure value before their risky steps.
void RunGuarded(StaticOperations& session, const std::function<void()>& steps) {
  try {
    steps();
  } catch (const std::exception& e) {
    session.Log.Log4("FLNX", session.OperationName, "Error", e.what());
  }
}

}  // namespace flnx::misc
