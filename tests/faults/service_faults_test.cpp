// The stamping run and a PAC service when their files cannot be written (a size limit standing in
// for a full disk, a parent that is a plain file, /dev/full) or the PAC hangs up in the middle of
// its answer: each ends with its own failure code and log line, and leaves no partial file. The
// stamping run removes its earlier outputs first; a service's good result file keeps its bytes.
#include <gtest/gtest.h>

#include <filesystem>

#include "fault_support.h"
#include "flnx/services.h"
#include "foundation/http_transport.h"
#include "stamping_pipeline/stamping_test.h"

namespace flnx::test {
namespace {

// Headers that promise more than the body holds, then the connection closes.
Answer CutShort(const std::string& start) {
  return {.headers = {{"Content-Type", "text/xml; charset=utf-8"}, {"Content-Length", "5000"}}, .body = start};
}

const std::string kSoapStart =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
    "<soap:Body><Respuesta><FLNX code=\"0\" status=\"ok\"";

class ServiceFaults : public StampingTest {
 protected:
  // The stamping run on a fresh document with an in-memory log: result, status, WARN and log.
  std::vector<std::string> StampRun(const std::string& out) {
    Doc doc(2, "");
    const TestCsd csd = CsdFor(false);
    Fill(doc, csd);
    const std::int32_t code = Stamp(doc, csd, out);
    return {std::to_string(code), Value(doc, 2), Value(doc, 17), doc.Head().Log.GetLogText()};
  }
  std::int32_t Pendientes(const std::string& results, const std::string& log) {
    UsePac(false);
    return FLNX_ConsultaCancelacionesPendientes("u", "XAXX010101000", results.c_str(), log.c_str(), "");
  }
  static bool LogHas(const std::string& log, const std::string& line) {
    return ("\n" + Replace(log, "\r\n", "\n")).find("\n" + line + "\n") != std::string::npos;
  }
};

TEST_F(ServiceFaults, AStampedDocumentThatCannotBeSavedLeavesNoPartialFile) {
  TempDir dir;
  const std::string out = dir / "f.xml";
  const auto planted = PlantGoodFiles(dir.path(), {"f.xml", "f.xml.png", "f.xml.bmp", "f.xml.jpg"});
  const auto r = UnderFileSizeLimit(kTinyFileLimit, [&] { return StampRun(out); });
  ASSERT_EQ(r.size(), 4u) << r.front();
  EXPECT_EQ(r[0], "0");
  EXPECT_EQ(r[1], "Comprobante timbrado satisfactoriamente");
  EXPECT_EQ(r[2], "SaveXML Failed. Error saving file " + out);
  for (const std::string& line :
       {"|*|Timbra.Response|Local|SaveXML|Failed. Error saving file " + out + "|*|",
        "|*|Timbra.Response|SaveQrPng|Failed. Invalid Path or Permissions issue at " + out + ".png|*|",
        std::string("|*|PostTimbra|QRCode.bmp|Failed|*|"), std::string("|*|Process|Result|FLNX_OK|*|")})
    EXPECT_TRUE(LogHas(r[3], line)) << line;
  EXPECT_TRUE(FolderContents(dir.path()).empty());

  // Below a plain file: the path cannot be opened at all.
  WriteBytes(dir / "plain", "not a folder");
  const auto below = StampRun(dir / "plain/f.xml");
  EXPECT_EQ(below[0], "0");
  EXPECT_EQ(below[2], "SaveXML Failed. Invalid Path or Permissions issue at " + dir / "plain/f.xml");
  EXPECT_EQ(FolderContents(dir.path()), (std::map<std::string, std::string>{{"plain", "not a folder"}}));
}

TEST_F(ServiceFaults, AResultFileThatCannotBeWrittenGivesMinusSeventeen) {
  AnswerPac(HttpPac(), {{"ConsultaCancelacionesPendientes", {}}});
  TempDir dir;
  const auto planted = PlantGoodFiles(dir.path(), {"r.ini"});
  WriteBytes(dir / "plain", "not a folder");
  // The log cannot grow under the limit either, so the limited run shows only its result and file.
  TempDir logs;
  const auto limited = UnderFileSizeLimit(kTinyFileLimit, [&] {
    return std::vector<std::string>{std::to_string(Pendientes(dir / "r.ini", logs / "limited.log"))};
  });
  ASSERT_EQ(limited.size(), 1u);
  EXPECT_EQ(limited[0], "-17");
  EXPECT_EQ(ReadBytes(dir / "r.ini"), planted.at("r.ini"));
  for (const std::string& results : {dir / "plain/r.ini", std::string("/dev/full")}) {
    SCOPED_TRACE(results);
    const std::string log = dir / "p.log";
    EXPECT_EQ(Pendientes(results, log), -17);
    EXPECT_TRUE(Contains(LogLines(log), "|*|FLNX|ConsultaCancelacionesPendientes|Response|File.Result.Save.Failed|"
                                        "Invalid Path or Permissions|" + results + "|*|"));
  }
  EXPECT_EQ(FolderContents(dir.path()).size(), 3u);
  EXPECT_EQ(Pendientes(dir / "r.ini", dir / "p.log"), 0);
  EXPECT_NE(ReadBytes(dir / "r.ini"), planted.at("r.ini"));
}

// A session starts its log afresh by removing the old file; a folder (like a device or a pipe)
// of that name is no file and stays.
TEST_F(ServiceFaults, ALogPathThatNamesNoFileIsLeftInPlace) {
  AnswerPac(HttpPac(), {{"ConsultaCancelacionesPendientes", {}}});
  TempDir dir;
  const std::string log = dir / "log";
  std::filesystem::create_directory(log);
  EXPECT_EQ(Pendientes(dir / "r.ini", log), 0);
  EXPECT_TRUE(std::filesystem::is_directory(log));
  EXPECT_TRUE(PathExists(dir / "r.ini"));
}

// The PAC sends its headers and part of the body, then closes: a network failure, nothing saved.
TEST_F(ServiceFaults, AnAnswerCutShortIsANetworkFailure) {
  TempDir dir;
  const auto planted = PlantGoodFiles(dir.path(), {"r.ini"});
  for (bool partBody : {true, false}) {
    SCOPED_TRACE(partBody ? "part of the body" : "headers only");
    for (StandIn* s : {&HttpPac(), &HttpsPac()}) {
      s->Clear();
      s->Always(CutShort(partBody ? kSoapStart : ""));
    }
    UsePac(false);
    const auto r = StampRun(dir / "f.xml");
    EXPECT_EQ(r[0], "-11");
    EXPECT_EQ(r[1].rfind(std::string(NetworkErrorMessage), 0), 0u) << r[1];
    EXPECT_TRUE(LogHas(r[3], "|*|Comm|Invoke|Exception|*|")) << r[3];
    EXPECT_TRUE(LogHas(r[3], "|*|Process|Result|FLNX_ERROR_NET|*|"));

    const std::string log = dir / "p.log";
    EXPECT_EQ(Pendientes(dir / "r.ini", log), -3);
    const auto lines = LogLines(log);
    EXPECT_TRUE(Contains(lines, "|*|FLNX|ConsultaCancelacionesPendientes|Invoke|Failed|*|"));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
      return l.rfind("|*|FLNX|Error|-11|" + std::string(NetworkErrorMessage), 0) == 0;
    }));
    std::remove(log.c_str());
    EXPECT_EQ(FolderContents(dir.path()), planted);
  }
}

