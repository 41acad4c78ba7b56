// The taxpayer-data lookup and RFC validation against the stand-in taxpayer service, which checks
// the posted signature: the request, every kind of reply, the CSD and transport failures, the
// result file in both forms, and secrets kept out of every log and file.
#include "management/datos_fiscales.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "rest_standin.h"

namespace flnx::test {
namespace {

// The two secrets that ExpectNoSecretsWritten searches every written file for.
const std::string kApiKey = "S3cr3tApiKey";
const std::string kPassword = "12345678a";
const std::string kRfcEmisor = "EKU9003173C9";
// Certificate and key paths under the SAT test data's csd directory.
std::string SatCsd(const std::string& name) { return SatDir() + "/csd/" + name; }
const std::string kCer = SatCsd("EKU9003173C9-2023/EKU9003173C9.cer");
const std::string kKey = SatCsd("EKU9003173C9-2023/EKU9003173C9.key");

// Defaults describe a valid lookup with the EKU9003173C9 CSD. Each test overrides only the fields
// it needs through designated initializers.
struct Call {
  bool validation = false;
  std::int32_t brand = 2;
  std::string usuario = "cuenta";
  std::string rfcEmisor = kRfcEmisor;
  std::string rfcReceptor = "xaxx010101000";
  std::string nombre =
      "P\xC3\xBA"
      "blico en general \xC3\xB1";  // "Público en general ñ"
  std::string regimen = "616";
  std::string cp = "06600";
  std::string cer = kCer;
  std::string key = kKey;
  std::string keypwd = kPassword;
  std::string resultFile = "r.txt";
  std::string logPath = "c.log";
  std::string mode;
};

// The session's worker lines: the fields after "|*|FLNX|<operation>|".
std::vector<std::string> WorkerLines(const std::vector<std::string>& lines, const std::string& operation) {
  // Keeps lines starting with the prefix and drops the prefix and the last three characters. For
  // example, "|*|FLNX|FLNX_MicroConsultaDatosFiscales|ResultFile|SimplePairs|*|" becomes
  // "ResultFile|SimplePairs".
  const std::string prefix = "|*|FLNX|" + operation + "|";
  std::vector<std::string> out;
  for (const auto& line : lines)
    if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size(), line.size() - prefix.size() - 3));
  return out;
}

class DatosFiscalesTest : public RestStandInSuite {
 protected:
  std::int32_t Run(const Call& c) {
    // An empty name in Call is passed as an empty path, not as the bare directory, so the tests
    // can reach the skip paths.
    const std::string result = c.resultFile.empty() ? "" : dir_ / c.resultFile;
    const std::string log = c.logPath.empty() ? "" : dir_ / c.logPath;
    // Validation also sends nombre, regimen and cp. The lookup sends none of them.
    if (c.validation)
      return misc::MicroValidaDatosFiscales(c.brand, kApiKey, c.usuario, c.rfcEmisor, c.rfcReceptor, c.nombre,
                                            c.regimen, c.cp, c.cer, c.key, c.keypwd, result, log, c.mode);
    return misc::MicroConsultaDatosFiscales(c.brand, kApiKey, c.usuario, c.rfcEmisor, c.rfcReceptor, c.cer, c.key,
                                            c.keypwd, result, log, c.mode);
  }
  void Answer(const std::string& body, int status = 200) { AddTaxpayerAnswer(Server(), body, status); }
  std::vector<std::string> Worker(const std::string& operation = "FLNX_MicroConsultaDatosFiscales") {
    return WorkerLines(FileLines(dir_ / "c.log"), operation);
  }
  // Checks only r.txt. Tests that name another result file check it directly.
  bool ResultFileExists() { return PathExists(dir_ / "r.txt"); }
  // Nothing the suite wrote holds the API key or the key's password.
  void ExpectNoSecretsWritten() {
    // grep -rl lists each file under the test directory, log and result files included, that holds
    // either secret, so empty output means none does.
    const auto found = test::Run("grep -rl -e " + ShellQuote(kApiKey) + " -e " + ShellQuote(kPassword) + " " +
                                 ShellQuote(dir_.path()));
    EXPECT_EQ(found.out, "");
  }
};

