// Bulk-download statements in a script run by the flnx program: they take their values alone and
// give the same files as the exports; a script's calls carry brand code 2 whatever prefix it wrote.
#include <gtest/gtest.h>

#include "foundation/base64.h"
#include "masiva_fixture.h"

namespace flnx::test {
namespace {

class ScriptTest : public SatSuite {};

TEST_F(ScriptTest, FlnxRunsPlacementVerificationAndDownloadStatements) {
  const std::string served = "PK\x05\x06" + std::string(18, '\0');  // an empty ZIP archive
  AnswerAutentica();
  Handle(kSolicitaPath, "sat_standin:solicita", R"({"result": {"IdSolicitud": "4e7e-ID"}})");
  Handle(kVerificaPath, "sat_standin:verifica", R"({"result": {"EstadoSolicitud": "3"}, "ids": ["P1", "P2"]})");
  Handle(kDescargaPath, "sat_standin:descarga",
         R"({"package_b64": ")" + Base64Encode(served.data(), served.size()) + "\"}");
  const Fiel fiel = EkuFiel();
  const std::string credentials = "|u|" + fiel.cer + "|" + fiel.key + "|" + fiel.password;
  // Windows-1252 text, as scripts are: the counterpart RFC holds "&" and "Ñ".
  const std::string script =
      "A placement, a verification and a download.\r\n"
      "|>|FLNX_MasivaSolicitaRecibidoXML2022" + credentials + "|L&\xD1" "950913MSA|2024-01-01T00:00:00|"
      "2024-01-31T23:59:59|1|nomina12|N||" + dir / "placed.ini" + "|" + dir / "placed.log" + "||<|\r\n"
      "|>|Folionix_MasivaVerificaSSL" + credentials + "|4e7e-ID|" + dir / "verified.txt" + "|" +
      dir / "verified.log" + "|debug|<|\r\n"
      "|>|FLNX_MasivaDescargaSSL" + credentials + "|4E7E_01|" + dir / "package.zip" + "|" + dir / "package.log" +
      "||<|\r\n";
  WriteBytes(dir / "calls.txt", script);
  ASSERT_EQ(test::Run("cd " + ShellQuote(dir.path()) + " && " + std::string(FLNX_PROGRAM) + " calls.txt").exitCode, 0);

  const std::string runnerLog = ReadBytes(dir / "FLNX_script.log");
  EXPECT_NE(runnerLog.find("[Ok]    - Function:FLNX_MasivaSolicitaRecibidoXML2022"), std::string::npos) << runnerLog;
  EXPECT_NE(runnerLog.find("[Ok]    - Function:FLNX_MasivaVerificaSSL"), std::string::npos) << runnerLog;
  EXPECT_EQ(runnerLog.find("[Error]"), std::string::npos) << runnerLog;

  EXPECT_EQ(ReadBytes(dir / "placed.ini"),
            "[FLNX]\r\nIDSOLICITUD = 4e7e-ID\r\nFUNCTIONCALL =  FLNX_MasivaSolicitaRecibido\r\n");
  EXPECT_EQ(ReadBytes(dir / "verified.txt"),
            "IDSOLICITUD:   4e7e-ID\r\nPAQUETES:      P1|P2\r\nFUNCTIONCALL:  FLNX_MasivaVerifica\r\n");
  EXPECT_EQ(ReadBytes(dir / "package.zip"), served);
  EXPECT_NE(ReadBytes(dir / "package.log").find("|*|MasivaDescarga|zipFilesCount.Success|0 files|*|"),
            std::string::npos);
  // The statement's values reach the operation as written, the RFC included.
  EXPECT_NE(ReadBytes(dir / "placed.log").find("|*****|L&\xD1" "950913MSA|2024-01-01T00:00:00|"), std::string::npos);
  EXPECT_NE(Sat().Requests()[1].body.find(" RfcEmisor=\"L&amp;\xC3\x91" "950913MSA\""), std::string::npos);
  // A script's calls carry brand code 2, and its mode "debug" holds as for the export.
  const std::string verified = ReadBytes(dir / "verified.log");
  EXPECT_NE(verified.find("|*|Request.Base|Initialize|FLNX|*|"), std::string::npos);
  for (const std::string& file : {runnerLog, ReadBytes(dir / "placed.log"), verified, ReadBytes(dir / "package.log")}) {
    EXPECT_EQ(file.find("access_token"), std::string::npos);
  }
}

}  // namespace
}  // namespace flnx::test
