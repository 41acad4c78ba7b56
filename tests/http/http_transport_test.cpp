// InvokeSoap and InvokeRestJson against the stand-in service host.
#include "foundation/http_transport.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <rapidjson/document.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "platform/http/http_request.h"
#include "standins/scoped_env.h"
#include "standins/standin_server.h"
#include "standins/standin_suite.h"

namespace flnx::test {
namespace {

// SOAP action sent in the SOAPAction header and echoed in the Invoke log line; the tests compare
// it byte for byte.
constexpr std::string_view kAction = "http://tempuri.org/TimbraCFDI";
// Request target the server must record; Address(kPath) builds the URL that the Invoke log line is
// expected to carry.
constexpr std::string_view kPath = "/timbrado/FLNXWS.asmx";

// One callback invocation, kept in arrival order so a test can check both the count and the code
// and text of each.
struct Call {
  std::int32_t code;
  std::string text;
};

// Each test gets a server from the suite, a debug logger, an empty call list and a "previous"
// response. It also gets FLNX_SERVICE_HOST pointed at that server.
class TransportTest : public StandInSuite {
 protected:
  std::string Address(std::string_view path) { return "http://" + Server().HostPort() + std::string(path); }

  // Records each call and marks it in the log, so the tests see where it came among the lines.
  ErrorCallback Callback(Logger* into = nullptr) {
    // Captures this, so the callback must not outlive the fixture. With into left null, the line
    // goes to the fixture's debug log, and the CALLBACK line then shows its place among the
    // transport's own lines.
    return [this, into](std::int32_t code, const std::string& text) {
      calls.push_back({code, text});
      (into ? *into : log).Log3("CALLBACK", std::to_string(code), text);
    };
  }

  // The path, action, response buffer and log are always the fixture's. Only the body and the
  // scheme vary.
  HResult Soap(std::string_view body, bool useHttps = false) {
    return InvokeSoap(useHttps, kPath, kAction, body, response, Callback(), log);
  }
  // The default key "K-123" is the value the JSON test later checks never appears in the log.
  HResult Json(std::string_view body, std::string_view apiKey = "K-123") {
    return InvokeRestJson(false, "POST", "/flnxrest/api/micro/u/e/localrfcvalidation", apiKey, body, answer,
                          Callback(), log);
  }

  // The third argument set to true makes this a debug log: the "|@|" lines appear here and never
  // in the default-constructed Logger instances the tests call quiet.
  Logger log{"", false, true};
  std::vector<Call> calls;
  // A sentinel value. Tests expect it unchanged after a failed call, which shows that a failure
  // never writes the response.
  std::string response = "previous";
  rapidjson::Document answer;
  // Declared after the other members so the suite's server already exists. Tests that need another
  // host set their own ScopedEnv on top of this one.
  ScopedEnv host_{"FLNX_SERVICE_HOST", Server().HostPort()};
};

TEST_F(TransportTest, SoapPostsTheStatedRequestAndTakesTheAnswer) {
  // Every request gets this answer. Its body is expected back in response unchanged.
  Server().Always({.headers = {{"Content-Type", "text/xml; charset=utf-8"}}, .body = "<r>a\xC3\xB1o</r>"});
  const std::string body = "<e>Jos\xC3\xA9 \xE2\x82\xAC</e>";
  EXPECT_EQ(Soap(body), kS_OK);

  const RecordedRequest r = Server().LastRequest();
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, kPath);
  EXPECT_EQ(r.body, body);
  // Exactly four headers, in this order, so the transport adds nothing else. Host and
  // Content-Length are checked by name only because their values depend on the port and the body.
  ASSERT_EQ(r.headers.size(), 4u);
  EXPECT_EQ(r.headers[0].first, "Host");
  EXPECT_EQ(r.headers[1], (std::pair<std::string, std::string>{"SOAPAction", std::string(kAction)}));
  EXPECT_EQ(r.headers[2], (std::pair<std::string, std::string>{"Content-Type", "text/xml; charset=utf-8"}));
  EXPECT_EQ(r.headers[3].first, "Content-Length");

