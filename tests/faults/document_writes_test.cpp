// Writes of the document operations that fail: a size limit standing in for a full disk, a parent
// that is a plain file, and /dev/full. Each reports its failure as it does for any unwritable
// path, and a good file already in place keeps its bytes: no truncated or partial file and no
// temporary file is left behind.
#include <gtest/gtest.h>

#include "document/document_registry.h"
#include "document/timbrado_base.h"
#include "fault_support.h"
#include "flnx/document.h"
#include "flnx/stamping.h"
#include "foundation/base64.h"
#include "foundation/file_helpers.h"
#include "validation/validation_fixtures.h"

namespace flnx::test {
namespace {

// A CFDI 4.0 document with a SAT sample's content and an in-memory log.
class SampleDocument {
 public:
  SampleDocument() : handle_(FLNX_NewWithLog("4.0", "")) {
    head_ = timbrado::FindDocument(handle_);
    if (head_ == nullptr || !head_->Dom->LoadXml("<TemplateRoot>" + RootXmlOfFile(Samples("cfdi40").front()) +
                                                 "</TemplateRoot>"))
      ADD_FAILURE() << "the sample did not load";
  }
  ~SampleDocument() { FLNX_Free(handle_); }
  FLNX_HANDLE handle() const { return handle_; }
  std::string Value(int index) const {
    const char* v = FLNX_GetValue(handle_, index);
    return v == nullptr ? "(null)" : v;
  }
  std::string Log() const { return head_->Log.GetLogText(); }

