// The seven management operations: the exact request each one sends (address segments
// percent-encoded, headers, compact body with JSON's types) and the log line each one writes.
#include <gtest/gtest.h>

#include <functional>

#include "management/management_exports.h"
#include "management/rest_text.h"
#include "rest_standin.h"

namespace flnx::test {
namespace {

using namespace flnx::management;

// Values that would change the address if they went in unencoded. UTF-8, as the exports hand them.
const std::string kUser = "Ab&\xC3\x91 \xC3\xB1/?#..";
const std::string kUserSegment = "Ab%26%C3%91%20%C3%B1%2F%3F%23..";
const std::string kRfc = "..";
const std::string kRfcSegment = "%2E%2E";
const std::string kUser2 = ".";
const std::string kUser2Segment = "%2E";
const std::string kApiKey = "S3cr3tApiKey";
const std::string kPassword = "S3cr3tPwd\"\\";
const std::string kPasswordJson = R"(S3cr3tPwd\"\\)";
const std::string kName = "Raz\"on\\ \x01\t \xC3\x91";
const std::string kNameJson = R"(Raz\"on\\ \u0001\t )" "\xC3\x91";
const std::string kNameLog = "Raz\"on\\ \x01\t \xD1";
constexpr const char* kSrc = R"("src":"flnx250215v2.0.0.2")";

std::string Types(const std::string& body) {
  return test::Run("/usr/bin/python3 " + ShellQuote(std::string(MANAGEMENT_TESTS_DIR) + "/body_types.py"), body).out;
}

struct OperationCase {
  const char* name;
  std::function<std::int32_t(const std::string& logPath)> call;
  std::string target;
  std::string body;
  std::string types;
  std::string logLine;
};

class ManagementOperationsTest : public RestStandInSuite {};

TEST_F(ManagementOperationsTest, EachOperationSendsItsExactRequest) {
  const std::string base = "/flnxrest/api/mgmt/" + kUserSegment;
  const std::vector<OperationCase> cases = {
      {"EmisorAdd",
       [](const std::string& log) {
         return ApiEmisorAdd(kApiKey, kUser, kRfc, kPassword, kName, "a@b.mx", "", -3, 2, 1, log, "m");
       },
       base + "/emisores",
       R"({"usuario":")" + kUser + R"(","rfcemisor":"..","pwdconsulta":")" + kPasswordJson + R"(","razonsocial":")" +
           kNameJson + R"(","email":"a@b.mx","contacto":"","asignacion":-3,"suspendido":false,"notificacion":true,)" +
           kSrc + "}",
       "usuario:str\nrfcemisor:str\npwdconsulta:str\nrazonsocial:str\nemail:str\ncontacto:str\nasignacion:int\n"
       "suspendido:bool\nnotificacion:bool\nsrc:str\n",
       "|*|FLNX.Management.EmisorAdd|*****|Ab&\xD1 \xF1/?#..|..|*****|" + kNameLog + "|a@b.mx||-3|2|1|m|*|"},
      {"EmisorUpd",
       [](const std::string& log) {
         return ApiEmisorUpd(kApiKey, kUser, kRfc, "", "R", "e", "c", -1, 0, log, "");
       },
       base + "/emisores/" + kRfcSegment,
       R"({"usuario":")" + kUser +
           R"(","rfcemisor":"..","pwdconsulta":"","razonsocial":"R","email":"e","contacto":"c","suspendido":false,"notificacion":false,)" +
           kSrc + "}",
       "usuario:str\nrfcemisor:str\npwdconsulta:str\nrazonsocial:str\nemail:str\ncontacto:str\nsuspendido:bool\n"
       "notificacion:bool\nsrc:str\n",
       "|*|FLNX.Management.EmisorUpd|*****|Ab&\xD1 \xF1/?#..|..|*****|R|e|c|-1|0||*|"},
      {"EmisorAsigna",
       [](const std::string& log) { return ApiEmisorAsigna(kApiKey, kUser, kRfc, 2147483647, log, "x"); },
       base + "/emisores/" + kRfcSegment + "/asignacion",
       R"({"usuario":")" + kUser + R"(","rfcemisor":"..","asignacion":2147483647,)" + kSrc + "}",
       "usuario:str\nrfcemisor:str\nasignacion:int\nsrc:str\n",
       "|*|FLNX.Management.EmisorAsigna|*****|Ab&\xD1 \xF1/?#..|..|2147483647|x|*|"},
      {"EmisorAutoasignacion",
       [](const std::string& log) {
         return ApiEmisorAutoasignacion(kApiKey, kUser, kRfc, 0, -10, 500, 1, log, "");
       },
       base + "/emisores/" + kRfcSegment + "/autoasignacion",
       R"({"usuario":")" + kUser + R"(","rfcemisor":"..","asignacion":0,"threshold":-10,"limit":500,"active":true,)" +
           kSrc + "}",
       "usuario:str\nrfcemisor:str\nasignacion:int\nthreshold:int\nlimit:int\nactive:bool\nsrc:str\n",
       "|*|FLNX.Management.EmisorAutoasignacion|*****|Ab&\xD1 \xF1/?#..|..|0|-10|500|1||*|"},
      {"UsuarioAdd",
       [](const std::string& log) {
         return ApiUsuarioAdd(kApiKey, kUser, kUser2, kPassword, kName, "e", "c", "EKU9003173C9", -2147483647 - 1, log,
                              "extra never sent", "");
       },
       base + "/usuarios",
       R"({"usuario":".","pwd":")" + kPasswordJson + R"(","razonsocial":")" + kNameJson +
           R"(","email":"e","contacto":"c","rfc":"EKU9003173C9","asignacion":-2147483648,)" + kSrc + "}",
       "usuario:str\npwd:str\nrazonsocial:str\nemail:str\ncontacto:str\nrfc:str\nasignacion:int\nsrc:str\n",
       "|*|FLNX.Management.UsuarioAdd|*****|Ab&\xD1 \xF1/?#..|.|*****|" + kNameLog +
           "|e|c|EKU9003173C9|-2147483648|extra never sent||*|"},
      {"UsuarioUpd",
       [](const std::string& log) {
         return ApiUsuarioUpd(kApiKey, kUser, kUser2, "", "", "", "", "", log, "extra", "debug");
       },
       base + "/usuarios/" + kUser2Segment,
       R"({"usuario":".","pwd":"","razonsocial":"","email":"","contacto":"","rfc":"",)" + std::string(kSrc) + "}",
       "usuario:str\npwd:str\nrazonsocial:str\nemail:str\ncontacto:str\nrfc:str\nsrc:str\n",
       "|*|FLNX.Management.UsuarioUpd|*****|Ab&\xD1 \xF1/?#..|.|*****|||||extra|debug|*|"},
      {"UsuarioAsigna",
       [](const std::string& log) { return ApiUsuarioAsigna(kApiKey, kUser, kUser2, 7, log, ""); },
       base + "/usuarios/" + kUser2Segment + "/asignacion",
       R"({"usuario":".","asignacion":7,)" + std::string(kSrc) + "}",
       "usuario:str\nasignacion:int\nsrc:str\n",
       "|*|FLNX.Management.UsuarioAsigna|*****|Ab&\xD1 \xF1/?#..|.|7||*|"},
  };
  Server().Always({.body = R"({"exitcode":0,"msg":"ok"})"});
  for (const OperationCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string log = dir_ / (std::string(c.name) + ".log");
    EXPECT_EQ(c.call(log), 0);
    const RecordedRequest r = Server().LastRequest();
    EXPECT_TRUE(r.tls);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, c.target);
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(Types(r.body), c.types);
    HeaderList own;
    for (const auto& h : r.headers)
      if (h.first != "Host" && h.first != "Content-Length") own.push_back(h);
    EXPECT_EQ(own, (HeaderList{{"Content-Type", "application/json"}, {"apikey", kApiKey}}));
    EXPECT_EQ(r.Header("Content-Length"), std::to_string(r.body.size()));

    const auto lines = FileLines(log);
    ASSERT_GT(lines.size(), 6u);
    EXPECT_EQ(lines[6], c.logLine);
    const std::string text = ReadBytes(log);
    EXPECT_EQ(text.find("S3cr3t"), std::string::npos) << text;
  }
}