  EXPECT_EQ(response, "<r>a\xC3\xB1o</r>");
  EXPECT_TRUE(calls.empty());
  // Debug lines are wrapped in "|@|" and plain lines in "|*|". The Invoke line carries the method,
  // full URL, action and body, and ResponseBody comes before the final Passed line.
  EXPECT_EQ(log.GetLogText(), "|@|Comm|Invoke|POST|" + Address(kPath) + "|" + std::string(kAction) + "|" + body +
                                  "|@|\n|@|Comm|ResponseBody|<r>a\xC3\xB1o</r>|@|\n|*|Comm|Invoke|Passed|*|\n");
}

// A 500 reports -10 with the server's reason phrase as text. The fault body is still logged at
// debug level but not stored in response.
TEST_F(TransportTest, SoapFaultReportsMinusTenWithTheStatusText) {
  const std::string fault = "<soap:Fault><faultstring>Servidor ocupado</faultstring></soap:Fault>";
  Server().Always({.status = 500, .reason = "Error Interno", .body = fault});
  EXPECT_EQ(Soap("<e/>"), kE_FAIL);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].code, -10);
  EXPECT_EQ(calls[0].text, "Error Interno");
  EXPECT_EQ(response, "previous");
  EXPECT_EQ(log.GetLogText(), "|@|Comm|Invoke|POST|" + Address(kPath) + "|" + std::string(kAction) +
                                  "|<e/>|@|\n|@|Comm|ResponseBody|" + fault +
                                  "|@|\n|*|CALLBACK|-10|Error Interno|*|\n|*|Comm|Invoke|Failed|*|\n");
}

TEST_F(TransportTest, SoapStatusesOtherThanTwoHundredFailAndRedirectsAreNotFollowed) {
  // A 202 proves that only 200 counts as success. The 302 points to port 1, so a followed redirect
  // would add a second request or a network error instead of -10.
  for (const Answer& a : {Answer{.status = 202}, Answer{.status = 302, .headers = {{"Location", "http://127.0.0.1:1/"}}}}) {
    Server().Clear();
    Server().Always(a);
    calls.clear();
    EXPECT_EQ(Soap("<e/>"), kE_FAIL) << a.status;
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].code, -10);
    EXPECT_EQ(Server().Requests().size(), 1u);
  }
  // calls is cleared every round, so this is the 302 call. "Found" is the default reason phrase,
  // because this Answer sets none.
  EXPECT_EQ(calls[0].text, "Found");
}

TEST_F(TransportTest, SoapEmptyAnswerIsSuccessWithoutResponseLine) {
  // The default Answer is a 200 with no body. The call still succeeds and response becomes empty.
  Server().Always({});
  EXPECT_EQ(Soap(""), kS_OK);
  EXPECT_EQ(response, "");
  // An empty request body is still sent with an explicit Content-Length of 0.
  EXPECT_EQ(Server().LastRequest().Header("Content-Length"), "0");
  EXPECT_EQ(log.GetLogText().find("ResponseBody"), std::string::npos);
  EXPECT_NE(log.GetLogText().find("|*|Comm|Invoke|Passed|*|"), std::string::npos);
}

// Both cases fail before any HTTP answer arrives: nothing listens on the closed port, and the
// other server drops the connection. SOAP reports both as -11.
TEST_F(TransportTest, SoapWithoutExchangeReportsMinusElevenWithTheNetworkMessage) {
  const Answer drop{.drop = true};
  Server().Always(drop);
  struct Case {
    std::string host;
    const char* name;
  };
  for (const Case& c : {Case{"127.0.0.1:" + std::to_string(ClosedPort()), "closed port"},
                        Case{Server().HostPort(), "dropped connection"}}) {
    SCOPED_TRACE(c.name);
    // Overrides the fixture's host for this round only, so the closed-port case never reaches the
    // suite server.
    ScopedEnv host("FLNX_SERVICE_HOST", c.host);
    Logger quiet;
    calls.clear();
    const HResult hr = InvokeSoap(false, kPath, kAction, "<e/>", response, Callback(&quiet), quiet);
    EXPECT_EQ(hr, kE_FAIL);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].code, -11);
    ASSERT_EQ(calls[0].text.substr(0, NetworkErrorMessage.size()), NetworkErrorMessage);
    // The text must carry more than ten characters of detail after the fixed prefix, which shows
    // the system message is appended.
    EXPECT_GT(calls[0].text.size(), NetworkErrorMessage.size() + 10);
    EXPECT_EQ(response, "previous");
    // "Exception" comes before the callback; no debug line without debug.
    EXPECT_EQ(quiet.GetLogText(), "|*|Comm|Invoke|Exception|*|\n|*|CALLBACK|-11|" + calls[0].text + "|*|\n");
  }
}

