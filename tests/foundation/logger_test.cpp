/*
 * Pins the Logger's output forms. A Logger always keeps its text in memory with LF line ends.
 * Given a path and file output, it also writes to that file with CRLF line ends and Windows-1252
 * encoding, deleting any earlier file at construction and creating the file only when something is
 * written. Structured lines wrap pipe-joined pieces in |*| markers; debug lines use |@| and appear
 * only on debug loggers; call traces use |>| and |<| with an FLNX_ or FLNXRET_ prefix. SetLogFile
 * moves the accumulated text to a new path.
 */
#include "foundation/logger.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace flnx {
namespace {

using test::PathExists;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

TEST(Logger, FileLogGetsCrLfLinesAndMemoryKeepsLf) {
  TempDir dir;
  const std::string path = dir / "doc.log";
  WriteBytes(path, "stale content");
  Logger log(path, true, false);
  EXPECT_FALSE(PathExists(path)) << "an existing log is deleted at construction";
  // Log2 joins its pieces with '|' inside the |*| markers and ends the line with a newline.
  log.Log2("Instance", "Base");
  log.Write("x\r\ny");
  // Every LF becomes CRLF in the file, even one already preceded by CR, which gives \r\r\n; the
  // memory copy stays as written.
  EXPECT_EQ(ReadBytes(path), "|*|Instance|Base|*|\r\nx\r\r\ny");
  EXPECT_EQ(log.GetLogText(), "|*|Instance|Base|*|\nx\r\ny");
}

TEST(Logger, MemoryOnlyLogTouchesNoFile) {
  TempDir dir;
  Logger log;
  log.Write("a");
  // An empty piece still gets its separators, producing '||'.
  log.Log3("Comm", "", "OK");
  EXPECT_EQ(log.GetLogText(), "a|*|Comm||OK|*|\n");
  EXPECT_TRUE(log.GetLogFilePath().empty());
}

TEST(Logger, DebugPiecesOnlyOnDebugLogs) {
  TempDir dir;
  Logger quiet(dir / "q.log", true, false);
  // On a non-debug logger, the debug calls and WriteLevel with true write nothing anywhere, not
  // even an empty file.
  quiet.WriteDebug("d");
  quiet.LogDebug3("A", "B", "C");
  quiet.WriteLevel("w", true);
  EXPECT_EQ(quiet.GetLogText(), "");
  EXPECT_FALSE(PathExists(dir / "q.log"));
  quiet.WriteLevel("w", false);
  // The 16-piece form writes every piece, joined the same way as the shorter forms.
  quiet.Log16("1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16");
  EXPECT_EQ(quiet.GetLogText(), "w|*|1|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|*|\n");

  Logger loud(dir / "l.log", true, true);
  // Pieces are written as given; a '|' inside one is not escaped, so it reads like an extra
  // separator.
  loud.LogDebug3("A", "B|x", "C");
  EXPECT_EQ(ReadBytes(dir / "l.log"), "|@|A|B|x|C|@|\r\n");
}

TEST(Logger, SetLogFileMovesTheWholeText) {
  TempDir dir;
  Logger log(dir / "old.log", true, false);
  log.Write("1\n");
  log.Write("2\n");
  log.Write("3\n");
  // The old file is removed, and the new path receives all text so far, converted to CRLF.
  log.SetLogFile(dir / "new.log");
  EXPECT_FALSE(PathExists(dir / "old.log"));
  log.Write("4\n");
  EXPECT_EQ(ReadBytes(dir / "new.log"), "1\r\n2\r\n3\r\n4\r\n");

  // A path in a missing folder leaves no file at either path and does not create the folder, while
  // the memory text is kept.
  log.SetLogFile(dir / "missing/x.log");
  EXPECT_FALSE(PathExists(dir / "new.log"));
  EXPECT_FALSE(PathExists(dir / "missing"));
  EXPECT_EQ(log.GetLogText(), "1\n2\n3\n4\n");

  // An empty path turns the logger into a memory-only one that keeps appending.
  log.SetLogFile("");
  log.Write("5");
  EXPECT_EQ(log.GetLogText(), "1\n2\n3\n4\n5");
}

TEST(Logger, FileReceivesWindows1252WithQuestionMarkForMissingCharacters) {
  TempDir dir;
  Logger log(dir / "a.log", true, false);
  log.Write("\xC3\x91 \xE2\x82\xAC \xC5\x91");  // Ñ € ő
  // Characters that have a single Windows-1252 byte are converted, one without becomes '?', and
  // memory keeps the UTF-8.
  EXPECT_EQ(ReadBytes(dir / "a.log"), "\xD1 \x80 ?");
  EXPECT_EQ(log.GetLogText(), "\xC3\x91 \xE2\x82\xAC \xC5\x91");
}

TEST(Logger, EmptyPieceCreatesTheFile) {
  TempDir dir;
  Logger log(dir / "e.log", true, false);
  // Even an empty write creates the file, unlike a suppressed debug write.
  log.Write("");
  EXPECT_TRUE(PathExists(dir / "e.log"));
  EXPECT_EQ(ReadBytes(dir / "e.log"), "");
}

TEST(Logger, NumberAndFormattedLines) {
  Logger log;
  log.LogInt("TickCount", "Start", 5);
  // Values are 32-bit signed, so 3000000000 wraps to 3000000000 - 4294967296 = -1294967296.
  log.LogInt("TickCount", "End", static_cast<std::int32_t>(3000000000u));
  log.LogFormatted("Instance", 7, "%i");
  // %p prints 16 upper-case hex digits, zero-padded.
  log.LogFormatted("Address", 0x7ffe12ab, "%p");
  EXPECT_EQ(log.GetLogText(),
            "|*|TickCount|Start|5|*|\n"
            "|*|TickCount|End|-1294967296|*|\n"
            "|*|Instance|7|*|\n"
            "|*|Address|000000007FFE12AB|*|\n");
}

TEST(CallTrace, LineForms) {
  struct Case {
    int kind;
    std::string name;
    std::initializer_list<std::string_view> args;
    std::string expected;
  };
  // Kind 2 uses the FLNXRET_ prefix and kinds 0 and 1 use FLNX_. Every argument, even an empty
  // one, is preceded by '|', and neither '|' nor a newline inside an argument is escaped.
  const Case cases[] = {
      {1, "SaveCurrentXML", {"C:\\out\\a.xml"}, "|>|FLNX_SaveCurrentXML|C:\\out\\a.xml|<|\n"},
      {2, "GetValues", {"r.ini", "1"}, "|>|FLNXRET_GetValues|r.ini|1|<|\n"},
      {0, "X", {""}, "|>|FLNX_X||<|\n"},
      {1, "NewWithLog", {"4.0", ""}, "|>|FLNX_NewWithLog|4.0||<|\n"},
      {1, "A", {"a|b", "line\nbreak"}, "|>|FLNX_A|a|b|line\nbreak|<|\n"},
  };
  for (const auto& c : cases) {
    Logger log;
    log.LogCall(c.kind, c.name, c.args);
    EXPECT_EQ(log.GetLogText(), c.expected);
  }
}

TEST(CallTrace, WrittenOnQuietFileLogsAndWideFormsKeepEverySeparator) {
  TempDir dir;
  // A non-debug file logger still writes call traces.
  Logger log(dir / "t.log", true, false);
  std::vector<std::string> values;
  for (int i = 0; i < 38; ++i) values.push_back(std::to_string(i));
  std::vector<std::string_view> views(values.begin(), values.end());
  // The 38-argument form: one separator before each value.
  std::string line = "|>|FLNX_CartaPorte31AddMercancia";
  for (const auto& v : values) line += "|" + v;
  line += "|<|\n";
  log.LogCall(1, "CartaPorte31AddMercancia", views);
  EXPECT_EQ(log.GetLogText(), line);
  // The file is one byte longer than the memory text because its single LF becomes CRLF.
  EXPECT_EQ(ReadBytes(dir / "t.log").size(), line.size() + 1);
}

TEST(FileWrites, WriteTextToFileAndFileExists) {
  TempDir dir;
  // WriteTextToFile fails rather than creating a missing folder.
  EXPECT_EQ(WriteTextToFile(dir / "missing/f.txt", "x"), kE_FAIL);
  EXPECT_FALSE(PathExists(dir / "missing"));
  EXPECT_EQ(WriteTextToFile(dir / "f.txt", "long old content"), kS_OK);
  // Rewriting truncates the longer old content and converts LF to CRLF.
  EXPECT_EQ(WriteTextToFile(dir / "f.txt", "a\nb"), kS_OK);
  EXPECT_EQ(ReadBytes(dir / "f.txt"), "a\r\nb");
  EXPECT_TRUE(FileExists(dir / "f.txt"));
  // FileExists is false for an empty path, a folder and a missing path.
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists(dir.path()));
  EXPECT_FALSE(FileExists(dir / "nope"));
}

}  // namespace
}  // namespace flnx
