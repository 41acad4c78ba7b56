// The 66 exports of account management and taxpayer data, called from a C program through
// libflnx.so (management_abi.c): every form of a management operation sends the request of its
// C++ operation and writes the same log; every lookup and validation name sends a signed request
// over HTTPS and writes its result file; nothing secret is written.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "operation_cases.h"
#include "rest_standin.h"

namespace flnx::test {
namespace {

const std::string kCer = SatDir() + "/csd/EKU9003173C9-2023/EKU9003173C9.cer";
const std::string kKey = SatDir() + "/csd/EKU9003173C9-2023/EKU9003173C9.key";
const std::string kKeyPassword = "12345678a";

class ExportsAbiTest : public RestStandInSuite {};

struct LookupName {
  std::string name;
  bool validation;
};

TEST_F(ExportsAbiTest, EveryExportSendsItsRequestThroughTheSharedLibrary) {
  AddTaxpayerAnswer(Server(), kValidaRfcReply);
  Server().Always({.body = R"({"exitcode":0,"msg":"ok"})"});
  const auto run = test::Run(std::string(MANAGEMENT_ABI) + " " + ShellQuote(dir_.path()) + " " + ShellQuote(kCer) +
                             " " + ShellQuote(kKey) + " " + ShellQuote(kKeyPassword) + " 2>&1");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  const std::vector<RecordedRequest> requests = Server().Requests();
  const std::vector<OperationCase> cases = OperationCases();
  ASSERT_EQ(requests.size(), cases.size() * 4 + 1 + 16);
  for (const RecordedRequest& r : requests) EXPECT_TRUE(r.tls);

  // FLNX_ narrow, Folionix_ "_sc", FLNX_ W and Folionix_ W: one request and one log.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const OperationCase& c = cases[i];
    const std::vector<std::string> first = FileLines(dir_ / (std::string(c.name) + ".0.log"));
    ASSERT_GT(first.size(), 6u) << c.name;
    EXPECT_EQ(first[6], c.logLine) << c.name;
    for (int form = 0; form < 4; ++form) {
      SCOPED_TRACE(std::string(c.name) + " form " + std::to_string(form));
      const RecordedRequest& r = requests[i * 4 + form];
      EXPECT_EQ(r.method, "POST");
      EXPECT_EQ(r.target, c.target);
      EXPECT_EQ(r.body, c.body);
      EXPECT_EQ(r.Header("Content-Type"), "application/json");
      EXPECT_EQ(r.Header("apikey"), kApiKey);
      std::vector<std::string> lines = FileLines(dir_ / (std::string(c.name) + "." + std::to_string(form) + ".log"));
      ASSERT_EQ(lines.size(), first.size());
      lines[3] = first[3];  // the time of the call
      EXPECT_EQ(lines, first);
    }
  }
  const RecordedRequest& nulls = requests[cases.size() * 4];
  EXPECT_EQ(nulls.target, "/flnxrest/api/mgmt//emisores");
  EXPECT_EQ(nulls.body,
            R"({"usuario":"","rfcemisor":"","pwdconsulta":"","razonsocial":"","email":"","contacto":"","asignacion":0,)"
            R"("suspendido":false,"notificacion":false,)" +
                std::string(kSrc) + "}");
  EXPECT_EQ(nulls.Header("apikey"), "");

  // The lookups: narrow then W for each name, the result file's form chosen by its name.
  const std::vector<LookupName> names = {
      {"FLNX_MicroConsultaDatosFiscales", false},     {"FLNX_MicroConsultaDatosFiscalesSSL", false},
      {"Folionix_MicroConsultaDatosFiscales", false}, {"Folionix_MicroConsultaDatosFiscalesSSL", false},
      {"FLNX_MicroValidaDatosFiscales", true},        {"FLNX_MicroValidaDatosFiscalesSSL", true},
      {"Folionix_MicroValidaDatosFiscales", true},    {"Folionix_MicroValidaDatosFiscalesSSL", true},
  };
  for (std::size_t i = 0; i < names.size(); ++i) {
    const LookupName& n = names[i];
    for (int form = 0; form < 2; ++form) {
      SCOPED_TRACE(n.name + (form ? "W" : ""));
      const RecordedRequest& r = requests[cases.size() * 4 + 1 + i * 2 + form];
      EXPECT_EQ(r.target, std::string("/flnxrest/api/micro/cuenta/EKU9003173C9/") +
                              (n.validation ? "externalrfcvalidation" : "localrfcvalidation"));
      EXPECT_EQ(r.Header("apikey"), kApiKey);
      rapidjson::Document body;
      body.Parse(r.body.c_str());
      ASSERT_TRUE(body.IsObject());
      EXPECT_STREQ(body["rfcreceptor"].GetString(), "XAXX010101000");
      EXPECT_STREQ(body["nombre"].GetString(), n.validation ? "P\xC3\xBA"
                                                              "BLICO"
                                                            : "ANY");
      EXPECT_STREQ(body["codigopostal"].GetString(), n.validation ? "06600" : "any");

      const std::string stem = dir_ / (n.name + (form ? ".W" : ""));
      // Consulta: narrow INI, wide plain pairs; Valida the other way round.
      const bool ini = n.validation == (form == 1);
      const std::string file = ReadBytes(stem + (ini ? ".ini" : ".txt"));
      EXPECT_EQ(file.rfind(ini ? "[FLNX]\r\nEXITCODE = 0\r\n" : "EXITCODE: 0\r\n", 0), 0u) << file;
      const std::string call = n.validation ? "FLNX_MicroValidaDatosFiscales" : "FLNX_MicroConsultaDatosFiscales";
      EXPECT_NE(file.find((ini ? "FUNCTIONCALL = " : "FUNCTIONCALL: ") + call + "\r\n"), std::string::npos);
      const std::string log = ReadBytes(stem + ".log");
      EXPECT_NE(log.find("|*|FLNX|Protocol|HTTPS|*|"), std::string::npos);
      EXPECT_NE(
          log.find(n.name[0] == 'F' && n.name[1] == 'o' ? "|*|FLNX|Client|Legacy|*|" : "|*|FLNX|Client|ProUpgraded|*|"),
          std::string::npos);
      // Only the validations ask for debug lines.
      EXPECT_EQ(log.find("|@|Comm|Request|") != std::string::npos, n.validation);
    }
  }
  EXPECT_FALSE(PathExists(dir_ / "refused.txt"));
  EXPECT_NE(ReadBytes(dir_ / "refused.log").find("CSD/KEY are not pairs or keypass is invalid"), std::string::npos);

  const auto secrets = test::Run("grep -rlF -e " + ShellQuote(kApiKey) + " -e S3cr3tPwd -e " +
                                 ShellQuote(kKeyPassword) + " " + ShellQuote(dir_.path()));
  EXPECT_EQ(secrets.out, "");
}

}  // namespace
}  // namespace flnx::test