// InvokeRestJson, the JSON requests' transport, with the same answers: code 2 with the network
// text, the exception line, and the caller's document untouched.
TEST_F(ServiceFaults, AJsonAnswerCutShortIsANetworkFailure) {
  StandIn& pac = HttpPac();
  UsePac(false);
  for (const std::string& start : {std::string("{\"exitcode\":0,\"msg\":\"ok"), std::string()}) {
    SCOPED_TRACE(start);
    pac.Clear();
    pac.Always({.headers = {{"Content-Type", "application/json"}, {"Content-Length", "4000"}}, .body = start});
    Logger log("", false, false);
    rapidjson::Document answer;
    answer.SetObject();
    std::vector<std::pair<std::int32_t, std::string>> calls;
    const HResult hr = InvokeRestJson(false, "POST", "/flnxrest/api/x", "K-1", "{}", answer,
                                      [&](std::int32_t code, const std::string& text) { calls.emplace_back(code, text); }, log);
    EXPECT_EQ(hr, kE_FAIL);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, 2);
    EXPECT_EQ(calls[0].second.rfind(std::string(NetworkErrorMessage), 0), 0u) << calls[0].second;
    EXPECT_NE(log.GetLogText().find("|*|Comm|Exception|"), std::string::npos) << log.GetLogText();
    EXPECT_TRUE(answer.IsObject() && answer.MemberCount() == 0);
  }
}

}  // namespace
}  // namespace flnx::test