TEST_F(DatosFiscalesTest, ValidationSendsTheSignedRequestAndWritesTheData) {
  Answer(kValidaRfcReply);
  // A usuario with "&", a non-ASCII character, a slash and dots tests path escaping. The .INI
  // extension selects the INI form of the result file.
  Call c{.validation = true,
         .usuario = "cuenta&\xC3\x91/..",
         .rfcReceptor = "xaxx010101000\xC3\xB1",
         .resultFile = "r.INI"};
  EXPECT_EQ(Run(c), 0);

  const RecordedRequest r = Server().LastRequest();
  EXPECT_TRUE(r.tls);
  EXPECT_EQ(r.method, "POST");
  // "&", "/" and the UTF-8 bytes are percent-encoded in the path segment, while the dots stay.
  EXPECT_EQ(r.target, "/flnxrest/api/micro/cuenta%26%C3%91%2F../EKU9003173C9/externalrfcvalidation");
  EXPECT_EQ(r.Header("Content-Type"), "application/json");
  EXPECT_EQ(r.Header("apikey"), kApiKey);
  // body_types.py prints each key with its JSON type in posted order, so this also fixes the field
  // order and proves every field is a string.
  EXPECT_EQ(
      test::Run("/usr/bin/python3 " + ShellQuote(std::string(MANAGEMENT_TESTS_DIR) + "/body_types.py"), r.body).out,
      "rfcreceptor:str,nombre:str,regimenfiscal:str,codigopostal:str,csd:str,signedinfo:str,src:str\n");
  rapidjson::Document body;
  body.Parse(r.body.c_str());
  ASSERT_TRUE(body.IsObject());
  // Only a to z are upper-cased; "ñ" stays.
  EXPECT_STREQ(body["rfcreceptor"].GetString(), "XAXX010101000\xC3\xB1");
  EXPECT_STREQ(body["nombre"].GetString(),
               "P\xC3\xBA"
               "BLICO EN GENERAL \xC3\xB1");
  EXPECT_STREQ(body["regimenfiscal"].GetString(), "616");
  EXPECT_STREQ(body["codigopostal"].GetString(), "06600");
  EXPECT_STREQ(body["src"].GetString(), "flnx250215v2.0.0.2");
  // csd is the .cer file base64-encoded on one line.
  EXPECT_EQ(std::string(body["csd"].GetString()), test::Run("base64 -w0 " + ShellQuote(kCer)).out);

  // The signature verifies with openssl against the posted certificate, over the posted RFC.
  WriteBytes(dir_ / "csd.b64", body["csd"].GetString());
  WriteBytes(dir_ / "sig.b64", body["signedinfo"].GetString());
  WriteBytes(dir_ / "data", body["rfcreceptor"].GetString());
  // The commands are chained with &&, so any failing step leaves output without "Verified OK".
  const auto verified =
      test::Run("cd " + ShellQuote(dir_.path()) +
                " && openssl base64 -d -A -in csd.b64 -out csd.der && openssl base64 -d -A -in sig.b64 -out sig.bin"
                " && openssl x509 -inform DER -in csd.der -pubkey -noout -out pub.pem"
                " && openssl dgst -sha1 -verify pub.pem -signature sig.bin data");
  EXPECT_EQ(verified.out, "Verified OK\n");

  const auto file = FileLines(dir_ / "r.INI");
  // Nine lines fixed by the reply, then the timestamp and the function name.
  ASSERT_EQ(file.size(), 11u);
  const std::vector<std::string> head(file.begin(), file.begin() + 9);
  EXPECT_EQ(head, (std::vector<std::string>{"[FLNX]", "EXITCODE = 0", "COMMINFO = V\xE1lido", "RFC = XAXX010101000",
                                            "NOMBRE = P\xDA"
                                            "BLICO",
                                            "REGIMEN = 616", "CP = 06600", "VALIDATEDON = 2025-02-15T10:00:00",
                                            "SOURCE = SAT"}));
  // The timestamp changes per run, so only its 12-character label and 19-character value length
  // are checked.
  EXPECT_EQ(file[9].substr(0, 12), "FECHAHORA = ");
  EXPECT_EQ(file[9].size(), 12u + 19u);
  EXPECT_EQ(file[10], "FUNCTIONCALL = FLNX_MicroValidaDatosFiscales");

  // The call line shows the caller's texts; the worker's lines follow in order.
  const auto worker = Worker("FLNX_MicroValidaDatosFiscales");
  // The call line masks the API key and the key password as **apikey** and **keypwd**.
  const std::vector<std::string> expected = {
      "**apikey**|cuenta&\xD1/..|EKU9003173C9|xaxx010101000\xF1|P\xFA"
      "blico en general \xF1|616|06600|" +
          kCer + "|" + kKey + "|**keypwd**|",
      "ResultFile|INI",
      "CSD/KEY files are valid",
      "Response.Result|ExitCode|0",
      "Response.Result|Message|V\xE1lido",
      "Response.Result|DataType|ValidaRFC",
      "Response.Result|DataNode|Exists",
      "Response.Result|RFC|XAXX010101000",
      "Response.Result|nombre|P\xDA"
      "BLICO",
      "Response.Result|regimen|616",
      "Response.Result|cp|06600",
      "Response.Result|validatedon|2025-02-15T10:00:00",
      "Response.Result|source|SAT",
      "Response.Result|status|1",
  };
  // More lines may follow the expected ones before the final save line, so only the prefix and the
  // last line are checked.
  ASSERT_GE(worker.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(worker.begin(), worker.begin() + long(expected.size())), expected);
  EXPECT_EQ(worker.back(), "Response|File.Result.Saved");
  ExpectNoSecretsWritten();
}

