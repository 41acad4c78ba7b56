/*
 * Exercises the file helpers against real files in a temporary folder, using the external zip and
 * base64 tools as references. Reading text folds some two-byte UTF-8 sequences into single bytes
 * and drops a leading byte-order mark, while other bytes pass through. A failed read leaves the
 * caller's string unchanged and reports through the Logger text. Saving a Base64 stream decodes
 * all of it before touching the target, so bad input or an unwritable folder leaves an existing
 * file as it was.
 */
#include "foundation/file_helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "foundation/logger.h"
#include "support/test_support.h"

namespace flnx {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

TEST(ReadFileContents, FoldsLatinUtf8AndSkipsTheMark) {
  TempDir dir;
  struct Case {
    std::string bytes, folded;
  };
  // The cases are: a mark before two folded letters; a sequence that becomes a plain space; a
  // two-byte sequence kept as it is; three-byte sequences left untouched; a truncated sequence at
  // the end left alone; and an embedded NUL that does not stop the read.
  const Case cases[] = {
      {"\xEF\xBB\xBF\xC3\x91\xC3\xA9", "\xD1\xE9"},
      {"a\xC2\xA0" "b", "a b"},
      {"\xC2\xA8", "\xA8"},
      {"\xC2\x80", "\xC2\x80"},
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},
      {"end\xC3", "end\xC3"},
      {"", ""},
      {std::string("a\0\xC3\xBF", 4), std::string("a\0\xFF", 3)},
  };
  for (const auto& c : cases) {
    WriteBytes(dir / "f.txt", c.bytes);
    // A fresh Logger for each case keeps messages from earlier reads out of the way.
    Logger log;
    // The preset text shows that the output is replaced rather than appended to.
    std::string out = "unchanged";
    ASSERT_EQ(ReadFileContents(dir / "f.txt", out, log), kS_OK);
    EXPECT_EQ(out, c.folded);
  }
  WriteBytes(dir / "f.txt", "\xEF\xBB\xBF\xC3\x91\xC3\xA9");
  // Debug lines are enabled on this Logger, so the |@| line for the start of UTF-8 processing
  // appears too. Both sizes count the 7 bytes on disk, mark included.
  Logger log(std::string(), false, true);
  std::string out;
  ReadFileContents(dir / "f.txt", out, log);
  EXPECT_EQ(log.GetLogText(),
            "|*|ReadFileContents|Found|File.Size|7 bytes|*|\n"
            "|*|ReadFileContents|Found|Text.Allocated|7 bytes|*|\n"
            "|@|ReadFileContents|UTF8.2.Unicode.Process.Start|@|\n");
}

TEST(ReadFileContents, MissingFile) {
  Logger log;
  std::string out = "keep";
  // A failed open leaves the output as it was and logs exactly one line; an empty path fails the
  // same way.
  EXPECT_EQ(ReadFileContents("/nonexistent/x", out, log), kE_FAIL);
  EXPECT_EQ(out, "keep");
  EXPECT_EQ(log.GetLogText(), "|*|ReadFileContents|Unable to Open File|*|\n");
  EXPECT_EQ(ReadFileContents("", out, log), kE_FAIL);
}

TEST(ReadFileOrRaw, FileOrContent) {
  TempDir dir;
  const std::string xml = "<a b=\"\xC3\x91\"/>";
  Logger log;
  std::string content;
  // Text that cannot be opened as a file is taken as the content itself. The result is still
  // kE_FAIL, and a second log line reports the raw size.
  EXPECT_EQ(ReadFileOrRaw(xml, content, log), kE_FAIL);
  EXPECT_EQ(content, xml);
  EXPECT_EQ(log.GetLogText(),
            "|*|ReadFileContents|Unable to Open File|*|\n"
            "|*|ReadFileContents|File not found. Considering RAW content [10 bytes]|*|\n");

  // Reading the same text from a file must hand the caller the same bytes as the raw path did.
  WriteBytes(dir / "d.xml", xml);
  EXPECT_EQ(ReadFileOrRaw(dir / "d.xml", content, log), kS_OK);
  EXPECT_EQ(content, xml) << "folded to Windows-1252 and read back as UTF-8";
}