// The server's delay is longer than the 700 ms total limit. Both calls must still finish within 4
// s, which shows the total limit, not the 1 s connect limit or a longer default, ends them.
TEST_F(TransportTest, StalledServerEndsInTheTimeOutPath) {
  Server().Always({.delay = 10});
  http::SetStandardTimeoutsForTesting(
      http::Timeouts{.connect = std::chrono::seconds(1), .total = std::chrono::milliseconds(700)});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Soap("<e/>"), kE_FAIL);
  EXPECT_EQ(Json("{}"), kE_FAIL);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].code, -11);
  // The same timeout surfaces as -11 for SOAP but as 2 for JSON.
  EXPECT_EQ(calls[1].code, 2);
  // "imed out" matches the message whether or not it starts with a capital letter.
  EXPECT_NE(calls[0].text.find("imed out"), std::string::npos) << calls[0].text;
  // The timeout's code is logged in hexadecimal at the end of an Exception line.
  EXPECT_NE(log.GetLogText().find("|0x80072ee2|*|"), std::string::npos);
}

// Runs a second server with a certificate from the test PKI; only the CA file setting changes
// between the two blocks.
TEST_F(TransportTest, SoapOverHttpsNeedsTheTrustedCa) {
  const TestPki& pki = TestPki::Shared();
  StandIn secure(pki.Server());
  secure.Always({.body = "<ok/>"});
  ScopedEnv host("FLNX_SERVICE_HOST", secure.HostPort());
  {
    ScopedEnv ca("FLNX_CA_FILE", pki.CaCert());
    EXPECT_EQ(Soap("<e/>", true), kS_OK);
    EXPECT_EQ(response, "<ok/>");
    EXPECT_TRUE(secure.LastRequest().tls);
    // With useHttps set, the logged URL switches to the https scheme.
    EXPECT_NE(log.GetLogText().find("|POST|https://" + secure.HostPort() + std::string(kPath) + "|"), std::string::npos);
  }
  {
    // With the CA variable removed, the handshake fails. The call reports -11 and leaves response
    // untouched.
    ScopedEnv ca("FLNX_CA_FILE", std::nullopt);
    response = "previous";
    EXPECT_EQ(Soap("<e/>", true), kE_FAIL);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].code, -11);
    EXPECT_EQ(response, "previous");
  }
  // A total of one recorded request shows that the untrusted handshake failed before any request
  // reached the server.
  EXPECT_EQ(secure.Requests().size(), 1u);
}