TEST_F(DatosFiscalesTest, LookupSendsAnyAndFillsAReplyWithoutDataFromTheRequest) {
  // A reply without data, so the file takes its values from the request.
  Answer(R"({"exitcode":1,"msg":"No encontrado","datatype":"ValidaRFC"})");
  // "h&e951128469" is sent and stored upper-cased as H&E951128469.
  EXPECT_EQ(Run({.rfcReceptor = "h&e951128469"}), 1);
  const RecordedRequest r = Server().LastRequest();
  EXPECT_EQ(r.target, "/flnxrest/api/micro/cuenta/EKU9003173C9/localrfcvalidation");
  // The lookup posts "ANY" and "any" where validation would send nombre, regimen and cp.
  const std::string head =
      R"({"rfcreceptor":"H&E951128469","nombre":"ANY","regimenfiscal":"any","codigopostal":"any","csd":")";
  EXPECT_EQ(r.body.substr(0, head.size()), head);
  // The lookup's default result file is "KEY: value" pairs with CRLF endings.
  const std::string file = ReadBytes(dir_ / "r.txt");
  const std::string expectedHead =
      "EXITCODE: 1\r\nCOMMINFO: No encontrado\r\nRFC: H&E951128469\r\nNOMBRE: ANY\r\nREGIMEN: any\r\nCP: any\r\n"
      "VALIDATEDON: \r\nSOURCE: \r\nFECHAHORA: ";
  EXPECT_EQ(file.substr(0, expectedHead.size()), expectedHead);
  // Skips the 19-character timestamp.
  EXPECT_EQ(file.substr(expectedHead.size() + 19), "\r\nFUNCTIONCALL: FLNX_MicroConsultaDatosFiscales\r\n");

  const auto worker = Worker();
  ASSERT_GE(worker.size(), 8u);
  // Unlike validation, the call line has no nombre, regimen or cp fields.
  EXPECT_EQ(worker[0], "**apikey**|cuenta|EKU9003173C9|h&e951128469|" + kCer + "|" + kKey + "|**keypwd**|");
  EXPECT_EQ(worker[1], "ResultFile|SimplePairs");
  EXPECT_EQ(worker[5], "Response.Result|DataType|ValidaRFC");
  // exitcode 1 without data is logged as a Data.Null error with the service's message.
  EXPECT_EQ(worker[6], "Error|Data.Null|1|No encontrado");
  ExpectNoSecretsWritten();
}

// One reply and what it must produce. resultFile says whether r.txt must exist afterwards.
struct ReplyCase {
  const char* name;
  Answer answer;
  std::int32_t result;
  std::optional<std::string> lastWorkerLine;  // before the result-file lines
  bool resultFile;
};

