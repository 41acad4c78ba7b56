// The platform HTTP client against the stand-in servers, and the stand-in framework itself.
#include "platform/http/http_request.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>

#include "standins/scoped_env.h"
#include "standins/standin_server.h"
#include "standins/standin_suite.h"

namespace flnx::test {
namespace {

using http::HttpRequest;

std::vector<std::string> HeaderNames(const RecordedRequest& r) {
  std::vector<std::string> names;
  for (const auto& h : r.headers) names.push_back(h.first);
  return names;
}

// Runs the action and returns the code of the ComError it throws, or kS_OK when it returns
// normally; other exception types pass through. A call that was meant to fail but succeeds
// therefore shows up as kS_OK in the comparison.
HResult FailureCode(const std::function<void()>& action) {
  try {
    action();
  } catch (const ComError& e) {
    return e.Code();
  }
  return kS_OK;
}

// Direct children of this process (the stand-ins it started and did not reap yet).
int ChildProcessCount() {
  int count = 0;
  // The closedir deleter closes the directory on every way out of the function.
  std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
  while (dirent* e = readdir(proc.get())) {
    // Entries of /proc that are not process directories have no stat file, so getline fails and
    // the loop moves on.
    std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: the command name may hold blanks, so read after the last ')'.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string state;
    long ppid = 0;
    // For a line such as "812 (stand in) S 700 ...", rest starts at "S 700", so state reads "S"
    // and ppid reads 700. Only direct children count; their own children have another parent.
    rest >> state >> ppid;
    if (ppid == getpid()) ++count;
  }
  return count;
}

using HttpRequestTest = StandInSuite;

TEST_F(HttpRequestTest, SendsExactlyTheCallersHeadersInOrderAndTheBodyBytes) {
  Server().Always({.body = "ok"});
  // The length-taking constructor keeps the embedded NUL, so all six bytes reach the wire and
  // Content-Length must be "6", not the 1 a C string would give.
  const std::string body("a\0b\xFF\xC3\xB1", 6);
  HttpRequest request;
  request.Open("POST", Server().Url("/svc/op?x=1"));
  request.SetHeader("X-Second", "2");
  request.SetHeader("X-First", "1");
  request.SetHeader("X-Empty", "");
  request.Send(body);

  const RecordedRequest r = Server().LastRequest();
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/svc/op?x=1");
  EXPECT_EQ(r.version, "HTTP/1.1");
  EXPECT_EQ(r.body, body);
  // No Accept, Expect, User-Agent or form Content-Type of the library's own.
  EXPECT_EQ(HeaderNames(r), (std::vector<std::string>{"Host", "X-Second", "X-First", "X-Empty", "Content-Length"}));
  EXPECT_EQ(r.Header("X-Empty"), "");
  EXPECT_EQ(r.Header("Content-Length"), "6");
  EXPECT_FALSE(r.tls);
}

TEST_F(HttpRequestTest, BigBodiesGoWithoutExpectContinue) {
  Server().Always({});
  // 3 << 20 is 3,145,728 bytes.
  const std::string body(3 << 20, 'x');
  HttpRequest request;
  request.Open("POST", Server().Url("/big"));
  request.SetHeader("Content-Type", "text/plain");
  request.Send(body);
  const RecordedRequest r = Server().LastRequest();
  // Header returns an optional; false here means the header was not sent at all.
  EXPECT_FALSE(r.Header("Expect"));
  EXPECT_EQ(r.body.size(), body.size());
}

TEST_F(HttpRequestTest, EmptyBodyIsZeroLengthForPostAndAbsentForGet) {
  Server().Always({});
  struct Case {
    const char* method;
    std::optional<std::string> length;
  };
  // A nullopt length means the request must carry no Content-Length header, not an empty one.
  for (const Case& c : {Case{"POST", "0"}, Case{"PUT", "0"}, Case{"GET", std::nullopt}, Case{"DELETE", std::nullopt}}) {
    SCOPED_TRACE(c.method);
    HttpRequest request;
    request.Open(c.method, Server().Url("/m"));
    request.Send();
    const RecordedRequest r = Server().LastRequest();
    EXPECT_EQ(r.method, c.method);
    EXPECT_EQ(r.Header("Content-Length"), c.length);
    EXPECT_EQ(r.body, "");
  }
}

TEST_F(HttpRequestTest, ReadsStatusLineHeadersAndRawBody) {
  const std::string bytes("\x00\x01\xFE\xFFz", 5);
  // Status 299 and a reason with UTF-8 bytes are not standard, so the values read back can only
  // come from the status line itself.
  Server().Always({.status = 299,
                   .reason = "Todo Bien Aqu\xC3\xAD",
                   .headers = {{"X-B", "2"}, {"Content-Type", "application/octet-stream"}, {"X-A", " 1 "}},
                   .body = bytes});
  HttpRequest request;
  request.Open("GET", Server().Url("/r"));
  request.Send();
  EXPECT_EQ(request.Status(), 299);
  EXPECT_EQ(request.StatusText(), "Todo Bien Aqu\xC3\xAD");
  EXPECT_EQ(request.ResponseBody(), bytes);
  ASSERT_GE(request.ResponseHeaders().size(), 3u);
  EXPECT_EQ(request.ResponseHeaders()[0].name, "X-B");
  EXPECT_EQ(request.ResponseHeaders()[2].value, "1");
  // The lower-case name finds "Content-Type", so lookup ignores case.
  EXPECT_EQ(request.ResponseHeader("content-type"), "application/octet-stream");
  EXPECT_FALSE(request.ResponseHeader("X-Missing"));
}

TEST_F(HttpRequestTest, EmptyReasonPhraseGivesEmptyStatusText) {
  Server().Always({.status = 503, .reason = ""});
  HttpRequest request;
  request.Open("GET", Server().Url("/"));
  request.Send();
  EXPECT_EQ(request.Status(), 503);
  EXPECT_EQ(request.StatusText(), "");
}

TEST_F(HttpRequestTest, RedirectsAreNotFollowed) {
  // Port 1 on the loopback address is where the redirect points; a followed redirect would show a
  // second request or a transport failure.
  Server().Always({.status = 302, .headers = {{"Location", "http://127.0.0.1:1/elsewhere"}}});
  HttpRequest request;
  request.Open("POST", Server().Url("/from"));
  request.Send("x");
  EXPECT_EQ(request.Status(), 302);
  EXPECT_EQ(request.StatusText(), "Found");
  EXPECT_EQ(Server().Requests().size(), 1u);
}

TEST_F(HttpRequestTest, BlanksAndNonAsciiInTheAddressArePercentEncoded) {
  Server().Always({});
  HttpRequest request;
  // The valid UTF-8 pair C3 B1 and the lone byte D1 are both encoded byte by byte, as is the
  // blank.
  request.Open("GET", Server().Url("/a\xC3\xB1o x/\xD1"));
  request.Send();
  EXPECT_EQ(Server().LastRequest().target, "/a%C3%B1o%20x/%D1");
}

TEST_F(HttpRequestTest, RefusesWhatCouldChangeTheRequest) {
  HttpRequest request;
  EXPECT_EQ(FailureCode([&] { request.Open("GET", "ftp://127.0.0.1/x"); }), http::kHResultUnknownScheme);
  EXPECT_EQ(FailureCode([&] { request.Open("GET", "file:///etc/passwd"); }), http::kHResultUnknownScheme);
  EXPECT_EQ(FailureCode([&] { request.Open("GET", "not an address"); }), http::kHResultInvalidUrl);
  EXPECT_EQ(FailureCode([&] { request.Open("GE T", "http://127.0.0.1/"); }), kE_INVALIDARG);
  // Send before any Open is refused as unexpected.
  EXPECT_EQ(FailureCode([&] { request.Send(); }), kE_UNEXPECTED);
  request.Open("POST", Server().Url("/"));
  // A CR LF in a value could start a header of its own, so the value is refused along with a name
  // holding a blank.
  EXPECT_EQ(FailureCode([&] { request.SetHeader("apikey", "k\r\nX-Injected: 1"); }), kE_INVALIDARG);
  EXPECT_EQ(FailureCode([&] { request.SetHeader("Bad Name", "v"); }), kE_INVALIDARG);
}

TEST_F(HttpRequestTest, TransportFailuresRaiseWinInetCodes) {
  Server().Add({.match = {.path = "/drop"}, .answer = {.drop = true}});
  Server().Add({.match = {.path = "/stall"}, .answer = {.delay = 5}});
  Server().Add({.match = {.path = "/trickle"}, .answer = {.body = "late", .bodyDelay = 5}});
  auto send = [](const std::string& url, std::optional<http::Timeouts> timeouts = std::nullopt) {
    return FailureCode([&] {
      HttpRequest request;
      request.Open("GET", url);
      if (timeouts) request.SetTimeouts(*timeouts);
      request.Send();
    });
  };
  EXPECT_EQ(send(Server().Url("/drop")), http::kHResultInvalidResponse);

  const auto start = std::chrono::steady_clock::now();
  // Both stalled answers wait 5 seconds, so only 1-second limits can end them inside the 4 seconds
  // checked below.
  http::SetStandardTimeoutsForTesting(http::Timeouts{.connect = std::chrono::seconds(1), .total = std::chrono::seconds(1)});
  EXPECT_EQ(send(Server().Url("/stall")), http::kHResultTimeout);
  // Big downloads have no total limit but stop when the data stops coming.
  EXPECT_EQ(send(Server().Url("/trickle"), http::Timeouts{.connect = std::chrono::seconds(1),
                                                           .total = std::chrono::milliseconds(0),
                                                           .lowSpeedBytes = 1,
                                                           .lowSpeedTime = std::chrono::seconds(1)}),
            http::kHResultTimeout);
  // Both timeouts fired near their 1-second limits rather than waiting out the 5-second delays.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

TEST_F(HttpRequestTest, StandardTimeoutsAreThirtyAndThreeHundredSeconds) {
  const http::Timeouts t = http::StandardTimeouts();
  EXPECT_EQ(t.connect, std::chrono::seconds(30));
  EXPECT_EQ(t.total, std::chrono::seconds(300));
  EXPECT_EQ(t.lowSpeedBytes, 0);
}

TEST_F(HttpRequestTest, ResponseTextIsDecodedByTheDeclaredCharset) {
  Server().Add({.match = {.path = "/latin"},
                .answer = {.headers = {{"Content-Type", "text/xml; charset=ISO-8859-1"}}, .body = "a\xF1o \x80"}});
  Server().Add({.match = {.path = "/plain"}, .answer = {.body = "a\xC3\xB1o"}});
  // The expected /latin text turns 0x80 into the euro sign, so an ISO-8859-1 label is read as
  // Windows-1252; /plain declares no charset and is taken as UTF-8.
  for (const auto& [path, text] : {std::pair{"/latin", "a\xC3\xB1o \xE2\x82\xAC"}, std::pair{"/plain", "a\xC3\xB1o"}}) {
    HttpRequest request;
    request.Open("GET", Server().Url(path));
    request.Send();
    EXPECT_EQ(request.ResponseText(), text) << path;
  }
}

TEST(DecodeResponseText, FollowsCharsetThenByteOrderMarkThenUtf8) {
  struct Case {
    std::string body;
    const char* contentType;
    std::string text;
  };
  // In order: a UTF-8 mark is dropped, a quoted label and one without a blank after the semicolon
  // are found, the charset may follow another parameter, a UTF-16 mark needs no label, a UTF-16BE
  // label needs no mark, a truncated UTF-8 sequence and an unknown label both give U+FFFD, and an
  // empty body with no type gives empty text.
  const Case cases[] = {
      {"a\xC3\xB1", "text/xml; charset=utf-8", "a\xC3\xB1"},
      {"\xEF\xBB\xBF" "a", "text/xml; charset=UTF-8", "a"},
      {"a\xF1\x80", "text/html; charset=windows-1252", "a\xC3\xB1\xE2\x82\xAC"},
      {"a\xF1", "text/html;charset=\"iso-8859-1\"", "a\xC3\xB1"},
      {"\xA4", "text/plain; format=flowed; charset=iso-8859-15", "\xE2\x82\xAC"},
      {std::string("\xFF\xFE" "a\0\xF1\0", 6), "application/xml", "a\xC3\xB1"},
      {std::string("\0a\0\xF1", 4), "text/xml; charset=utf-16be", "a\xC3\xB1"},
      {std::string("\xFE\xFF\0a", 4), "text/xml; charset=utf-16", "a"},
      {"a\xC3", "text/xml", "a\xEF\xBF\xBD"},
      {"a\xF1", "text/xml; charset=x-no-such-charset", "a\xEF\xBF\xBD"},
      {"", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(http::DecodeResponseText(c.body, c.contentType), c.text) << c.contentType;
}

class HttpsTest : public ::testing::Test {
 protected:
  const TestPki& pki = TestPki::Shared();
};

TEST_F(HttpsTest, TrustsTheSystemStorePlusTheExtraCaFileOnly) {
  StandIn server(pki.Server());
  server.Always({.body = "secure"});
  auto send = [&] {
    HttpRequest request;
    request.Open("POST", server.Url("/tls"));
    request.Send("x");
    return request.ResponseBody();
  };
  {
    ScopedEnv ca("FLNX_CA_FILE", pki.CaCert());
    EXPECT_EQ(send(), "secure");
    EXPECT_TRUE(server.LastRequest().tls);
  }
  {
    // With the variable unset, only the system store is trusted, and it does not hold the test CA.
    ScopedEnv ca("FLNX_CA_FILE", std::nullopt);
    EXPECT_EQ(FailureCode([&] { send(); }), http::kHResultInvalidCa);
  }
  {
    ScopedEnv ca("FLNX_CA_FILE", pki.CaCert() + ".missing");
    try {
      send();
      ADD_FAILURE() << "a missing CA file must fail the request";
    } catch (const ComError& e) {
      EXPECT_EQ(e.Code(), http::kHResultInvalidCa);
      EXPECT_NE(e.Description().find("FLNX_CA_FILE"), std::string::npos);
    }
  }
  EXPECT_EQ(server.Requests().size(), 1u);
}

// The trust store is shared between exchanges, yet a CA file rewritten in place is read again.
TEST_F(HttpsTest, ExtraCaFileRewrittenInPlaceIsReadAgain) {
  StandIn server(pki.Server());
  server.Always({.body = "secure"});
  const TestPki stranger;
  TempDir dir;
  const std::string caFile = dir / "extra-ca.pem";
  ScopedEnv ca("FLNX_CA_FILE", caFile);
  auto send = [&] {
    HttpRequest request;
    request.Open("GET", server.Url("/"));
    request.Send();
    return request.ResponseBody();
  };
  WriteBytes(caFile, ReadBytes(stranger.CaCert()));
  EXPECT_EQ(FailureCode(send), http::kHResultInvalidCa);
  EXPECT_EQ(FailureCode(send), http::kHResultInvalidCa) << "the same file, still not trusted";
  WriteBytes(caFile, ReadBytes(pki.CaCert()));
  EXPECT_EQ(send(), "secure");
  EXPECT_EQ(send(), "secure");
  // The rewritten file differs from the earlier untrusted copy by one trailing newline, and trust
  // is withdrawn again.
  WriteBytes(caFile, ReadBytes(stranger.CaCert()) + "\n");
  EXPECT_EQ(FailureCode(send), http::kHResultInvalidCa) << "trust withdrawn by rewriting the file";
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(HttpsTest, ChecksTheHostNameAgainstTheCertificate) {
  // The certificate names elsewhere.invalid, which does not match the address in the URL, and the
  // mismatch is reported with the same invalid-CA code.
  StandIn server(pki.Issue("elsewhere", "DNS:elsewhere.invalid"));
  server.Always({});
  ScopedEnv ca("FLNX_CA_FILE", pki.CaCert());
  EXPECT_EQ(FailureCode([&] {
              HttpRequest request;
              request.Open("GET", server.Url("/"));
              request.Send();
            }),
            http::kHResultInvalidCa);
  EXPECT_TRUE(server.Requests().empty());
}

TEST(StandInFramework, RulesMatchInOrderAndRunOutAfterTheirTimes) {
  StandIn server(std::nullopt, {TestsDir() + "/http"});
  // The rule names the header in lower case while the request sends "SOAPAction", so header
  // matching ignores case. After one use (times 1) the rule is spent and the same request falls to
  // the next rule.
  server.Add({.match = {.method = "POST", .headers = {{"soapaction", "urn:op"}}},
              .answer = {.status = 201, .body = "first"},
              .times = 1});
  server.Add({.match = {.bodyContains = "needle"}, .answer = {.body = "found"}});
  server.AddHandler({.pathPrefix = "/echo/"}, "echo_handler:echo", R"({"prefix": ">"})");
  auto send = [&](const char* path, const char* action, const char* body) {
    HttpRequest request;
    request.Open("POST", server.Url(path));
    request.SetHeader("SOAPAction", action);
    request.Send(body);
    return std::to_string(request.Status()) + " " + request.StatusText() + " " + request.ResponseBody();
  };
  EXPECT_EQ(send("/a", "urn:op", "needle"), "201 Created first");
  EXPECT_EQ(send("/a", "urn:op", "needle"), "200 OK found");
  EXPECT_EQ(send("/echo/x", "urn:other", "hay"), "200 OK >POST /echo/x hay");
  EXPECT_EQ(send("/b", "urn:other", "hay"), "404 No scripted answer no rule matches POST /b");
  EXPECT_EQ(server.Requests().size(), 4u);
  // Clear drops the recorded requests and the rules, so the request that matched before now gets
  // the 404 as well.
  server.Clear();
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(send("/a", "urn:op", "needle"), "404 No scripted answer no rule matches POST /a");
}

TEST(StandInFramework, LeavesNoProcessBehind) {
  const int before = ChildProcessCount();
  {
    StandIn plain;
    StandIn secure(TestPki::Shared().Server());
    EXPECT_EQ(ChildProcessCount(), before + 2);
    // A stand-in busy with a stalled answer still ends at once.
    plain.Always({.delay = 30});
    HttpRequest request;
    request.Open("GET", plain.Url("/"));
    request.SetTimeouts({.connect = std::chrono::seconds(1), .total = std::chrono::milliseconds(300)});
    EXPECT_EQ(FailureCode([&] { request.Send(); }), http::kHResultTimeout);
  }
  EXPECT_EQ(ChildProcessCount(), before);
}

}  // namespace
}  // namespace flnx::test
