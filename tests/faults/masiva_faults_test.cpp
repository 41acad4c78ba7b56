// The bulk download's package file when it cannot be written (a size limit standing in for a full
// disk, a parent that is a plain file, /dev/full) and when the SAT hangs up in the middle of the
// package: -10 with the "Stream.Save" line, or -9 with the network line; a package saved earlier
// keeps its bytes.
#include <gtest/gtest.h>

#include "fault_support.h"
#include "foundation/base64.h"
#include "masiva/entry_points.h"
#include "masiva/masiva_fixture.h"

namespace flnx::test {
namespace {

class MasivaFaults : public SatSuite {
 protected:
  std::int32_t Download(const std::string& target, const std::string& log) {
    const Fiel fiel = EkuFiel();
    return masiva::entry::MasivaDescarga(2, "usuario1", fiel.cer, fiel.key, fiel.password, "4E7E_01", target, log, "");
  }
  void ServePackage() {
    const std::string package(300, 'p');
    AnswerAutentica();
    Handle(kDescargaPath, "sat_standin:descarga",
           R"({"package_b64": ")" + Base64Encode(package.data(), package.size()) + "\"}");
  }
  TempDir logs;
};

TEST_F(MasivaFaults, APackageThatCannotBeWrittenGivesMinusTenAndKeepsTheOldOne) {
  const auto planted = PlantGoodFiles(dir.path(), {"package.zip"});
  WriteBytes(dir / "plain", "not a folder");
  ServePackage();
  const auto limited = UnderFileSizeLimit(kTinyFileLimit, [&] {
    return std::vector<std::string>{std::to_string(Download(dir / "package.zip", logs / "limited.log"))};
  });
  ASSERT_EQ(limited.size(), 1u);
  EXPECT_EQ(limited[0], "-10");
  for (const std::string& target : {dir / "plain/package.zip", std::string("/dev/full")}) {
    SCOPED_TRACE(target);
    const std::string log = logs / "d.log";
    EXPECT_EQ(Download(target, log), -10);
    EXPECT_NE(ReadBytes(log).find("|*|MasivaDescarga|Stream.Save|Failed||*|SaveStream|File.Result.Save.Failed. "
                                  "Invalid Path or Permissions issue at " + target + "|*|"),
              std::string::npos)
        << ReadBytes(log);
  }
  auto expected = planted;
  expected["plain"] = "not a folder";
  EXPECT_EQ(FolderContents(dir.path()), expected);
}

TEST_F(MasivaFaults, APackageCutShortIsANetworkFailureAndSavesNothing) {
  const auto planted = PlantGoodFiles(dir.path(), {"package.zip"});
  for (const std::string& start : {std::string("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                               "<s:Body><RespuestaDescargaMasivaTercerosSalida><Paquete>UEsDBBQA"),
                                   std::string()}) {
    SCOPED_TRACE(start);
    Sat().Clear();
    AnswerAutentica();
    Sat().Add({.match = {.path = std::string(kDescargaPath)},
               .answer = {.headers = {{"Content-Type", "text/xml; charset=utf-8"}, {"Content-Length", "9000"}},
                          .body = start}});
    const std::string log = logs / "cut.log";
    EXPECT_EQ(Download(dir / "package.zip", log), -9);
    const std::string text = ReadBytes(log);
    EXPECT_NE(text.find("|*|SoapRequestBase.Send.Error|FLNX_ERROR_NET|*|"), std::string::npos) << text;
    EXPECT_NE(text.find("|*|MasivaDescarga|Stream.Empty|*|"), std::string::npos);
    EXPECT_EQ(FolderContents(dir.path()), planted);
  }
}

}  // namespace
}  // namespace flnx::test
