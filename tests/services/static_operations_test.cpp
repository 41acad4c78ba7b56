/*
 * Checks StaticOperations, the session object behind one-shot operations, at a pinned clock and
 * local zone inside a temporary folder. The constructor writes a banner with the brand, protocol,
 * client, log mode and verbosity. Free or destruction closes the log with one memory line. The
 * result-file calls gather pairs that SaveResultFile writes in INI or simple form, logging each
 * pair. Banner rebuilds the expected opening text byte for byte so each case supplies only what
 * varies.
 */
#include "services/static_operations.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "platform/system_info.h"
#include "services/pinned_clock.h"
#include "support/test_support.h"

namespace flnx::misc {
namespace {

using Session = test::PinnedClockTest;

// The datetime line depends on the clock and zone pinned by the fixture; start is "StartOver" or
// "Continue".
std::string Banner(const std::string& logPath, std::string_view protocol, std::string_view client,
                   std::string_view start, std::string_view verbosity) {
  return "FLNX\r\nflnx250215v2.0.0.2\r\nPlataforma: x64 (409600B)\r\nSystem.CurrentDatetime: 2025-02-17T03:05:03\r\n"
         "|*|FLNX|Protocol|" +
         std::string(protocol) + "|*|\r\n|*|FLNX|Client|" + std::string(client) + "|*|\r\n|*|FLNX|Logging|LogFile|" +
         logPath + "|" + std::string(start) + "|*|\r\n|*|FLNX|Verbosity.Level|" + std::string(verbosity) +
         "|*|\r\n|*|FLNX|Cryptography|Initialized|*|\r\n";
}

// Brand 1 gives the other tag and the Legacy client, brands 2 and 7 the default tag and
// ProUpgraded; https changes the protocol shown, and debug turns on verbosity Debug and the debug
// line.
TEST_F(Session, BannerAndClosingLineByteForByte) {
  const struct {
    std::int32_t brand;
    bool https, debug;
    std::string_view tag, protocol, client, verbosity;
  } cases[] = {
      {2, false, false, "FLNX", "HTTP", "ProUpgraded", "Info"},
      {1, true, false, "Selvanix", "HTTPS", "Legacy", "Info"},
      {7, false, true, "FLNX", "HTTP", "ProUpgraded", "Debug"},
  };
  for (const auto& c : cases) {
    const std::string path = dir_ / "session.log";
    test::WriteBytes(path, "an older log\r\n");
    {
      // With the last argument true the log starts over, so the older text written just before is
      // dropped.
      StaticOperations s(c.brand, path, c.https, c.debug, true);
      EXPECT_EQ(s.BrandTag, c.tag);
      EXPECT_EQ(s.BrandCode, c.brand);
      EXPECT_EQ(s.UseHttps, c.https);
      EXPECT_FALSE(s.DemoMode);
      EXPECT_FALSE(s.IniResultFile);
      s.Log.LogDebug2("A", "debug");
      // Free followed by the destructor at the closing brace still leaves a single closing line.
      s.Free();
    }
    const std::string debugLine = c.debug ? "|@|A|debug|@|\r\n" : "";
    EXPECT_EQ(test::ReadBytes(path),
              Banner(path, c.protocol, c.client, "StartOver", c.verbosity) + debugLine + "|*|Memory|Free|*|\r\n");
  }
}

// With the last argument false the banner is appended after the old text; on a missing file it
// starts a new one, still marked Continue.
TEST_F(Session, ContinuingKeepsTheOldLog) {
  const std::string path = dir_ / "qr.log";
  test::WriteBytes(path, "an older log\r\n");
  { StaticOperations s(2, path, false, false, false); }
  EXPECT_EQ(test::ReadBytes(path),
            "an older log\r\n" + Banner(path, "HTTP", "ProUpgraded", "Continue", "Info") + "|*|Memory|Free|*|\r\n");
  std::remove(path.c_str());
  { StaticOperations s(2, path, false, false, false); }
  EXPECT_EQ(test::ReadBytes(path), Banner(path, "HTTP", "ProUpgraded", "Continue", "Info") + "|*|Memory|Free|*|\r\n");
}

// A log path ending in ".Debug" shows debug lines although the banner reports Info. An empty path
// keeps the log in memory only, with '\n' line ends where the file uses CRLF.
TEST_F(Session, DebugLogNameAndMemoryOnlyLog) {
  const std::string path = dir_ / "trace.Debug";
  {
    StaticOperations s(2, path, false, false, true);
    s.Log.LogDebug2("A", "shown");
  }
  const std::string text = test::ReadBytes(path);
  EXPECT_NE(text.find("|*|FLNX|Verbosity.Level|Info|*|"), std::string::npos);
  EXPECT_NE(text.find("|@|A|shown|@|"), std::string::npos);

  StaticOperations memory(2, "", false, false, true);
  EXPECT_NE(memory.Log.GetLogText().find("|*|FLNX|Logging|LogFile||StartOver|*|\n"), std::string::npos);
  memory.Free();
  EXPECT_TRUE(memory.Log.GetLogText().ends_with("|*|Memory|Free|*|\n"));
}

// Both error hooks only append an Error line with the code and text, in call order.
TEST_F(Session, ErrorCallbackOnlyLogs) {
  StaticOperations s(2, "", false, false, true);
  s.ErrorCallback(-10, "Not Found");
  s.OnError(-11, "sin red");
  EXPECT_TRUE(s.Log.GetLogText().ends_with("|*|FLNX|Error|-10|Not Found|*|\n|*|FLNX|Error|-11|sin red|*|\n"));
}

// ".ini" in any letter case writes an INI section of "KEY = value" lines; any other ending,
// "r.ini.txt" included, writes "KEY: value". Values are logged as given but written to the file
// with the two-byte letter as a single byte, and nothing is escaped.
TEST_F(Session, ResultFileForms) {
  const struct {
    std::string name;
    std::string_view form;
    std::string bytes;
  } cases[] = {
      {"r.ini", "INI", "[FLNX]\r\nUUID = abc\r\nMODO = PROD\r\nCOMMINFO = \xD1 & <x> = y\r\n"},
      {"r.INI", "INI", "[FLNX]\r\nUUID = abc\r\nMODO = PROD\r\nCOMMINFO = \xD1 & <x> = y\r\n"},
      {"r.Ini", "INI", "[FLNX]\r\nUUID = abc\r\nMODO = PROD\r\nCOMMINFO = \xD1 & <x> = y\r\n"},
      {"r.ini.txt", "SimplePairs", "UUID: abc\r\nMODO: PROD\r\nCOMMINFO: \xD1 & <x> = y\r\n"},
      {"r.txt", "SimplePairs", "UUID: abc\r\nMODO: PROD\r\nCOMMINFO: \xD1 & <x> = y\r\n"},
  };
  for (const auto& c : cases) {
    StaticOperations s(2, "", false, false, true);
    s.OperationName = "CancelaCFDI";
    const std::string path = dir_ / c.name;
    s.SetResultFile(path);
    s.AddResultPair("UUID", "abc");
    s.AddResultPair_MODO_PROD();
    s.AddResultPair("COMMINFO", "\xC3\x91 & <x> = y");
    EXPECT_EQ(s.SaveResultFile(path), kS_OK);
    EXPECT_EQ(test::ReadBytes(path), c.bytes) << c.name;
    const std::string& log = s.Log.GetLogText();
    EXPECT_NE(log.find("|*|FLNX|CancelaCFDI|ResultFile|" + std::string(c.form) + "|*|\n"), std::string::npos);
    EXPECT_TRUE(
        log.ends_with("|*|FLNX|CancelaCFDI|UUID|abc|*|\n|*|FLNX|CancelaCFDI|MODO|PROD|*|\n"
                      "|*|FLNX|CancelaCFDI|COMMINFO|\xC3\x91 & <x> = y|*|\n"
                      "|*|FLNX|CancelaCFDI|Response|File.Result.Saved|*|\n"))
        << log;
  }
}

TEST_F(Session, ResultFileEdges) {
  StaticOperations s(2, "", false, false, true);
  s.OperationName = "Op";
  // No pairs: the INI form holds its header alone, the simple form nothing.
  s.SetResultFile(dir_ / "empty.ini");
  EXPECT_EQ(s.SaveResultFile(dir_ / "empty.ini"), kS_OK);
  EXPECT_EQ(test::ReadBytes(dir_ / "empty.ini"), "[FLNX]\r\n");
  // A path of four characters or fewer leaves the form as it was.
  s.SetResultFile("a.tx");
  EXPECT_TRUE(s.IniResultFile);
  EXPECT_TRUE(s.Log.GetLogText().ends_with("|*|FLNX|Op|ResultFile|Skip|*|\n"));
  // With the simple form forced and an empty result file set, SaveResultFile uses the path it is
  // given; both EXITCODE pairs are kept, in order.
  s.IniResultFile = false;
  s.SetResultFile("");
  s.AddResultPair_EXITCODE("0");
  s.AddResultPair_EXITCODE("1");
  const std::string here = test::Run("pwd").out;
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  EXPECT_EQ(s.SaveResultFile("a.tx"), kS_OK);
  EXPECT_EQ(test::ReadBytes(dir_ / "a.tx"), "EXITCODE: 0\r\nEXITCODE: 1\r\n");
  // The pwd output ends in a line feed, which is removed before changing back.
  ASSERT_EQ(chdir(here.substr(0, here.size() - 1).c_str()), 0);

  const std::size_t before = s.Log.GetLogText().size();
  // An empty path skips saving yet still returns kS_OK.
  EXPECT_EQ(s.SaveResultFile(""), kS_OK);
  EXPECT_EQ(s.Log.GetLogText().substr(before), "|*|FLNX|Op|Response|File.Result.Save.Skipped|*|\n");

  const std::string missing = dir_ / "no/such/folder/r.txt";
  // A path in a folder that does not exist gives kE_FAIL and logs the full path.
  EXPECT_EQ(s.SaveResultFile(missing), kE_FAIL);
  EXPECT_TRUE(s.Log.GetLogText().ends_with("|*|FLNX|Op|Response|File.Result.Save.Failed|Invalid Path or Permissions|" +
                                           missing + "|*|\n"));
}

TEST_F(Session, ExportPatternHelpers) {
  // Only the exact lowercase word counts as debug.
  EXPECT_TRUE(IsDebugMode("debug"));
  EXPECT_FALSE(IsDebugMode("Debug"));
  EXPECT_FALSE(IsDebugMode(""));

  // A failing operation still closes its session before the error leaves.
  const std::string path = dir_ / "throws.log";
  EXPECT_THROW(RunOneShot({.brandCode = 2, .logPath = path},
                          [](StaticOperations& s) -> int {
                            s.OperationName = "Throws";
                            throw std::runtime_error("inside");
                          }),
               std::runtime_error);
  EXPECT_TRUE(test::ReadBytes(path).ends_with("|*|Memory|Free|*|\r\n"));
}

}  // namespace
}  // namespace flnx::misc
