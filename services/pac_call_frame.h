// The steps every one-shot PAC operation shares, run on the operation's session: the CSD pair
// check and the CSD as base64, the demo switch and its banner, the call with the parse of the
// reply and its answer element (named after the session's brand tag), the standard answer lines,
// the integer reading of a code, the result pairs and the result file.
//
// Result pairs are kept on one line: control characters (CR and LF among them) in a value become
// blanks, so no value, whether from the caller or from the PAC, adds a line to a result file.
// A result file, or another output file of an operation, that cannot be written turns the
// operation's result into kOutputNotWritten.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/pac_endpoints.h"
#include "platform/xml/document.h"
#include "services/static_operations.h"

namespace flnx::misc {

// What the saved documents (an acknowledgement, a retrieved CFDI) begin with.
inline constexpr std::string_view kUtf8Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// FLNX_ERROR_NOFILE: the PAC answered, but an output file of the call could not be written.
inline constexpr std::int32_t kOutputNotWritten = -17;

// The leading decimal integer as atoi reads it: C-locale white space skipped, an optional sign,
// the digits up to the first other character; 0 when there are none. Saturates at the int range.
std::int32_t LeadingInteger(std::string_view text);

// The value with every control character (below 0x20, and 0x7F) replaced by a blank.
std::string OneLineValue(std::string_view value);
// Appends the pair with its value kept on one line.
void AddResultValue(StaticOperations& session, std::string_view key, std::string_view value);

// F3: the pair check. 0 when the certificate belongs to `rfc` and the key opens with the password
// and matches it; otherwise the check's log text and the refusal line are logged and the check's
// code (-3, -4, -6, -7 or -8) is returned. `result` becomes -20 as the check starts.
std::int32_t CheckCsdPair(StaticOperations& session, std::string_view rfc, std::string_view csd, std::string_view key,
                          std::string_view keyPwd, std::int32_t& result);

// F4: a file's base64 text, empty when it cannot be read.
std::string FileBase64OrEmpty(std::string_view path);

// F6 and F8: DemoMode from the RFC and the mode, and the DEMO or PROD banner.
void SelectDemoService(StaticOperations& session, std::string_view rfc, std::string_view mode);
std::string DemoBanner(bool demo);
// The SOAP operation name: the operation's name, with "_DEMO" in demo mode.
std::string DemoOperationName(const StaticOperations& session);

struct ReplyOptions {
  bool debugLine = false;                             // F11's ("soapResponse", reply) debug line
  std::string_view parseError = "FLNX_ERROR_SERVER";  // third field of the first parse-error line
  bool largeText = false;                             // replies that carry whole documents
};

// What came of a call (F10 to F12).
struct PacReply {
  enum class Outcome { Answered, TransportFailed, Unreadable };
  Outcome outcome = Outcome::Unreadable;
  std::int32_t transportCode = 0;  // -10 (HTTP status) or -11 (no exchange) when TransportFailed
  xml::Document document;          // the parsed reply when Answered
  xml::Node answer;                // its first element named after the brand tag

  bool Answered() const { return outcome == Outcome::Answered; }
};

// F10 to F12: posts the request with the session's HTTPS switch and error callback, logs
// ("Invoke", "Failed") after a transport failure, parses the reply and finds the answer element.
// A reply that is not XML logs the two "Response.Error" lines; one without the answer element logs
// ("Response.Error", "Answer.NotFound", brand tag) and the reply.
PacReply CallPac(StaticOperations& session, const PacAddress& address, std::string_view request,
                 const ReplyOptions& options = {});

// The reading step of CallPac on a reply already received: the reply's debug line when asked
// for, the parse and the answer element, with the same log lines.
PacReply ReadPacReply(StaticOperations& session, std::string_view text, const ReplyOptions& options = {});

// Every element below the document element whose qualified name is exactly `name`, in document
// order.
std::vector<xml::Node> ElementsNamed(const xml::Document& document, std::string_view name);

// F12 and F13: "code", "status" and "pac" of the answer element, with the three answer lines.
struct StandardAnswer {
  std::string code, status, pac;
};
StandardAnswer ReadStandardAnswer(StaticOperations& session, xml::Node answer);

// F15's first pairs (EXITCODE, COMMINFO) and last pairs (MODO, PAC, FECHAHORA, FUNCTIONCALL).
void AddExitPairs(StaticOperations& session, const StandardAnswer& answer);
void AddClosingPairs(StaticOperations& session, bool demo, std::string_view pac);

// SaveResultFile; `result` unchanged when the file was written or skipped, else kOutputNotWritten.
std::int32_t SaveResults(StaticOperations& session, std::string_view resultFile, std::int32_t result);

// The session of a PAC export: its brand, log file and transport, debug lines when the mode is
// exactly "debug".
SessionOptions PacSession(std::int32_t brandCode, std::string_view logFile, bool useHttps, std::string_view mode = {});

// Runs an operation's steps. An error they raise (an XML engine or memory failure) ends the
// operation with the line ("FLNX", op, "Error", what); its result keeps the value it had.
void RunGuarded(StaticOperations& session, const std::function<void()>& steps);

}  // namespace flnx::misc