TEST_F(DatosFiscalesTest, EveryReplyGivesItsResultAndFile) {
  // A valid integer exitcode is returned as sent, and an invalid one gives 4. A non-200 status, an
  // empty, blank or trailing-junk body, or a dropped connection gives 2 with "Invoke|Failed". Only
  // the first three cases write the file.
  const std::vector<ReplyCase> cases = {
      {"data type in other letters",
       {.body = R"({"exitcode":0,"msg":"m","datatype":"validarfc","data":{"rfc":"X"}})"},
       0,
       "Response.Result|DataNode|Exists",
       true},
      {"cp as a number",
       {.body = R"({"exitcode":0,"msg":"m","datatype":"ValidaRFC","data":{"cp":6600,"status":3}})"},
       0,
       "Response.Result|status|3",
       true},
      {"the service's own 2",
       {.body = R"({"exitcode":2,"msg":"m","datatype":"x","data":null})"},
       2,
       "Error|Data.Null|2|m",
       true},
      {"msg missing", {.body = R"({"exitcode":3,"datatype":"x"})"}, 3, "Error|JsonParse.msg.invalid", false},
      {"datatype missing", {.body = R"({"exitcode":3,"msg":"m"})"}, 3, "Error|JsonParse.datatype.invalid", false},
      {"an array", {.body = "[1]"}, 4, "Error|JsonParse.exitcode.invalid", false},
      {"exitcode as text",
       {.body = R"({"exitcode":"0","msg":"m","datatype":"x"})"},
       4,
       "Error|JsonParse.exitcode.invalid",
       false},
      {"exitcode a fraction",
       {.body = R"({"exitcode":1.5,"msg":"m","datatype":"x"})"},
       4,
       "Error|JsonParse.exitcode.invalid",
       false},
      {"exitcode beyond 32 bits",
       {.body = R"({"exitcode":3000000000,"msg":"m","datatype":"x"})"},
       4,
       "Error|JsonParse.exitcode.invalid",
       false},
      {"404 with JSON",
       {.status = 404, .body = R"({"exitcode":0,"msg":"m","datatype":"x"})"},
       2,
       "Invoke|Failed",
       false},
      {"empty 200", {}, 2, "Invoke|Failed", false},
      {"white space", {.body = " "}, 2, "Invoke|Failed", false},
      {"trailing junk", {.body = R"({"exitcode":0,"msg":"m","datatype":"x"} x)"}, 2, "Invoke|Failed", false},
      {"dropped connection", {.drop = true}, 2, "Invoke|Failed", false},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Server().Clear();
    if (c.answer.drop)
      Server().Always(c.answer);
    else
      Answer(c.answer.body, c.answer.status);
    // Removed before each run so ResultFileExists reflects this case alone.
    std::remove((dir_ / "r.txt").c_str());
    EXPECT_EQ(Run({}), c.result);
    EXPECT_EQ(ResultFileExists(), c.resultFile);
    auto worker = Worker();
    if (c.resultFile) {
      // The result file's lines: ten pairs and the outcome.
      ASSERT_GT(worker.size(), 11u);
      // Drops those eleven lines so back() is the last line about the reply.
      worker.resize(worker.size() - 11);
      const auto file = FileLines(dir_ / "r.txt");
      ASSERT_EQ(file.size(), 10u);
      if (c.result == 0)
        EXPECT_EQ(std::vector<std::string>(file.begin() + 2, file.begin() + 8),
                  (std::vector<std::string>{"RFC: ", "NOMBRE: ", "REGIMEN: ", "CP: ", "VALIDATEDON: ", "SOURCE: "}));
    }
    ASSERT_FALSE(worker.empty());
    EXPECT_EQ(worker.back(), c.lastWorkerLine);
  }
}

TEST_F(DatosFiscalesTest, RefusedCsdGivesMinusThreeWithoutRequestOrFile) {
  Answer(kValidaRfcReply);
  const std::string xiaKey = SatCsd("sat-rfc-pac-sc-2019/personas-morales/xia190128j61_csd.key");
  const std::vector<std::pair<const char*, Call>> cases = {
      {"wrong password", {.keypwd = "nope"}},
      {"certificate of another RFC", {.rfcEmisor = "XIA190128J61"}},
      {"key of another certificate", {.key = xiaKey}},
      {"certificate missing", {.cer = dir_ / "missing.cer"}},
  };
  for (const auto& [name, call] : cases) {
    SCOPED_TRACE(name);
    // Each CSD problem gives -3 and stops before any request is sent or any file is written.
    EXPECT_EQ(Run(call), -3);
    EXPECT_FALSE(ResultFileExists());
    const auto worker = Worker();
    ASSERT_FALSE(worker.empty());
    EXPECT_EQ(worker.back(), "Response|CSD/KEY are not pairs or keypass is invalid");
  }
  // None of the four cases reached the service.
  EXPECT_TRUE(Server().Requests().empty());
  // An expired 2019 CSD is a pair with its own RFC ("&" and all): no date is checked.
  const std::string heCsd = SatCsd("sat-rfc-pac-sc-2019/personas-morales/h&e951128469_csd");
  EXPECT_EQ(Run({.rfcEmisor = "H&E951128469", .cer = heCsd + ".cer", .key = heCsd + ".key"}), 0);
  // "&" in the RFC is percent-encoded as %26 in the path.
  EXPECT_EQ(Server().LastRequest().target, "/flnxrest/api/micro/cuenta/H%26E951128469/localrfcvalidation");
  ExpectNoSecretsWritten();
}