TEST(ReadFileBase64, WholeFileMatchesBase64Tool) {
  TempDir dir;
  std::string data(10243, '\0');
  // 10243 is not a multiple of 3 and lies past 10240, so both the padding and any chunk boundary
  // are exercised. The output length is ceil(10243 / 3) * 4 = 3415 * 4 = 13660.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = char(i * 31 + 7);
  WriteBytes(dir / "c.cer", data);
  std::string text;
  ASSERT_EQ(ReadFileBase64(dir / "c.cer", text), kS_OK);
  EXPECT_EQ(text, test::Run("base64 -w0 " + test::ShellQuote(dir / "c.cer")).out);
  EXPECT_EQ(text.size(), 13660u) << "no cut at 10240 bytes";
  std::string untouched = "x";
  // A missing file fails and leaves the output untouched; an empty file succeeds with empty text.
  EXPECT_EQ(ReadFileBase64(dir / "missing", untouched), kE_FAIL);
  EXPECT_EQ(untouched, "x");
  WriteBytes(dir / "empty", "");
  EXPECT_EQ(ReadFileBase64(dir / "empty", text), kS_OK);
  EXPECT_EQ(text, "");
}

TEST(SaveStream, DecodesWholeAndNeverReplacesAGoodFileWithABadOne) {
  TempDir dir;
  std::string log;
  // The log string is appended to, which is why it is cleared before each message that is checked.
  EXPECT_EQ(SaveStream("YWJj", dir / "p.zip", log), SaveStreamResult::Saved);
  EXPECT_EQ(ReadBytes(dir / "p.zip"), "abc");
  EXPECT_EQ(log, "|*|SaveStream|File.Result.Saved|*|\n");

  // Line breaks inside the stream are skipped, and the new content replaces the old file.
  EXPECT_EQ(SaveStream("YWJj\r\nZGVm", dir / "p.zip", log), SaveStreamResult::Saved);
  EXPECT_EQ(ReadBytes(dir / "p.zip"), "abcdef");

  log.clear();
  // The '!' makes the stream invalid; because decoding finishes before the file is opened, the
  // earlier content stays.
  EXPECT_EQ(SaveStream("YWJj!ZGVm", dir / "p.zip", log), SaveStreamResult::InvalidStream);
  EXPECT_EQ(ReadBytes(dir / "p.zip"), "abcdef");
  EXPECT_EQ(log, "|*|SaveStream|Stream.Invalid|*|\n");

  log.clear();
  // A missing parent folder is not created, and the message names the full target path.
  EXPECT_EQ(SaveStream("YWJj", dir / "missing/p.zip", log), SaveStreamResult::CannotCreate);
  EXPECT_EQ(log, "|*|SaveStream|File.Result.Save.Failed. Invalid Path or Permissions issue at " +
                     (dir / "missing/p.zip") + "|*|\n");

  // An empty stream still counts as saved and leaves a zero-length file.
  EXPECT_EQ(SaveStream("", dir / "empty.zip", log), SaveStreamResult::Saved);
  EXPECT_EQ(ReadBytes(dir / "empty.zip"), "");
}

TEST(SaveStream, ReadOnlyFolderLeavesNoPartialFile) {
  // Root can write into a read-only folder, so under root the failure path would not be exercised.
  if (geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  TempDir dir;
  WriteBytes(dir / "p.zip", "old");
  // Mode 0555 removes write permission on the folder; the permission is put back before the old
  // content is checked.
  chmod(dir.path().c_str(), 0555);
  std::string log;
  EXPECT_EQ(SaveStream("YWJj", dir / "p.zip", log), SaveStreamResult::CannotCreate);
  chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(ReadBytes(dir / "p.zip"), "old");
}

TEST(CountZipEntries, ZipTextAndMissing) {
  TempDir dir;
  for (const char* n : {"a.txt", "b.xml", "c.bin"}) WriteBytes(dir / n, n);
  // The archive is built from inside the folder, so the three entry names carry no path.
  ASSERT_EQ(test::Run("cd " + test::ShellQuote(dir.path()) + " && zip -q p.zip a.txt b.xml c.bin").exitCode, 0);
  std::int32_t count = -1;
  EXPECT_TRUE(CountZipEntries(dir / "p.zip", count));
  EXPECT_EQ(count, 3);
  // A file that is not an archive, a missing file and an empty path all return true with a count
  // of 0. The return value alone therefore does not tell them apart from an empty archive.
  EXPECT_TRUE(CountZipEntries(dir / "a.txt", count));
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(CountZipEntries(dir / "missing.zip", count));
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(CountZipEntries("", count));
  EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace flnx