// Masking applies only to the debug log copy. The server must receive the unmasked body.
TEST_F(TransportTest, DebugCopyMasksKeyPasswordAndKeyWhileTheServiceGetsThem) {
  Server().Always({.body = "<ok/>"});
  const std::string body =
      "<ns0:Cancela><ns0:keyBase64>MIIFDjBABgkqhkiG</ns0:keyBase64>"
      "<ns0:keypwd><![CDATA[12345678a]]></ns0:keypwd><ns0:uuid>U</ns0:uuid></ns0:Cancela>";
  EXPECT_EQ(Soap(body), kS_OK);
  EXPECT_EQ(Server().LastRequest().body, body);
  const std::string& text = log.GetLogText();
  // The whole element content, CDATA wrapper included, becomes "*****"; the uuid element is left
  // as is.
  EXPECT_NE(text.find("<ns0:keyBase64>*****</ns0:keyBase64><ns0:keypwd>*****</ns0:keypwd><ns0:uuid>U</ns0:uuid>"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("12345678a"), std::string::npos);
  EXPECT_EQ(text.find("MIIFDjBABgkqhkiG"), std::string::npos);
}

TEST(MaskSoapSecrets, MasksTheContentOfSecretElementsOnly) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Element names match without regard to case or namespace prefix, and a ">" inside a quoted
  // attribute does not end the tag. CDATA is consumed whole. Self-closing elements and elements
  // whose names merely start with a secret name stay unchanged. Every occurrence is masked, an
  // unclosed element is masked to the end, and a partial tag passes through.
  const Case cases[] = {
      {"<keypwd>secret</keypwd>", "<keypwd>*****</keypwd>"},
      {"<a:keypwd x=\"1>\">s</a:keypwd><b>s</b>", "<a:keypwd x=\"1>\">*****</a:keypwd><b>s</b>"},
      {"<keypwd><![CDATA[a</keypwd>b]]></keypwd>", "<keypwd>*****</keypwd>"},
      {"<KeyPwd>s</KeyPwd><keyBase64>k</keyBase64>", "<KeyPwd>*****</KeyPwd><keyBase64>*****</keyBase64>"},
      {"<keypwd/><keypwdx>s</keypwdx><pwd>s</pwd>", "<keypwd/><keypwdx>s</keypwdx><pwd>s</pwd>"},
      {"<keypwd>s</keypwd><keypwd>t</keypwd>", "<keypwd>*****</keypwd><keypwd>*****</keypwd>"},
      {"<keypwd>never closed", "<keypwd>*****"},
      {"<keypwd", "<keypwd"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskSoapSecrets(c.in), c.out) << c.in;
}

TEST_F(TransportTest, DebugOffKeepsOnlyTheLogLines) {
  // No reason is set, so the callback text is the default phrase "Internal Server Error".
  Server().Always({.status = 500, .body = "<fault/>"});
  Logger quiet;
  EXPECT_EQ(InvokeSoap(false, kPath, kAction, "<keypwd>s</keypwd>", response, Callback(&quiet), quiet), kE_FAIL);
  // The quiet log holds no debug lines, so neither the body nor the secret element's content
  // appears.
  EXPECT_EQ(quiet.GetLogText(), "|*|CALLBACK|-10|Internal Server Error|*|\n|*|Comm|Invoke|Failed|*|\n");
}

TEST_F(TransportTest, JsonSendsTheStatedRequestAndParsesTheAnswer) {
  Server().Always({.headers = {{"Content-Type", "application/json; charset=utf-8"}}, .body = R"({"exitcode":0})"});
  const std::string body = R"({"nombre":"JOS\u00c9 \u00d1"})";
  EXPECT_EQ(Json(body), kS_OK);

  const RecordedRequest r = Server().LastRequest();
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/flnxrest/api/micro/u/e/localrfcvalidation");
  EXPECT_EQ(r.body, body);
  ASSERT_EQ(r.headers.size(), 4u);
  // The JSON request carries a Content-Type without a charset, followed by the apikey header.
  EXPECT_EQ(r.headers[1], (std::pair<std::string, std::string>{"Content-Type", "application/json"}));
  EXPECT_EQ(r.headers[2], (std::pair<std::string, std::string>{"apikey", "K-123"}));
  EXPECT_EQ(r.headers[3].first, "Content-Length");

  ASSERT_TRUE(answer.IsObject());
  EXPECT_EQ(answer["exitcode"].GetInt(), 0);
  EXPECT_TRUE(calls.empty());
  // Each stage of the request (create, open, send, status) gets its own OK line. The response
  // content is logged at debug level after Invoke Passed.
  EXPECT_EQ(log.GetLogText(), "|@|Comm|Request|POST|" + Address("/flnxrest/api/micro/u/e/localrfcvalidation") +
                                  "|" + body +
                                  "|@|\n"
                                  "|*|Comm|Request.Create|OK|*|\n"
                                  "|*|Comm|Request.Open|OK|*|\n"
                                  "|*|Comm|Request.Send|OK|*|\n"
                                  "|*|Comm|Response.Status|200|OK|*|\n"
                                  "|*|Comm|Invoke|Passed|*|\n"
                                  "|@|Comm|Response.Content|{\"exitcode\":0}|@|\n");
  // The API key is sent as a header but never written to the log.
  EXPECT_EQ(log.GetLogText().find("K-123"), std::string::npos);
}

TEST_F(TransportTest, JsonWithEmptyBodySendsNoBody) {
  Server().Always({.body = "[]"});
  EXPECT_EQ(Json(""), kS_OK);
  const RecordedRequest r = Server().LastRequest();
  EXPECT_EQ(r.body, "");
  // An empty body sends either no Content-Length or a value of 0, and never chunked encoding.
  EXPECT_EQ(r.Header("Content-Length").value_or("0"), "0");
  EXPECT_FALSE(r.Header("Transfer-Encoding"));
  EXPECT_NE(log.GetLogText().find("|*|Comm|Request.Send|OK|*|"), std::string::npos);
}

TEST_F(TransportTest, JsonAccentedStringsArriveAsWindows1252Bytes) {
  // Three routes answer by path, with a declared UTF-8 charset, no Content-Type, and a declared
  // ISO-8859-1 charset. The declared charset decides how the raw body bytes are read.
  Server().Add({.match = {.path = "/utf8"},
                .answer = {.headers = {{"Content-Type", "application/json; charset=utf-8"}},
                           .body = "{\"n\":\"JOS\xC3\x89 \xC3\x91" "AND\xC3\x9A \xE2\x82\xAC \xE4\xB8\xAD\"}"}});
  Server().Add({.match = {.path = "/escaped"}, .answer = {.body = R"({"n":"JOS\u00c9 \u00d1"})"}});
  Server().Add({.match = {.path = "/latin"},
                .answer = {.headers = {{"Content-Type", "application/json; charset=iso-8859-1"}},
                           .body = "{\"n\":\"JOS\xC9\"}"}});
  struct Case {
    const char* path;
    std::string expected;
  };
  // Escapes stay UTF-8: RapidJSON writes them in the document's own encoding, as it always did.
  for (const Case& c : {Case{"/utf8", "JOS\xC9 \xD1" "AND\xDA \x80 ?"}, Case{"/escaped", "JOS\xC3\x89 \xC3\x91"},
                        Case{"/latin", "JOS\xC9"}}) {
    // The same document is parsed again each round, and the check reads back the "n" value with
    // its explicit length.
    EXPECT_EQ(InvokeRestJson(false, "POST", c.path, "k", "{}", answer, Callback(), log), kS_OK) << c.path;
    ASSERT_TRUE(answer.IsObject());
    EXPECT_EQ(std::string(answer["n"].GetString(), answer["n"].GetStringLength()), c.expected) << c.path;
  }
}

TEST_F(TransportTest, JsonAnswerThatIsNotOneJsonValueIsJsonInvalid) {
  // Markup, trailing data, whitespace only, a trailing comma, NaN and a trailing comment all fail.
  // Only a single complete JSON value is accepted.
  for (const char* text : {"<html><body>Error</body></html>", "{} {}", " ", "[1,]", "NaN", "{\"a\":1} // c"}) {
    SCOPED_TRACE(text);
    Server().Clear();
    Server().Always({.body = text});
    Logger quiet;
    calls.clear();
    EXPECT_EQ(InvokeRestJson(false, "POST", "/p", "k", "{}", answer, Callback(&quiet), quiet), kE_FAIL);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].code, 2);
    EXPECT_EQ(calls[0].text, "JSONINVALID");
    EXPECT_TRUE(answer.HasParseError());
    // The status is still 200 and Invoke is logged as Passed; the parse failure only shows up
    // afterwards as code 2 "JSONINVALID".
    EXPECT_EQ(quiet.GetLogText(),
              "|*|Comm|Request.Create|OK|*|\n|*|Comm|Request.Open|OK|*|\n|*|Comm|Request.Send|OK|*|\n"
              "|*|Comm|Response.Status|200|OK|*|\n|*|Comm|Invoke|Passed|*|\n|*|CALLBACK|2|JSONINVALID|*|\n");
  }
  // With debug on, the content line comes before the callback.
  EXPECT_EQ(Json("{}"), kE_FAIL);
  // After the loop, the server still answers with the last text, which is why the debug log shows
  // that content.
  EXPECT_NE(log.GetLogText().find("|@|Comm|Response.Content|{\"a\":1} // c|@|\n|*|CALLBACK|2|JSONINVALID|*|"),
            std::string::npos);
}

