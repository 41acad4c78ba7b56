// The management client's exchange: how every kind of answer (or none) becomes the result, and
// the log lines each path leaves, with and without debug.
#include "management/management_client.h"

#include <gtest/gtest.h>

#include "management/management_exports.h"
#include "rest_standin.h"

namespace flnx::test {
namespace {

using management::ApiEmisorAsigna;

// The target carries the user and RFC that Asigna passes; later tests compare the last request
// against it.
constexpr const char* kTarget = "/flnxrest/api/mgmt/cuenta/emisores/EKU9003173C9/asignacion";

class ManagementClientTest : public RestStandInSuite {
 protected:
  // Every test calls the same operation with the same values; only the log name and the mode
  // differ, and the log lands in the suite's temporary directory.
  std::int32_t Asigna(const std::string& logName, const std::string& mode = "") {
    return ApiEmisorAsigna("K-123", "cuenta", "EKU9003173C9", 5, dir_ / logName, mode);
  }
  std::string Url() const { return "https://" + Server().HostPort() + kTarget; }
};

// One answer from the server, the result it must give and the log lines that must follow the send.
struct ReplyCase {
  const char* name;
  Answer answer;
  std::int32_t result;
  std::vector<std::string> tail;  // the lines after "Request.Send", the closing line left out
};

// In the table, a JSON body gives its exitcode whatever the HTTP status, an empty body gives 3 and
// any other failure to read it gives 4. Text that is not JSON at all logs no content line, while
// valid JSON without a 32-bit integer exitcode logs its content first. The UTF-8 ñ and euro sign
// come back in the log as the single bytes 0xF1 and 0x80.
TEST_F(ManagementClientTest, EveryReplyMapsToItsResultAndLines) {
  const std::string ok200 = "|*|FLNX.Management.Response.Status|200|OK|*|";
  const auto content = [](const std::string& body) { return "|*|FLNX.Management.Response.Content|" + body + "|*|"; };
  const std::string exitInvalid = "|*|FLNX.Management.EmisorAdd.Error|JsonParse.exitcode.invalid|*|";
  const std::string jsonInvalid = "|*|FLNX.Management.Response.Error|MANAGEMENT_ERROR_JSONINVALID|*|";
  const std::string x = R"({"exitcode":5,"msg":"x"})";
  const std::vector<ReplyCase> cases = {
      {"404 with JSON",
       {.status = 404, .body = x},
       5,
       {"|*|FLNX.Management.Response.Status|404|Not Found|*|", content(x),
        "|*|FLNX.Management.Response.Result|ExitCode|5|*|", "|*|FLNX.Management.Response.Result|Message|x|*|"}},
      {"500 with JSON",
       {.status = 500, .reason = "Boom", .body = x},
       5,
       {"|*|FLNX.Management.Response.Status|500|Boom|*|", content(x),
        "|*|FLNX.Management.Response.Result|ExitCode|5|*|", "|*|FLNX.Management.Response.Result|Message|x|*|"}},
      {"the service's own 2",
       {.body = R"({"exitcode":2,"msg":"RFC duplicado"})"},
       2,
       {ok200, content(R"({"exitcode":2,"msg":"RFC duplicado"})"), "|*|FLNX.Management.Response.Result|ExitCode|2|*|",
        "|*|FLNX.Management.Response.Result|Message|RFC duplicado|*|"}},
      {"negative exit code and accents",
       {.headers = {{"Content-Type", "application/json; charset=utf-8"}},
        .body = "{\"exitcode\":-7,\"msg\":\"A\xC3\xB1o \xE2\x82\xAC\"}"},
       -7,
       {ok200, content("{\"exitcode\":-7,\"msg\":\"A\xF1o \x80\"}"),
        "|*|FLNX.Management.Response.Result|ExitCode|-7|*|",
        "|*|FLNX.Management.Response.Result|Message|A\xF1o \x80|*|"}},
      {"empty 200", {}, 3, {ok200}},
      {"empty 500", {.status = 500}, 3, {"|*|FLNX.Management.Response.Status|500|Internal Server Error|*|"}},
      {"white space", {.body = " \t "}, 4, {ok200, jsonInvalid}},
      {"trailing junk", {.body = R"({"exitcode":0,"msg":"ok"} x)"}, 4, {ok200, jsonInvalid}},
      {"an array", {.body = "[1]"}, 4, {ok200, content("[1]"), exitInvalid}},
      {"a number", {.body = "7"}, 4, {ok200, content("7"), exitInvalid}},
      {"exitcode as text",
       {.body = R"({"exitcode":"0","msg":"x"})"},
       4,
       {ok200, content(R"({"exitcode":"0","msg":"x"})"), exitInvalid}},
      {"exitcode a fraction",
       {.body = R"({"exitcode":1.5,"msg":"x"})"},
       4,
       {ok200, content(R"({"exitcode":1.5,"msg":"x"})"), exitInvalid}},
      {"exitcode beyond 32 bits",
       {.body = R"({"exitcode":3000000000,"msg":"x"})"},
       4,
       {ok200, content(R"({"exitcode":3000000000,"msg":"x"})"), exitInvalid}},
      {"exitcode missing", {.body = R"({"msg":"x"})"}, 4, {ok200, content(R"({"msg":"x"})"), exitInvalid}},
      {"msg missing",
       {.body = R"({"exitcode":0})"},
       4,
       {ok200, content(R"({"exitcode":0})"), "|*|FLNX.Management.Response.Result|ExitCode|0|*|",
        "|*|FLNX.Management.EmisorAdd.Error|JsonParse.msg.invalid|*|"}},
      {"msg a number",
       {.body = R"({"exitcode":0,"msg":1})"},
       4,
       {ok200, content(R"({"exitcode":0,"msg":1})"), "|*|FLNX.Management.Response.Result|ExitCode|0|*|",
        "|*|FLNX.Management.EmisorAdd.Error|JsonParse.msg.invalid|*|"}},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clear drops the previous case's answer and requests, so each case sees only its own reply.
    Server().Clear();
    Server().Always(c.answer);
    EXPECT_EQ(Asigna("c.log"), c.result);
    std::vector<std::string> expected = c.tail;
    expected.push_back("|*|Instance|Destroy|*|");
    // Anchoring on the send line skips the header and the request lines, which are the same in
    // every case.
    EXPECT_EQ(LinesAfter(FileLines(dir_ / "c.log"), "|*|FLNX.Management.Request.Send|OK|*|"), expected);
  }
}

// With debug on, the four header lines and twelve log lines make up the sixteen lines; the date
// after "CurrentDatetime: " must be exactly 19 characters.
TEST_F(ManagementClientTest, DebugLogShowsTheRequestAndTheUnparsedContent) {
  Server().Always({.body = "no json"});
  // Capital letters in the suffix turn debug on without the mode argument.
  EXPECT_EQ(Asigna("c.DEBUG"), 4);
  const auto lines = FileLines(dir_ / "c.DEBUG");
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[0], "FLNX");
  EXPECT_EQ(lines[1], "flnx250215v2.0.0.2");
  EXPECT_EQ(lines[2], "Plataforma: x64 (409600B)");
  EXPECT_EQ(lines[3].substr(0, 17), "CurrentDatetime: ");
  EXPECT_EQ(lines[3].size(), 17u + 19u);
  const std::vector<std::string> rest(lines.begin() + 4, lines.end());
  // In debug the key is masked as *****, the request line is marked with |@|, the body is logged,
  // and the unread content follows the JSON error rather than preceding it.
  const std::vector<std::string> expected = {
      "isDebug: YES",
      "|*|Protocol|HTTPS|*|",
      "|*|FLNX.Management.EmisorAsigna|*****|cuenta|EKU9003173C9|5||*|",
      "|@|FLNX.Management.Request|POST|" + Url() + "|@|",
      "|*|FLNX.Management.Request.Create|OK|*|",
      "|*|FLNX.Management.Request.Open|OK|*|",
      R"(|*|FLNX.Management.Request.Body|{"usuario":"cuenta","rfcemisor":"EKU9003173C9","asignacion":5,)"
      R"("src":"flnx250215v2.0.0.2"}|*|)",
      "|*|FLNX.Management.Request.Send|OK|*|",
      "|*|FLNX.Management.Response.Status|200|OK|*|",
      "|*|FLNX.Management.Response.Error|MANAGEMENT_ERROR_JSONINVALID|*|",
      "|*|FLNX.Management.Response.Content|no json|*|",
      "|*|Instance|Destroy|*|",
  };
  EXPECT_EQ(rest, expected);
}

TEST_F(ManagementClientTest, WithoutDebugOnlyTheNormalLinesAreWritten) {
  Server().Always({.body = R"({"exitcode":0,"msg":"ok"})"});
  // Only "debug" in these letters asks for debug lines.
  EXPECT_EQ(Asigna("c.log", "Debug"), 0);
  const auto lines = FileLines(dir_ / "c.log");
  const std::vector<std::string> rest(lines.begin() + 4, lines.end());
  const std::vector<std::string> expected = {
      "isDebug: NO",
      "|*|Protocol|HTTPS|*|",
      "|*|FLNX.Management.EmisorAsigna|*****|cuenta|EKU9003173C9|5|Debug|*|",
      "|*|FLNX.Management.Request.Create|OK|*|",
      "|*|FLNX.Management.Request.Open|OK|*|",
      "|*|FLNX.Management.Request.Send|OK|*|",
      "|*|FLNX.Management.Response.Status|200|OK|*|",
      R"(|*|FLNX.Management.Response.Content|{"exitcode":0,"msg":"ok"}|*|)",
      "|*|FLNX.Management.Response.Result|ExitCode|0|*|",
      "|*|FLNX.Management.Response.Result|Message|ok|*|",
      "|*|Instance|Destroy|*|",
  };
  EXPECT_EQ(rest, expected);
  EXPECT_EQ(Server().LastRequest().target, kTarget);
  EXPECT_TRUE(Server().LastRequest().tls);

  // The mode argument turns debug on too; every call starts its log afresh.
  EXPECT_EQ(Asigna("c.log", "debug"), 0);
  const auto again = FileLines(dir_ / "c.log");
  EXPECT_EQ(again[4], "isDebug: YES");
  EXPECT_EQ(again[7], "|@|FLNX.Management.Request|POST|" + Url() + "|@|");
  // Debug adds exactly the request line and the body line; the equal header count shows the file
  // was rewritten, not appended to.
  EXPECT_EQ(again.size(), lines.size() + 2);
}

TEST_F(ManagementClientTest, NoExchangeGivesTwoWithTheCommLine) {
  const auto commLine = [&](const std::string& log) {
    const auto lines = FileLines(log);
    EXPECT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "|*|Instance|Destroy|*|");
    return lines.size() >= 2 ? lines[lines.size() - 2] : std::string();
  };
  const std::string prefix = "|*|FLNX.Management.Request.Error|MANAGEMENT_ERROR_COMM|";
  {
    // ScopedEnv points the client at a port that nothing listens on, and the old host comes back
    // when the block ends.
    ScopedEnv host("FLNX_SERVICE_HOST", "127.0.0.1:" + std::to_string(ClosedPort()));
    EXPECT_EQ(Asigna("closed.log"), 2);
    const std::string line = commLine(dir_ / "closed.log");
    EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
    // The failure's description, the system's message and the HRESULT as "%lx" writes it.
    EXPECT_NE(line.find("|0x80072efd|*|"), std::string::npos) << line;
    // More than 30 characters after the prefix shows that the description and the system message
    // are both present, not only the code.
    EXPECT_GT(line.size(), prefix.size() + 30);
  }
  {
    Server().Always({.drop = true});
    EXPECT_EQ(Asigna("dropped.log"), 2);
    EXPECT_EQ(commLine(dir_ / "dropped.log").rfind(prefix, 0), 0u);
  }
  {
    // A server whose certificate the trusted CA did not sign.
    StandIn other(TestPki::Stranger().Server());
    other.Always({.body = R"({"exitcode":0,"msg":"ok"})"});
    ScopedEnv host("FLNX_SERVICE_HOST", other.HostPort());
    EXPECT_EQ(Asigna("stranger.log"), 2);
    EXPECT_EQ(commLine(dir_ / "stranger.log").rfind(prefix, 0), 0u);
    // The handshake fails before any HTTP request, so the stranger server records nothing.
    EXPECT_TRUE(other.Requests().empty());
  }
  {
    // A plain-HTTP server never receives the request: the client speaks TLS only.
    StandIn plain;
    plain.Always({.body = R"({"exitcode":0,"msg":"ok"})"});
    ScopedEnv host("FLNX_SERVICE_HOST", plain.HostPort());
    EXPECT_EQ(Asigna("plain.log"), 2);
    EXPECT_TRUE(plain.Requests().empty());
  }
}

