// Downloading packages from the stand-in: the saved ZIP is the served one byte for byte (also when
// its base64 is wrapped), its entries are counted as unzip counts them, and one table of the codes.
#include <gtest/gtest.h>

#include <functional>

#include "foundation/base64.h"
#include "masiva/download.h"
#include "masiva/entry_points.h"
#include "masiva_fixture.h"

namespace flnx::test {
namespace {

class DownloadTest : public SatSuite {
 public:
  // A two-entry ZIP made once for the suite.
  static void SetUpTestSuite() {
    SatSuite::SetUpTestSuite();
    zipDir_ = std::make_unique<TempDir>();
    zip = *zipDir_ / "served.zip";
    // Python's zipfile writes two deflated entries, the first repeated fifty times so it
    // compresses.
    test::Run("/usr/bin/python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED); "
              "z.writestr('a.xml','<a/>'*50); z.writestr('b.xml','<b/>'); z.close()\" " + ShellQuote(zip));
    served = ReadBytes(zip);
    base64 = Base64Encode(served.data(), served.size());
  }
  static void TearDownTestSuite() {
    zipDir_.reset();
    SatSuite::TearDownTestSuite();
  }
  // Runs MasivaDescarga with the EKU FIEL, writing the package to target inside dir and logging to
  // logPath, and returns its code.
  std::int32_t Download(std::string_view target = "package.zip", std::string_view idPaquete = "4E7E_01") {
    const Fiel fiel = EkuFiel();
    return masiva::entry::MasivaDescarga(2, "usuario1", fiel.cer, fiel.key, fiel.password, std::string(idPaquete),
                                         dir / target, logPath, "");
  }
  // Every download first needs a token, so Autentica is answered before the Descarga handler gets
  // its arguments.
  void Reply(std::string_view args) {
    AnswerAutentica();
    Handle(kDescargaPath, "sat_standin:descarga", args);
  }
  std::string Log() { return ReadBytes(logPath); }

