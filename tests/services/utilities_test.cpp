/*
 * Checks the flat utility entry points against outside tools. Hashes and signatures are compared
 * with sha1sum, sha256sum and openssl output, Base64 with the base64 tool, and times with a pinned
 * clock. QR pictures and JPEG conversion are checked by file size, djpeg and the written log. Each
 * test runs under PinnedClockTest, whose dir_ gives a scratch directory for logs and pictures.
 * Logs are read back as raw bytes so the exact CRLF-separated entries of each call can be matched.
 */
#include "services/utilities.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>

#include "foundation/base64.h"
#include "platform/system_info.h"
#include "services/pinned_clock.h"
#include "stamping/csd_fixtures.h"
#include "support/test_support.h"

namespace flnx::misc {
namespace {

using test::ShellQuote;

using Utilities = test::PinnedClockTest;

TEST_F(Utilities, CalculaHashAlgorithmNames) {
  // Only the exact name "SHA1" selects SHA-1: the lowercase spelling and the empty name both fall
  // back to SHA-256.
  const struct {
    std::string_view name;
    std::string tool;
  } cases[] = {{"SHA1", "sha1sum"}, {"sha1", "sha256sum"}, {"SHA256", "sha256sum"}, {"", "sha256sum"}};
  for (const auto& c : cases) {
    const std::string log = dir_ / "hash.log";
    const std::string hash = UtilityCalculaHash(2, "Facturaci\xC3\xB3n", c.name, log);
    const auto bytes = Base64Decode(hash);
    ASSERT_TRUE(bytes);
    std::string hex;
    // Turns the decoded digest into lowercase hex, high nibble first, so it can be set against the
    // tool's "hex  -" line for standard input.
    for (auto b : *bytes) hex += "0123456789abcdef"[b >> 4], hex += "0123456789abcdef"[b & 15];
    EXPECT_EQ(hex + "  -\n", test::Run(c.tool, "Facturaci\xC3\xB3n").out) << c.name;
    const std::string text = test::ReadBytes(log);
    const std::string label = c.tool == "sha1sum" ? "SHA1" : "SHA256";
    // The operation's line, then the routine's own log, then the closing line; all in Windows-1252.
    EXPECT_NE(text.find("|*|FLNX|CalculaHash|Facturaci\xF3n|" + label + "|*|\r\n|*|FLNX|CalculateHash|Facturaci\xF3n|" +
                        label + "|*|\r\n"),
              std::string::npos)
        << text;
    // The log closes with the Base64 hash itself, a blank line, then the memory release line.
    EXPECT_TRUE(text.ends_with("|*|FLNX|CalculateHash|Hash|" + hash + "|*|\r\n\r\n|*|Memory|Free|*|\r\n")) << text;
  }
}

TEST_F(Utilities, FirmaTextoSignsOrReturnsEmpty) {
  const auto& f = test::CsdFixtures::Get();
  const std::string text = "||4.0|\xC3\x91|";
  const std::string log = dir_ / "firma.log";
  // With SHA1 the result equals openssl's signature of the same bytes in unwrapped Base64, and the
  // log shows the password only as asterisks.
  const std::string sha1 = UtilityFirmaTexto(2, text, test::SatCer(), test::SatKey(), test::kSatPassword, "SHA1", log);
  EXPECT_EQ(sha1, test::Run("openssl dgst -sha1 -sign " + ShellQuote(f.SatKeyPem()) + " | base64 -w0", text).out);
  const std::string written = test::ReadBytes(log);
  EXPECT_NE(written.find("|*****|SHA1|*|"), std::string::npos);
  EXPECT_EQ(written.find(test::kSatPassword), std::string::npos);
  EXPECT_EQ(written.find("|Failed|"), std::string::npos);

  // An empty algorithm name selects SHA-256, and an empty log path writes no log.
  const std::string sha256 = UtilityFirmaTexto(1, text, test::SatCer(), test::SatKey(), test::kSatPassword, {}, "");
  EXPECT_EQ(sha256, test::Run("openssl dgst -sha256 -sign " + ShellQuote(f.SatKeyPem()) + " | base64 -w0", text).out);

  // A key that is not the certificate's pair gives an empty result, and the log records the failed
  // match before the routine's failure line.
  EXPECT_EQ(UtilityFirmaTexto(2, text, test::SatCer(), f / "csd.key", test::kSatPassword, "SHA1", log), "");
  EXPECT_TRUE(
      test::ReadBytes(log).ends_with("|*|CSD.KEY.Match|Failed|*|\r\n\r\n|*|FLNX|FirmaTexto|Failed|*|\r\n"
                                     "|*|Memory|Free|*|\r\n"));
}

TEST_F(Utilities, FileTo64LeavesNoLog) {
  const std::string data = dir_ / "data.bin";
  test::WriteBytes(data, std::string("\x00\x01\xFE\xFF xyz", 8));
  // The output equals base64 -w0 of the raw bytes, zero and high bytes included.
  EXPECT_EQ(UtilityFileTo64(2, data), test::Run("base64 -w0 " + ShellQuote(data)).out);
  EXPECT_EQ(UtilityFileTo64(1, test::SatCer()), test::Run("base64 -w0 " + ShellQuote(test::SatCer())).out);
  // A missing file yields an empty string.
  EXPECT_EQ(UtilityFileTo64(2, dir_ / "missing.cer"), "");
  // Only data.bin remains in the scratch directory, so none of these calls left a log file behind.
  EXPECT_EQ(test::Run("ls -A " + ShellQuote(dir_.path())).out, "data.bin\n");
}

TEST_F(Utilities, GetTimeWithDelay) {
  // The pinned clock reads 03:05:03 local, and the delay is subtracted in seconds: 60 gives
  // 03:04:03, and -3600 moves an hour ahead.
  EXPECT_EQ(UtilityGetTimeWithDelay(2, 60), "2025-02-17T03:04:03");
  EXPECT_EQ(UtilityGetTimeWithDelay(2, 0), "2025-02-17T03:05:03");
  EXPECT_EQ(UtilityGetTimeWithDelay(1, -3600), "2025-02-17T04:05:03");
  // Before 1970 there is no local time to give.
  EXPECT_EQ(UtilityGetTimeWithDelay(2, INT_MAX), "");
  // With the clock no longer pinned, the call can straddle a second boundary, so either the value
  // computed just before it or the one just after is accepted.
  SetClockForTests(std::nullopt);
  const auto minuteAgo = [] {
    const std::time_t when = std::time(nullptr) - 60;
    std::tm t{};
    localtime_r(&when, &t);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &t);
    return std::string(text);
  };
  const std::string before = minuteAgo();
  const std::string got = UtilityGetTimeWithDelay(2, 60);
  const std::string after = minuteAgo();
  EXPECT_TRUE(got == before || got == after) << got;
}

TEST_F(Utilities, GeneraCBBArgumentsAndLog) {
  const std::string bmp = dir_ / "qr.bmp", log = dir_ / "qr.log";
  // Scale 0 is refused with -1 before any drawing, and the argument line names engine 1 INTERNAL.
  EXPECT_EQ(UtilityGeneraCBB(2, "Hola", bmp, 1, log, 0, 0, 0), -1);
  EXPECT_TRUE(test::ReadBytes(log).ends_with("|*|FLNX|GeneraCBB|Hola|" + bmp +
                                             "|INTERNAL|0|0|*|\r\n"
                                             "|*|FLNX|GeneraCBB|Invalid.ScaleOrMargin|*|\r\n|*|Memory|Free|*|\r\n"));
  // A negative margin is refused the same way, and no picture is written.
  EXPECT_EQ(UtilityGeneraCBB(2, "Hola", bmp, 1, log, 0, 4, -1), -1);
  EXPECT_FALSE(test::PathExists(bmp));
  // Engine 2 returns 6, is logged as CBB and writes no picture either.
  EXPECT_EQ(UtilityGeneraCBB(2, "Hola", bmp, 2, log, 0, 4, 0), 6);
  EXPECT_NE(test::ReadBytes(log).find("|CBB|4|0|*|\r\n"), std::string::npos);
  EXPECT_FALSE(test::PathExists(bmp));
  // Any engine but 2 draws with the built-in one.
  EXPECT_EQ(UtilityGeneraCBB(2, "Hola", bmp, 9, log, 0, 4, 0), 0);
  // 45 modules at scale 4 make a 180-pixel square: 54 header bytes plus 180*180*4 gives 129654.
  EXPECT_EQ(test::ReadBytes(bmp).size(), 129654u);
  const std::string first = test::ReadBytes(log);
  EXPECT_TRUE(first.ends_with("\n|*|Generate.QR|File.Saved|*|\r\n|*|Memory|Free|*|\r\n")) << first;
  // continueLog 1 appends to the existing log; any other value starts it over.
  EXPECT_EQ(UtilityGeneraCBB(1, "Hola", bmp, 1, log, 1, 4, 0), 0);
  const std::string both = test::ReadBytes(log);
  // The appended part carries the continue marker with the log path, and the call whose first
  // argument is 1 adds the Client|Legacy line.
  EXPECT_TRUE(both.starts_with(first));
  EXPECT_NE(both.find("|*|FLNX|Logging|LogFile|" + log + "|Continue|*|", first.size()), std::string::npos);
  EXPECT_NE(both.find("|*|FLNX|Client|Legacy|*|", first.size()), std::string::npos);
  EXPECT_EQ(UtilityGeneraCBB(2, "Hola", bmp, 1, log, 2, 4, 0), 0);
  EXPECT_EQ(test::ReadBytes(log).find("|Continue|"), std::string::npos);
}

TEST_F(Utilities, Bmp2Jpg) {
  const std::string bmp = dir_ / "qr.bmp", jpg = dir_ / "qr.jpg", log = dir_ / "jpg.log";
  // Without a log path, scale 4 with margin 8 gives 180+16 = 196 pixels a side, which djpeg's
  // header must report.
  ASSERT_EQ(UtilityGeneraCBB(2, "Hola", bmp, 1, "", 0, 4, 8), 0);
  EXPECT_EQ(UtilityBmp2Jpg(2, bmp, jpg, log), 0);
  EXPECT_EQ(test::Run("djpeg -pnm " + ShellQuote(jpg) + " | head -c 11").out, "P6\n196 196\n");
  EXPECT_NE(test::ReadBytes(log).find("|*|FLNX|bmp2jpg|" + bmp + "|" + jpg + "|*|\r\n|*|bmp2jpg|" + bmp),
            std::string::npos);
  // A missing source fails with a non-zero status, the log still records the Image.Loaded step,
  // and no target file appears.
  EXPECT_NE(UtilityBmp2Jpg(2, dir_ / "missing.bmp", dir_ / "x.jpg", log), 0);
  EXPECT_NE(test::ReadBytes(log).find("|*|bmp2jpg|Image.Loaded|*|"), std::string::npos);
  EXPECT_FALSE(test::PathExists(dir_ / "x.jpg"));
}

}  // namespace
}  // namespace flnx::misc