TEST_F(TransportTest, JsonStatusOtherThanTwoHundredOrEmptyAnswerIsThree) {
  // Gives answer content beforehand, so the test can show that a failed call leaves it untouched.
  answer.Parse(R"({"kept":true})");
  struct Case {
    Answer answer;
    std::string statusLine;
    std::string text;
  };
  const Case cases[] = {
      {Answer{.status = 404, .reason = "No Encontrado", .body = R"({"exitcode":5})"}, "404|No Encontrado", R"({"exitcode":5})"},
      {Answer{}, "200|OK", ""},
  };
  for (const Case& c : cases) {
    Server().Clear();
    Server().Always(c.answer);
    // Resets the log each round, so the find below sees only this call's lines.
    log = Logger("", false, true);
    calls.clear();
    EXPECT_EQ(Json("{}"), kE_FAIL);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].code, 3);
    // Answer{} sets no reason, and the expected text falls back to "OK", matching the "200|OK"
    // status line.
    EXPECT_EQ(calls[0].text, c.answer.reason.value_or("OK"));
    const std::string& text = log.GetLogText();
    // Order on failure: status line, callback, Invoke Failed, then the debug ResponseBody. The
    // body is empty for the 200 case.
    EXPECT_NE(text.find("|*|Comm|Response.Status|" + c.statusLine + "|*|\n|*|CALLBACK|3|" + calls[0].text +
                        "|*|\n|*|Comm|Invoke|Failed|*|\n|@|Comm|ResponseBody|" + c.text + "|@|\n"),
              std::string::npos)
        << text;
    EXPECT_TRUE(answer.IsObject() && answer.HasMember("kept"));
  }
}