  static inline std::unique_ptr<TempDir> zipDir_;
  static inline std::string zip, served, base64;
  std::string logPath = dir / "descarga.log";
};

TEST_F(DownloadTest, SavesTheServedArchiveAndCountsItsEntries) {
  ASSERT_FALSE(served.empty());
  // unzip lists two entries, the count the log must report.
  ASSERT_EQ(test::Run("unzip -Z1 " + ShellQuote(zip) + " | wc -l").out, "2\n");
  for (const std::string wrap : {"", ", \"wrap\": 76"}) {
    SCOPED_TRACE(wrap);
    Sat().Clear();
    Reply(R"({"package_b64": ")" + base64 + "\"" + wrap + "}");
    ASSERT_EQ(Download(), 0) << Log();
    EXPECT_EQ(ReadBytes(dir / "package.zip"), served);
    const std::string log = Log();
    for (const std::string line :
         {"|*|MasivaDescarga|Sat.Token.Success|*|\r\n", "|*|Descarga.GetResult|Header.Found|*|\r\n",
          "|*|Descarga.GetResult|Mensaje|Solicitud Aceptada|*|\r\n|*|Descarga.GetResult|CodEstatus|5000|*|\r\n"
          "|*|Descarga.GetResult|ExitCode|5000|OK|*|\r\n",
          "|*|MasivaDescarga|Success|*|\r\n|*|MasivaDescarga|zipFilesCount.Success|2 files|*|\r\n"}) {
      EXPECT_NE(log.find(line), std::string::npos) << line << log;
    }
    // The first 40 base64 characters must not appear, which shows the package text itself is not
    // logged.
    EXPECT_EQ(log.find(base64.substr(0, 40)), std::string::npos);  // the package is not logged
    const std::string body = Sat().LastRequest().body;
    EXPECT_NE(body.find("<des:PeticionDescargaMasivaTercerosEntrada><des:peticionDescarga IdPaquete=\"4E7E_01\" "
                        "RfcSolicitante=\"EKU9003173C9\"><Signature"),
              std::string::npos);
  }
}

TEST_F(DownloadTest, CodesAndFailures) {
  struct Row {
    const char* name;
    std::function<void(DownloadTest&)> sat;
    std::int32_t code;
    std::vector<std::string> lines;
    std::string target = "package.zip";
    bool saved = false;
  };
  // reply(args) gives a setup that answers Autentica and then Descarga with args.
  const auto reply = [](std::string args) { return [args](DownloadTest& t) { t.Reply(args); }; };
  const std::vector<Row> rows = {
      {"5008 without package", reply(R"({"header": {"CodEstatus": "5008", "Mensaje": "Maximo"}, "package_b64": ""})"),
       5008,
       {"|*|Descarga.GetResult|ExitCode|5008|Maximo de descargas permitidas (solo 2 veces puede descargarse)|*|\r\n"
        "|*|MasivaDescarga|Stream.Empty|*|\r\n"}},
      {"5007 without package", reply(R"({"header": {"CodEstatus": "5007"}, "package_b64": ""})"), 5007,
       {"|*|Descarga.GetResult|ExitCode|5007|No existe el paquete solicitado (los paquetes tienen un periodo de vida "
        "de 72 hrs)|*|"}},
      {"no h:respuesta", reply(R"({"header": null, "package_b64": "UEsFBgAAAAAAAAAAAAAAAAAAAAAAAA=="})"), -9,
       {"|*|Descarga.GetResult|Result.Found|*|\r\n|*|Descarga.GetResult|Header.NotFound|*|\r\n"
        "|*|MasivaDescarga|Stream.Empty|*|"}},
      {"unknown code", reply(R"({"header": {"CodEstatus": "5999"}, "package_b64": ""})"), 5999,
       {"|*|Descarga.GetResult|ExitCode|5999|*|\r\n"}},
      {"no Paquete", reply(R"({"body": "<Envelope/>"})"), -9,
       {"|*|Descarga.GetResult|Result.NotFound|*|\r\n|*|MasivaDescarga|Stream.Empty|*|"}},
      {"HTTP 500",
       [](DownloadTest& t) {
         t.AnswerAutentica();
         t.Sat().Add({.match = {.path = std::string(kDescargaPath)}, .answer = {.status = 500}});
       },
       -9, {"|*|SoapRequestBase.Send.Error|FLNX_ERROR_WS|*|", "|*|MasivaDescarga|Stream.Empty|*|"}},
      {"missing directory", reply(R"({"package_b64": "UEsFBgAAAAAAAAAAAAAAAAAAAAAAAA=="})"), -10,
       {"|*|MasivaDescarga|Stream.Save|Failed||*|SaveStream|File.Result.Save.Failed. Invalid Path or Permissions "
        "issue at " + dir.path() + "/none/package.zip|*|"},
       "none/package.zip"},
      {"a character outside base64", reply(R"({"package_text": "UEsFBgAA!AAAAAAAAAAAAAAAAAAAAA=="})"), -11,
       {"|*|MasivaDescarga|Stream.Invalid|*|"}, "package.zip", true},
      {"not a ZIP", reply(R"({"package_b64": "aGVsbG8="})"), 0, {"|*|MasivaDescarga|zipFilesCount.Success|0 files|*|"}},
      {"an empty archive", reply(R"({"package_b64": "UEsFBgAAAAAAAAAAAAAAAAAAAAAAAA=="})"), 0,
       {"|*|MasivaDescarga|zipFilesCount.Success|0 files|*|"}},
      {"no token", [](DownloadTest& t) { t.Sat().Add({.match = {.path = std::string(kAuthPath)}, .answer = {.drop = true}}); },
       -6, {"|*|MasivaDescarga|Auth.Empty|*|"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Sat().Clear();
    // An earlier file at the path survives every failure.
    WriteBytes(dir / "package.zip", "earlier");
    row.sat(*this);
    EXPECT_EQ(Download(row.target), row.code) << Log();
    const std::string log = Log();
    for (const auto& line : row.lines) EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // Only failures are checked: on code 0 the served or decoded bytes replace the file.
    if (row.code != 0) {
      EXPECT_EQ(ReadBytes(dir / "package.zip"), "earlier");
    }
  }
  // After every row, no name in the directory contains "part", so no partial file is left behind.
  EXPECT_EQ(test::Run("ls " + ShellQuote(dir.path()) + " | grep -c part").out, "0\n");
}

TEST_F(DownloadTest, EmptyIdPaqueteIsSentAsIs) {
  Reply(R"({"header": {"CodEstatus": "5004"}, "package_b64": ""})");
  // An empty IdPaquete is sent as an empty attribute, and code 5004 is logged with its message.
  EXPECT_EQ(Download("package.zip", ""), 5004);
  EXPECT_NE(Sat().LastRequest().body.find("<des:peticionDescarga IdPaquete=\"\" RfcSolicitante=\"EKU9003173C9\">"),
            std::string::npos);
  EXPECT_NE(Log().find("|*|Descarga.GetResult|ExitCode|5004|No se encontro la informacion|*|"), std::string::npos);
}

}  // namespace
}  // namespace flnx::test

namespace flnx::test {
namespace {

TEST_F(DownloadTest, PackagesAboveTheParsersTextLimitArrive) {
  // 8 << 20 = 8,388,608 bytes of a multiplicative-hash pattern. Their base64 text has 4 ×
  // 2,796,203 = 11,184,812 characters, above the limit checked below.
  std::string big(8 << 20, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = char((i * 2654435761u) >> 13);
  const std::string text = Base64Encode(big.data(), big.size());
  ASSERT_GT(text.size(), 10'000'000u);  // libxml2's default limit on one text node
  Reply(R"({"package_b64": ")" + text + "\"}");
  ASSERT_EQ(Download(), 0) << Log();
  EXPECT_EQ(ReadBytes(dir / "package.zip"), big);
}

TEST_F(DownloadTest, ADownloadHasNoOverallTimeLimitButMustKeepMoving) {
  // The subclass exposes the protected ExchangeTimeouts for reading.
  struct Probe : masiva::Descarga {
    using Descarga::Descarga;
    http::Timeouts Get() const { return ExchangeTimeouts(); }
  };
  Logger log;
  const http::Timeouts t = Probe(log).Get();
  // A zero total sets no overall limit; the low-speed pair of 1024 bytes and 60 seconds is what
  // ends a stalled transfer, and the connect timeout stays the standard one.
  EXPECT_EQ(t.total.count(), 0);
  EXPECT_EQ(t.lowSpeedBytes, 1024);
  EXPECT_EQ(t.lowSpeedTime.count(), 60);
  EXPECT_EQ(t.connect, http::StandardTimeouts().connect);
}

}  // namespace
}  // namespace flnx::test