TEST_F(ManagementOperationsTest, DebugBodyLineMasksThePasswordsTheServiceReceives) {
  Server().Always({.body = R"({"exitcode":0,"msg":"ok"})"});
  EXPECT_EQ(ApiEmisorAdd(kApiKey, "u", "R", kPassword, "n", "", "", 0, 0, 0, dir_ / "e.log", "debug"), 0);
  EXPECT_NE(Server().LastRequest().body.find(kPasswordJson), std::string::npos);
  EXPECT_EQ(ApiUsuarioAdd(kApiKey, "u", "v", "", "n", "", "", "", 0, dir_ / "u.log", "", "debug"), 0);
  const auto bodyLine = [](const std::string& log) {
    return LinesAfter(FileLines(log), "|*|FLNX.Management.Request.Open|").at(0);
  };
  EXPECT_EQ(bodyLine(dir_ / "e.log"),
            R"(|*|FLNX.Management.Request.Body|{"usuario":"u","rfcemisor":"R","pwdconsulta":"*****","razonsocial":"n","email":"","contacto":"","asignacion":0,"suspendido":false,"notificacion":false,)" +
                std::string(kSrc) + "}|*|");
  // An empty password is masked as well.
  EXPECT_EQ(bodyLine(dir_ / "u.log"),
            R"(|*|FLNX.Management.Request.Body|{"usuario":"v","pwd":"*****","razonsocial":"n","email":"","contacto":"","rfc":"","asignacion":0,)" +
                std::string(kSrc) + "}|*|");
  for (const char* log : {"e.log", "u.log"}) EXPECT_EQ(ReadBytes(dir_ / log).find("S3cr3t"), std::string::npos);
}

TEST_F(ManagementOperationsTest, EmptyAccountUserGivesAnEmptySegment) {
  Server().Always({.body = R"({"exitcode":0,"msg":"ok"})"});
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
      {"\xCE\xA9", "%3F"},             // omega is not: it arrives as "?"
  };
  for (const auto& [value, segment] : cases) EXPECT_EQ(PathSegment(value), segment) << value;
}

TEST_F(ManagementOperationsTest, CharactersWindows1252LacksArriveAsQuestionMarks) {
  Server().Always({.body = R"({"exitcode":0,"msg":"ok"})"});
  EXPECT_EQ(ApiUsuarioAsigna("K", "\xCE\xA9", "\xE4\xB8\xAD", 1, "", ""), 0);
  const RecordedRequest r = Server().LastRequest();
  EXPECT_EQ(r.target, "/flnxrest/api/mgmt/%3F/usuarios/%3F/asignacion");
  EXPECT_EQ(r.body, R"({"usuario":"?","asignacion":1,)" + std::string(kSrc) + "}");
}

}  // namespace
}  // namespace flnx::test