// A closed port gives code 2 for JSON, where SOAP gives -11 for the same failure.
TEST_F(TransportTest, JsonWithoutExchangeIsTwoWithTheErrorTexts) {
  ScopedEnv host("FLNX_SERVICE_HOST", "127.0.0.1:" + std::to_string(ClosedPort()));
  Logger quiet;
  EXPECT_EQ(InvokeRestJson(false, "POST", "/p", "k", "{}", answer, Callback(&quiet), quiet), kE_FAIL);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].code, 2);
  EXPECT_EQ(calls[0].text.substr(0, NetworkErrorMessage.size()), NetworkErrorMessage);
  // "Exception" carries the description, the system message and the code in "%lx" form.
  const std::string expectedTail = "|0x80072efd|*|\n|*|CALLBACK|2|" + calls[0].text + "|*|\n";
  const std::string& text = quiet.GetLogText();
  ASSERT_GE(text.size(), expectedTail.size());
  EXPECT_EQ(text.substr(text.size() - expectedTail.size()), expectedTail);
  // Create and Open succeed. The failure comes at send time and is logged as Exception.
  const std::string expectedHead = "|*|Comm|Request.Create|OK|*|\n|*|Comm|Request.Open|OK|*|\n|*|Comm|Exception|";
  EXPECT_EQ(text.substr(0, expectedHead.size()), expectedHead);
  // Nothing was parsed, so the document stays in its default Null state.
  EXPECT_TRUE(answer.IsNull());
}

TEST_F(TransportTest, JsonRequestObjectNotCreated) {
  // Makes only the next request creation fail, so the call stops before any connection is made.
  http::FailNextRequestCreationForTesting();
  Logger quiet;
  EXPECT_EQ(InvokeRestJson(false, "POST", "/p", "k", "{}", answer, Callback(&quiet), quiet), kE_FAIL);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].code, 2);
  EXPECT_EQ(calls[0].text, "Request.Create.Error");
  // Only the Exception line and the callback are logged; there are no stage OK lines.
  EXPECT_EQ(quiet.GetLogText(), "|*|Comm|Exception|*|\n|*|CALLBACK|2|Request.Create.Error|*|\n");
  EXPECT_TRUE(Server().Requests().empty());
}

TEST_F(TransportTest, SoapRequestObjectNotCreatedIsANetworkError) {
  // The same creation failure on the SOAP path is reported as a network error (-11), not with a
  // text of its own.
  http::FailNextRequestCreationForTesting();
  EXPECT_EQ(Soap("<e/>"), kE_FAIL);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].code, -11);
  EXPECT_EQ(calls[0].text.substr(0, NetworkErrorMessage.size()), NetworkErrorMessage);
  EXPECT_TRUE(Server().Requests().empty());
}

}  // namespace
}  // namespace flnx::test