TEST_F(DatosFiscalesTest, TransportFailuresGiveTwoWithoutFile) {
  {
    // Each block's ScopedEnv points FLNX_SERVICE_HOST at its own target: first a port from
    // ClosedPort(), which the call cannot reach and so gives 2.
    ScopedEnv host("FLNX_SERVICE_HOST", "127.0.0.1:" + std::to_string(ClosedPort()));
    EXPECT_EQ(Run({}), 2);
    EXPECT_FALSE(ResultFileExists());
    const auto worker = Worker();
    EXPECT_EQ(worker.back(), "Invoke|Failed");
    const std::string log = ReadBytes(dir_ / "c.log");
    // The raw log also carries the general communication error with code 2.
    EXPECT_NE(log.find("|*|FLNX|Error|2|Error general de comunicacion"), std::string::npos) << log;
  }
  {
    StandIn other(TestPki::Stranger().Server());
    other.Always({.body = kValidaRfcReply});
    ScopedEnv host("FLNX_SERVICE_HOST", other.HostPort());
    EXPECT_EQ(Run({}), 2);
    EXPECT_TRUE(other.Requests().empty());
  }
  {
    // Neither form speaks plain HTTP.
    StandIn plain;
    plain.Always({.body = kValidaRfcReply});
    ScopedEnv host("FLNX_SERVICE_HOST", plain.HostPort());
    // Both the lookup and the validation are checked.
    EXPECT_EQ(Run({}), 2);
    EXPECT_EQ(Run({.validation = true}), 2);
    EXPECT_TRUE(plain.Requests().empty());
  }
}

TEST_F(DatosFiscalesTest, SessionFollowsTheBrandAndTheDebugSwitches) {
  Answer(kValidaRfcReply);
  // Brand 1 logs the Legacy client, and with mode "Debug" no request line is logged.
  EXPECT_EQ(Run({.brand = 1, .mode = "Debug"}), 0);
  std::string log = ReadBytes(dir_ / "c.log");
  EXPECT_NE(log.find("|*|FLNX|Protocol|HTTPS|*|"), std::string::npos);
  EXPECT_NE(log.find("|*|FLNX|Client|Legacy|*|"), std::string::npos);
  EXPECT_EQ(log.find("|@|Comm|Request|"), std::string::npos);
  // Every brand reports the operation under its FLNX_ name.
  EXPECT_NE(log.find("FUNCTIONCALL|FLNX_MicroConsultaDatosFiscales|*|"), std::string::npos);

  // With the default brand 2 and a log named c.Debug, the session logs the ProUpgraded client and
  // the full request, URL and body.
  EXPECT_EQ(Run({.logPath = "c.Debug"}), 0);
  log = ReadBytes(dir_ / "c.Debug");
  EXPECT_NE(log.find("|*|FLNX|Client|ProUpgraded|*|"), std::string::npos);
  EXPECT_NE(log.find("|@|Comm|Request|POST|https://" + Server().HostPort() +
                     "/flnxrest/api/micro/cuenta/EKU9003173C9/localrfcvalidation|{\"rfcreceptor\""),
            std::string::npos);

  // Mode "debug" logs the response content.
  EXPECT_EQ(Run({.mode = "debug"}), 0);
  EXPECT_NE(ReadBytes(dir_ / "c.log").find("|@|Comm|Response.Content|"), std::string::npos);
  ExpectNoSecretsWritten();
}

TEST_F(DatosFiscalesTest, EmptyResultPathSkipsTheFile) {
  Answer(kValidaRfcReply);
  // An empty result path logs the skip at the start and at the end.
  EXPECT_EQ(Run({.resultFile = ""}), 0);
  const auto worker = Worker();
  EXPECT_EQ(worker[1], "ResultFile|Skip");
  EXPECT_EQ(worker.back(), "Response|File.Result.Save.Skipped");
  // The directory holds only the log, so no result file was written under any name.
  EXPECT_EQ(test::Run("ls " + ShellQuote(dir_.path())).out, "c.log\n");
}

}  // namespace
}  // namespace flnx::test