 private:
  FLNX_HANDLE handle_;
  timbrado::TimbradoBase* head_ = nullptr;
};

std::string CertificateBase64() {
  static const std::string text = Run("openssl base64 -A -in " + ShellQuote(SatCer())).out;
  return text;
}

std::vector<std::string> SaveCadenaRun(const std::string& p) {
  SampleDocument doc;
  FLNX_SaveCadena(doc.handle(), p.c_str(), kSatNoCertificado.c_str(), CertificateBase64().c_str());
  return {doc.Value(1), doc.Value(2), doc.Log()};
}

TEST(DocumentWriteFaults, SaveCadenaOnAFullDiskKeepsEveryEarlierFile) {
  TempDir dir;
  const std::string p = dir / "out.xml";
  const auto planted = PlantGoodFiles(dir.path(), {"out.xml", "out.xml.cadena", "out.xml.digest", "out.xml.error"});
  const auto r = UnderFileSizeLimit(kTinyFileLimit, [&] { return SaveCadenaRun(p); });
  ASSERT_EQ(r.size(), 3u) << r.front();
  EXPECT_EQ(r[0], "FLNX_ERROR_NOFILE");
  EXPECT_EQ(r[1], "Unable to write " + p + ".cadena\nUnable to write " + p + ".digest\nUnable to write " + p);
  for (const std::string& line : std::vector<std::string>{"|*|XML.CadenaSafe|Failed|" + p + ".cadena|*|", "|*|XML.Digest|Failed|" + p + ".digest|*|",
                                 "|*|XML|Failed|" + p + "|*|", "|*|Resultado de proceso|FLNX_ERROR_NOFILE|*|"})
    EXPECT_TRUE(HasLine(r[2], line)) << line;
  EXPECT_EQ(FolderContents(dir.path()), planted);

  // The same run without the limit replaces all four.
  const auto free = SaveCadenaRun(p);
  EXPECT_EQ(free[0], "FLNX_OK");
  EXPECT_EQ(ReadBytes(p + ".cadena"), Xsltproc(1, p));
  EXPECT_EQ(FolderContents(dir.path()).size(), 4u);
}

// New files are written in place: one cut short by the full disk is removed, not left partial.
TEST(DocumentWriteFaults, SaveCadenaOnAFullDiskLeavesNoNewFile) {
  TempDir dir;
  const std::string p = dir / "out.xml";
  const auto r = UnderFileSizeLimit(kTinyFileLimit, [&] { return SaveCadenaRun(p); });
  ASSERT_EQ(r.size(), 3u) << r.front();
  EXPECT_EQ(r[0], "FLNX_ERROR_NOFILE");
  EXPECT_TRUE(HasLine(r[2], "|*|XML|Failed|" + p + "|*|"));
  EXPECT_EQ(FolderContents(dir.path()), (std::map<std::string, std::string>{}));
}

TEST(DocumentWriteFaults, SaveCadenaUnderAPlainFileCreatesNothing) {
  TempDir dir;
  WriteBytes(dir / "plain", "not a folder");
  const std::string p = dir / "plain/out.xml";
  const auto r = SaveCadenaRun(p);
  EXPECT_EQ(r[0], "FLNX_ERROR_NOFILE");
  EXPECT_EQ(r[1], "Unable to write " + p + ".cadena\nUnable to write " + p + ".digest\nUnable to write " + p);
  EXPECT_TRUE(HasLine(r[2], "|*|XML|Failed|" + p + "|*|"));
  EXPECT_EQ(FolderContents(dir.path()), (std::map<std::string, std::string>{{"plain", "not a folder"}}));
}

// SaveCurrentXML, GetValueInFile and GetValues name their file directly: a full disk, a plain-file
// parent and /dev/full all fail without a crash, and a good file stays whole.
TEST(DocumentWriteFaults, FilesNamedByTheCallerSurviveAFailedWrite) {
  const struct {
    const char* name;
    std::function<void(FLNX_HANDLE, const std::string&)> write;
    std::string failureLine;  // "" when the operation logs nothing
  } operations[] = {
      {"SaveCurrentXML", [](FLNX_HANDLE h, const std::string& p) { FLNX_SaveCurrentXML(h, p.c_str()); },
       "|*|Error|(SaveCurrentXML) Unable to save the file: "},
      {"GetValueInFile", [](FLNX_HANDLE h, const std::string& p) { FLNX_GetValueInFile(h, 1, p.c_str()); }, ""},
      {"GetValues INI", [](FLNX_HANDLE h, const std::string& p) { FLNX_GetValues(h, p.c_str(), 1); }, ""},
      {"GetValues text", [](FLNX_HANDLE h, const std::string& p) { FLNX_GetValues(h, p.c_str(), 0); }, ""},
  };
  for (const auto& op : operations) {
    SCOPED_TRACE(op.name);
    TempDir dir;
    const auto planted = PlantGoodFiles(dir.path(), {"result"});
    WriteBytes(dir / "plain", "not a folder");
    const auto run = [&](const std::string& path) {
      SampleDocument doc;
      op.write(doc.handle(), path);
      return std::vector<std::string>{doc.Log()};
    };
    const auto limited = UnderFileSizeLimit(kTinyFileLimit, [&] { return run(dir / "result"); });
    ASSERT_EQ(limited.size(), 1u);
    auto expected = planted;
    expected["plain"] = "not a folder";
    EXPECT_EQ(FolderContents(dir.path()), expected);
    for (const std::string& path : {dir / "result", dir / "plain/result", std::string("/dev/full")}) {
      SCOPED_TRACE(path);
      const std::string log = path == dir / "result" ? limited[0] : run(path)[0];
      if (!op.failureLine.empty()) {
        EXPECT_TRUE(HasLine(log, op.failureLine + path + "|*|")) << log;
      }
      EXPECT_EQ(FolderContents(dir.path()), expected);
    }
    // Without a fault the file is replaced.
    run(dir / "result");
    EXPECT_NE(ReadBytes(dir / "result"), planted.at("result"));
  }
}

TEST(DocumentWriteFaults, SaveStreamKeepsTheOldFileWhenTheNewOneCannotBeWritten) {
  TempDir dir;
  const auto planted = PlantGoodFiles(dir.path(), {"package.zip"});
  const std::string bytes(200, 'z');
  const std::string base64 = Base64Encode(bytes.data(), bytes.size());
  WriteBytes(dir / "plain", "not a folder");
  for (const std::string& path : {dir / "package.zip", dir / "plain/package.zip", std::string("/dev/full")}) {
    SCOPED_TRACE(path);
    const auto r = UnderFileSizeLimit(kTinyFileLimit, [&] {
      std::string log;
      const SaveStreamResult result = SaveStream(base64, path, log);
      return std::vector<std::string>{std::to_string(int(result)), log};
    });
    ASSERT_EQ(r.size(), 2u) << r.front();
    EXPECT_EQ(r[0], std::to_string(int(SaveStreamResult::CannotCreate)));
    EXPECT_EQ(r[1], "|*|SaveStream|File.Result.Save.Failed. Invalid Path or Permissions issue at " + path + "|*|\n");
    EXPECT_EQ(ReadBytes(dir / "package.zip"), planted.at("package.zip"));
    EXPECT_EQ(FolderContents(dir.path()).size(), 2u);
  }
  std::string log;
  EXPECT_EQ(SaveStream(base64, dir / "package.zip", log), SaveStreamResult::Saved);
  EXPECT_EQ(ReadBytes(dir / "package.zip"), bytes);
}

}  // namespace
}  // namespace flnx::test
