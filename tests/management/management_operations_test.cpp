// The seven management operations: the exact request each one sends (address segments
// percent-encoded, headers, compact body with JSON's types) and the log line each one writes.
#include <gtest/gtest.h>

#include "management/management_exports.h"
#include "management/rest_text.h"
#include "operation_cases.h"
#include "rest_standin.h"

namespace flnx::test {
namespace {

using namespace flnx::management;

// What Python's JSON reader makes of each body (one per line).
std::string Types(const std::string& bodies) {
  // Runs body_types.py on the collected bodies and returns what it prints, so each body is checked
  // by how a JSON reader types its members and not only as text.
  return test::Run("/usr/bin/python3 " + ShellQuote(std::string(MANAGEMENT_TESTS_DIR) + "/body_types.py"), bodies).out;
}

class ManagementOperationsTest : public RestStandInSuite {};

TEST_F(ManagementOperationsTest, EachOperationSendsItsExactRequest) {
  const std::vector<OperationCase> cases = OperationCases();
  // Every request gets the same success reply, so a call returning 0 shows only that its request
  // was sent and answered.
  Server().Always({.body = R"({"exitcode":0,"msg":"ok"})"});
  // bodies collects one body per line and types collects the matching expected lines, so a single
  // Python run checks them all after the loop.
  std::string bodies, types;
  for (const OperationCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case writes its own log, so the line checked below comes from that call alone.
    const std::string log = dir_ / (std::string(c.name) + ".log");
    EXPECT_EQ(c.call(log), 0);
    const RecordedRequest r = Server().LastRequest();
    EXPECT_TRUE(r.tls);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, c.target);
    EXPECT_EQ(r.body, c.body);
    bodies += r.body + "\n";
    types += c.types;
    // The transport sets Host and Content-Length, so dropping them leaves only the operation's own
    // headers: exactly these two, in this order, with no others.
    HeaderList own;
    for (const auto& h : r.headers)
      if (h.first != "Host" && h.first != "Content-Length") own.push_back(h);
    EXPECT_EQ(own, (HeaderList{{"Content-Type", "application/json"}, {"apikey", kApiKey}}));
    // Content-Length counts bytes, so a multi-byte UTF-8 character in the body adds more than one.
    EXPECT_EQ(r.Header("Content-Length"), std::to_string(r.body.size()));

    const auto lines = FileLines(log);
    // The operation's own line is the seventh line of its log (index 6); the assertion keeps
    // lines[6] from reading past the end.
    ASSERT_GT(lines.size(), 6u);
    EXPECT_EQ(lines[6], c.logLine);
    const std::string text = ReadBytes(log);
    // The API key and the password share this prefix, so neither may appear anywhere in the log,
    // only their ***** masks.
    EXPECT_EQ(text.find("S3cr3t"), std::string::npos) << text;
  }
  EXPECT_EQ(Types(bodies), types);
}

TEST_F(ManagementOperationsTest, DebugBodyLineMasksThePasswordsTheServiceReceives) {
  Server().Always({.body = R"({"exitcode":0,"msg":"ok"})"});
  // Both calls log at the debug level, which adds a Request.Body line to each log.
  EXPECT_EQ(ApiEmisorAdd(kApiKey, "u", "R", kPassword, "n", "", "", 0, 0, 0, dir_ / "e.log", "debug"), 0);
  // The service still receives the real password, JSON-escaped; only the log masks it.
  EXPECT_NE(Server().LastRequest().body.find(kPasswordJson), std::string::npos);
  EXPECT_EQ(ApiUsuarioAdd(kApiKey, "u", "v", "", "n", "", "", "", 0, dir_ / "u.log", "", "debug"), 0);
  // The body line is the one right after the Request.Open marker; at(0) throws when nothing
  // follows, failing the test.
  const auto bodyLine = [](const std::string& log) {
    return LinesAfter(FileLines(log), "|*|FLNX.Management.Request.Open|").at(0);
  };
  EXPECT_EQ(bodyLine(dir_ / "e.log"),
            R"(|*|FLNX.Management.Request.Body|{"usuario":"u","rfcemisor":"R","pwdconsulta":"*****","razonsocial":"n",)"
            R"("email":"","contacto":"","asignacion":0,"suspendido":false,"notificacion":false,)" +
                std::string(kSrc) + "}|*|");
  // An empty password is masked as well.
  EXPECT_EQ(
      bodyLine(dir_ / "u.log"),
      R"(|*|FLNX.Management.Request.Body|{"usuario":"v","pwd":"*****","razonsocial":"n","email":"","contacto":"",)"
      R"("rfc":"","asignacion":0,)" +
          std::string(kSrc) + "}|*|");
  // Neither debug log contains the secret prefix in any form.
  for (const char* log : {"e.log", "u.log"}) EXPECT_EQ(ReadBytes(dir_ / log).find("S3cr3t"), std::string::npos);
}

TEST_F(ManagementOperationsTest, DotSegmentsClimbNothingAndAnEmptyUserStaysEmpty) {
  Server().Always({.body = R"({"exitcode":0,"msg":"ok"})"});
  // A user and an RFC of ".." go out percent-encoded, so the path climbs no levels.
  EXPECT_EQ(ApiEmisorAsigna("K", "..", "..", 1, "", ""), 0);
  EXPECT_EQ(Server().LastRequest().target, "/flnxrest/api/mgmt/%2E%2E/emisores/%2E%2E/asignacion");
  // With every argument empty, the user segment is empty, which leaves a double slash, and the
  // apikey header is still sent with an empty value.
  EXPECT_EQ(ApiEmisorAdd("", "", "", "", "", "", "", 0, 0, 0, "", ""), 0);
  EXPECT_EQ(Server().LastRequest().target, "/flnxrest/api/mgmt//emisores");
  EXPECT_EQ(Server().LastRequest().Header("apikey"), "");
}

TEST(PathSegment, EncodesEverythingButUnreservedCharacters) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"EKU9003173C9", "EKU9003173C9"},
      {"a-b.c_d~e", "a-b.c_d~e"},
      {"H&E951128469", "H%26E951128469"},
      {"\xC3\x91", "%C3%91"},
      {"\xC3\xB1", "%C3%B1"},
      {"a b", "a%20b"},
      {"a/b", "a%2Fb"},
      {"?q=1", "%3Fq%3D1"},
      {"#f", "%23f"},
      {"%26", "%2526"},
      {"+;:@!$'()*,", "%2B%3B%3A%40%21%24%27%28%29%2A%2C"},
      {"\x7F", "%7F"},
      {".", "%2E"},
      {"..", "%2E%2E"},
      {"...", "%2E%2E%2E"},
      {"a..", "a.."},
      {"\xE2\x82\xAC", "%E2%82%AC"},  // the euro sign is in Windows-1252
      {"\xCE\xA9", "%3F"},            // omega is not: it arrives as "?"
  };
  // Each value is printed on failure. These cases show that only letters, digits and -._~ stay as
  // they are, that segments made only of dots are fully encoded, and that a percent sign is
  // encoded again.
  for (const auto& [value, segment] : cases) EXPECT_EQ(PathSegment(value), segment) << value;
}

TEST_F(ManagementOperationsTest, CharactersWindows1252LacksArriveAsQuestionMarks) {
  Server().Always({.body = R"({"exitcode":0,"msg":"ok"})"});
  // Neither value exists in Windows-1252, so each becomes "?": %3F in the path and a literal "?"
  // in the body.
  EXPECT_EQ(ApiUsuarioAsigna("K", "\xCE\xA9", "\xE4\xB8\xAD", 1, "", ""), 0);
  const RecordedRequest r = Server().LastRequest();
  EXPECT_EQ(r.target, "/flnxrest/api/mgmt/%3F/usuarios/%3F/asignacion");
  EXPECT_EQ(r.body, R"({"usuario":"?","asignacion":1,)" + std::string(kSrc) + "}");
}

}  // namespace
}  // namespace flnx::test