TEST_F(ManagementClientTest, NoRequestObjectGivesTwo) {
  // Only the next creation fails, so the log goes straight from the operation line to the Create
  // error, and nothing reaches the server.
  http::FailNextRequestCreationForTesting();
  EXPECT_EQ(Asigna("c.log"), 2);
  EXPECT_EQ(LinesAfter(FileLines(dir_ / "c.log"), "|*|FLNX.Management.EmisorAsigna|"),
            (std::vector<std::string>{"|*|FLNX.Management.Error|Request.Create.Error|*|", "|*|Instance|Destroy|*|"}));
  EXPECT_TRUE(Server().Requests().empty());
}

TEST_F(ManagementClientTest, EmptyLogPathWritesNothingToDisk) {
  Server().Always({.body = R"({"exitcode":0,"msg":"ok"})"});
  {
    // With an empty log path the log stays in memory, so the result, message and log text can be
    // read from the client while the directory stays empty.
    management::ManagementClient client("", false);
    EXPECT_EQ(client.EmisorAsigna("K", "cuenta", "R", 1, ""), 0);
    EXPECT_EQ(client.ExitCode, 0);
    EXPECT_EQ(client.Message, "ok");
    EXPECT_NE(client.Log.GetLogText().find("|*|FLNX.Management.Response.Result|Message|ok|*|\n"), std::string::npos);
  }
  // The check runs after the block, once the client is destroyed and its closing line has been
  // written, and ls -A would also list hidden files.
  EXPECT_EQ(test::Run("ls -A " + ShellQuote(dir_.path())).out, "");
}

TEST_F(ManagementClientTest, AnOldLogIsReplaced) {
  // The first line must be "FLNX", so the old content is replaced, not kept ahead of the new log.
  WriteBytes(dir_ / "c.log", "old content\r\n");
  Server().Always({.body = R"({"exitcode":0,"msg":"ok"})"});
  EXPECT_EQ(Asigna("c.log"), 0);
  EXPECT_EQ(FileLines(dir_ / "c.log").front(), "FLNX");
}

}  // namespace
}  // namespace flnx::test
