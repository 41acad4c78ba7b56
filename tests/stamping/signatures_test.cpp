/*
 * Checks the signing helpers against command-line tools: FirmaTexto's base64 signatures against
 * openssl dgst over the same bytes, CalculateHash against sha1sum and sha256sum, FileToB64 against
 * base64, and VerifySignature over a table of accepted and refused seals. Every call gets fresh
 * output strings. The tests pin the result code and the exact log lines, including that
 * FirmaTexto's log shows the key password only as "*****". Refusal paths must leave the caller's
 * output value as it was. The shell helpers feed the text on standard input, so each comparison is
 * over the exact UTF-8 bytes and not over any re-encoded form.
 */
#include "stamping/signatures.h"

#include <gtest/gtest.h>

#include "foundation/base64.h"
#include "foundation/logger.h"
#include "stamping/csd_fixtures.h"
#include "stamping/digests.h"
#include "stamping/file_base64.h"
#include "support/test_support.h"

namespace flnx {
namespace {

using test::CsdFixtures;
using test::ShellQuote;

// Three inputs for the signing and hashing tests: plain ASCII, text with multibyte UTF-8 sequences
// (the string literal is split only so the escapes end where intended), and a pipe-delimited line
// like the logger's own separators.
const std::string kTexts[] = {"Hola",
                              "Facturaci\xC3\xB3n de \xC3\x91"
                              "and\xC3\xBA",
                              "||4.0|A|1|2025-01-01T00:00:00|"};

// Signs standard input with the private key in PEM form and prints the signature as unwrapped
// base64, the same shape FirmaTexto returns. Comparing two independent signatures for equality
// holds only because the same key, digest and bytes always give the same signature.
std::string OpensslSignature(const std::string& keyPem, std::string_view digest, const std::string& text) {
  return test::Run("openssl dgst -" + std::string(digest) + " -sign " + ShellQuote(keyPem) + " | base64 -w0", text).out;
}

// Selector 1 and selector 0 both give SHA-1 and selector 2 gives SHA-256. CalculateHash below maps
// selector 0 to SHA-256 instead, so the two functions do not share a default.
TEST(FirmaTexto, EqualsOpensslOverTheUtf8Bytes) {
  const auto& f = CsdFixtures::Get();
  const struct {
    std::int32_t selector;
    std::string_view digest, label;
  } selectors[] = {{1, "sha1", "SHA1"}, {2, "sha256", "SHA256"}, {0, "sha1", "SHA1"}};
  for (const auto& text : kTexts) {
    for (const auto& s : selectors) {
      SCOPED_TRACE(text + " " + std::string(s.digest));
      std::string log, signature;
      ASSERT_EQ(FirmaTexto(text, test::SatCer(), test::SatKey(), test::kSatPassword, s.selector, log, signature), kS_OK)
          << log;
      EXPECT_EQ(signature, OpensslSignature(f.SatKeyPem(), s.digest, text));
      // A 256-byte signature in base64 is ceil(256 / 3) = 86 groups of four characters, so 344
      // characters.
      EXPECT_EQ(signature.size(), 344u);
      // The first log line echoes the text, both file paths, the masked password and the digest
      // label, in that order.
      EXPECT_NE(log.find("|*|FLNX|FirmaTexto|" + text + "|" + test::SatCer() + "|" + test::SatKey() + "|*****|" +
                         std::string(s.label) + "|*|\n"),
                std::string::npos)
          << log;
      EXPECT_EQ(log.find(test::kSatPassword), std::string::npos);
    }
  }
}

TEST(FirmaTexto, LogLinesOfASignature) {
  std::string log, signature;
  ASSERT_EQ(FirmaTexto("\xC3\xB3", test::SatCer(), test::SatKey(), test::kSatPassword, 2, log, signature), kS_OK);
  // The order of the lines shows the order of the steps: read the certificate, read the key, check
  // that they pair, then sign. The SafeData line shows each of the two input bytes re-encoded as
  // its own two-byte character, four bytes in all.
  EXPECT_EQ(log, "|*|FLNX|FirmaTexto|\xC3\xB3|" + test::SatCer() + "|" + test::SatKey() + "|*****|SHA256|*|\n" +
                     "|*|FLNX|FirmaTexto|Info.SafeData.Length|3|*|\n"
                     "|*|FLNX|FirmaTexto|Info.SafeData|\xC3\x83\xC2\xB3|*|\n"
                     "|*|CSD.Read|Passed|*|\n|*|KEY.Read|Passed|*|\n|*|CSD.KEY.Match|Passed|*|\n"
                     "|*|FLNX|Signature.Len|256|*|\n"
                     "|*|FLNX|FirmaTexto|Signature.Base64|" +
                     signature + "|*|\n");
}

TEST(FirmaTexto, SignsWithoutValidityOrRfcChecks) {
  const auto& f = CsdFixtures::Get();
  std::string log, signature;
  // An expired certificate still signs, because FirmaTexto checks neither validity dates nor an
  // RFC.
  ASSERT_EQ(FirmaTexto("abc", f / "expired.cer", f / "csd.key", test::kSatPassword, 2, log, signature), kS_OK) << log;
  EXPECT_EQ(signature, OpensslSignature(f.KeyPem(), "sha256", "abc"));
}

// A thread keeps its last signing context: a change of key or digest between calls is never
// signed with the context of the one before.
TEST(FirmaTexto, AlternatingKeysAndDigestsEachSignWithTheirOwn) {
  const auto& f = CsdFixtures::Get();
  const struct {
    std::string cer, key, pem;
    std::int32_t selector;
    std::string_view digest;
  } turns[] = {{test::SatCer(), test::SatKey(), f.SatKeyPem(), 2, "sha256"},
               {f / "expired.cer", f / "csd.key", f.KeyPem(), 2, "sha256"},
               {test::SatCer(), test::SatKey(), f.SatKeyPem(), 1, "sha1"},
               {test::SatCer(), test::SatKey(), f.SatKeyPem(), 2, "sha256"},
               {f / "expired.cer", f / "csd.key", f.KeyPem(), 1, "sha1"}};
  // Two rounds, so the first turn of round two (the SAT key with SHA-256) runs straight after the
  // last turn of round one (csd.key with SHA-1), which is a change of both key and digest.
  for (int round = 0; round < 2; ++round) {
    for (const auto& t : turns) {
      SCOPED_TRACE(t.key + " " + std::string(t.digest));
      std::string log, signature;
      ASSERT_EQ(FirmaTexto("abc", t.cer, t.key, test::kSatPassword, t.selector, log, signature), kS_OK) << log;
      EXPECT_EQ(signature, OpensslSignature(t.pem, t.digest, "abc"));
    }
  }
}

TEST(FirmaTexto, RefusalsLeaveTheSignatureAlone) {
  const auto& f = CsdFixtures::Get();
  const std::string pw = test::kSatPassword;
  const struct {
    std::string cer, key, password, tail;
  } cases[] = {
      {f / "missing.cer", test::SatKey(), pw,
       "|*|CSD.Read|Failed|Error [2] opening CSD file. It's possible that file doesn't exist or is damaged|*|\n"},
      {f / "valid.pem", test::SatKey(), pw, "|*|CSD.Read|Failed|Error opening CSD file. CSD is invalid|*|\n"},
      {test::SatCer(), test::SatCer(), pw, "|*|KEY.Read|Failed|Error opening KEY file. KEY is invalid|*|\n"},
      {test::SatCer(), test::SatKey(), "nope", "|*|KEY.Read|Failed|El password del fichero key es incorrecto|*|\n"},
      {test::SatCer(), f / "csd.key", pw, "|*|CSD.KEY.Match|Failed|*|\n"},
  };
  for (const auto& c : cases) {
    std::string log, signature = "kept";
    EXPECT_EQ(FirmaTexto("abc", c.cer, c.key, c.password, 2, log, signature), kE_FAIL);
    EXPECT_EQ(signature, "kept");
    EXPECT_TRUE(log.ends_with(c.tail)) << log;
  }
}

// Same as OpensslSignature but returns the raw bytes, which is the form VerifySignature takes. A
// base64 text that does not decode gives an empty string.
std::string RawSignature(const std::string& keyPem, std::string_view digest, const std::string& text) {
  const auto b64 = OpensslSignature(keyPem, digest, text);
  const auto bytes = Base64Decode(b64);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

TEST(VerifySignature, AcceptsOnlyAValidSha256Seal) {
  const auto& f = CsdFixtures::Get();
  const std::string text = kTexts[1];
  const std::string seal = RawSignature(f.SatKeyPem(), "sha256", text);
  ASSERT_EQ(seal.size(), 256u);
  // Only the exact text, the signing certificate and a SHA-256 seal pass. A trailing space, a
  // SHA-1 seal of the same text or another certificate fail at validation. A wrong RFC fails with
  // exit code -4 and a missing file with -3, both before validation. An empty RFC skips the RFC
  // check.
  const struct {
    std::string text, cer, rfc, signature;
    HResult hr;
    std::string line;  // a line the log must hold
  } cases[] = {
      {text, test::SatCer(), "", seal, kS_OK, "|*|VerifySignature|XML.Digest.Length|32|*|\n"},
      {text, test::SatCer(), "EKU9003173C9", seal, kS_OK, "|*|VerifySignature|Validation.InProgress|*|\n"},
      {text + " ", test::SatCer(), "", seal, kE_FAIL, "|*|VerifySignature|Validation.InProgress|*|\n"},
      {text, test::SatCer(), "", RawSignature(f.SatKeyPem(), "sha1", text), kE_FAIL, "|Validation.InProgress|*|\n"},
      {text, f / "valid.cer", "", seal, kE_FAIL, "|Validation.InProgress|*|\n"},
      {text, test::SatCer(), "AAA010101AAA", seal, kE_FAIL,
       "|*|VerifySignature|Certificate|Failed.ExitCode: -4|El RFC del emisor no corresponde con el RFC del CSD|*|\n"},
      {text, f / "missing.cer", "", seal, kE_FAIL, "|*|VerifySignature|Certificate|Failed.ExitCode: -3|Error [2]"},
      {"", test::SatCer(), "", seal, kE_FAIL, "|*|VerifySignature|Body.Empty|*|\n"},
  };
  for (const auto& c : cases) {
    Logger log;
    EXPECT_EQ(VerifySignature(c.text, c.cer, c.rfc, c.signature, log), c.hr) << c.cer << " " << c.rfc;
    EXPECT_NE(log.GetLogText().find(c.line), std::string::npos) << log.GetLogText();
    // With the default logger no "|@|" debug lines are written, whatever the outcome.
    EXPECT_EQ(log.GetLogText().find("|@|"), std::string::npos);
  }
}

TEST(VerifySignature, DebugLogShowsBodyDigestAndReaderText) {
  // A logger built this way records the "|@|" debug lines.
  Logger log("", false, true);
  // The run fails at the RFC check with an empty signature, yet the log still holds the body line
  // and the digest dump.
  EXPECT_EQ(VerifySignature("abc", test::SatCer(), "XAXX010101000", "", log), kE_FAIL);
  const std::string& text = log.GetLogText();
  EXPECT_NE(text.find("|@|VerifySignature|Body|abc|@|\n"), std::string::npos);
  // SHA-256 of "abc" in the hex dump.
  EXPECT_NE(text.find("Buffer\n\t\tBA 78 16 BF 8F 01 CF EA"), std::string::npos) << text;
  EXPECT_NE(text.find("Cert.RFC.Missmatch|*|\n"), std::string::npos);
}

// Turns a base64 digest into lowercase hex, two digits per byte (high nibble first), to match the
// sum tools' output. Base64 that does not decode gives an empty string.
std::string HexOf(const std::string& base64) {
  const auto bytes = Base64Decode(base64);
  std::string hex;
  static constexpr char kDigits[] = "0123456789abcdef";
  for (auto b : bytes.value_or(Bytes{})) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

TEST(CalculateHash, EqualsShaSumsOfTheUtf8Bytes) {
  const struct {
    std::int32_t selector;
    std::string tool;
    std::size_t length;
  } selectors[] = {{1, "sha1sum", 28}, {2, "sha256sum", 44}, {0, "sha256sum", 44}, {7, "sha256sum", 44}};
  for (const std::string& text : {std::string(), std::string("\xC3\x91"), kTexts[0], kTexts[1], kTexts[2]}) {
    for (const auto& s : selectors) {
      std::string log;
      const std::string hash = CalculateHash(text, s.selector, log);
      EXPECT_EQ(hash.size(), s.length);
      // An empty input would leave the tool reading the test's own standard input.
      const auto sum = text.empty() ? test::Run("printf '' | " + s.tool) : test::Run(s.tool, text);
      // The tools print the hex digest followed by a file name. Only the first 40 characters
      // (SHA-1) or 64 characters (SHA-256) are compared.
      EXPECT_EQ(HexOf(hash), sum.out.substr(0, s.length == 28 ? 40 : 64)) << text << " " << s.tool;
    }
  }
}

TEST(CalculateHash, LogLines) {
  std::string log;
  // Selector 5 also gives SHA-256, as the label in the first log line shows.
  const std::string hash = CalculateHash("\xC3\x91", 5, log);
  // "Ñ" is two UTF-8 bytes; the length counts the terminating zero; the bytes show as two characters.
  EXPECT_EQ(log,
            "|*|FLNX|CalculateHash|\xC3\x91|SHA256|*|\n"
            "|*|FLNX|CalculateHash|Info.SafeData.Length3|*|\n"
            "|*|FLNX|CalculateHash|Info.SafeData|\xC3\x83\xE2\x80\x98|*|\n"
            "|*|FLNX|CalculateHash|Hash|" +
                hash + "|*|\n");
}

TEST(FileToB64, EqualsBase64OfTheFile) {
  test::TempDir dir;
  std::string bytes;
  // Since 7 shares no factor with 256, each run of 256 values of i yields every byte value once,
  // so the file holds all 256 byte values. Its 5000 bytes encode to ceil(5000 / 3) × 4 = 6668
  // characters.
  for (int i = 0; i < 5000; ++i) bytes += char(i * 7 % 256);
  test::WriteBytes(dir / "data.bin", bytes);
  test::WriteBytes(dir / "empty.bin", "");
  std::string log, b64;
  ASSERT_EQ(FileToB64(dir / "data.bin", log, b64), kS_OK);
  EXPECT_EQ(b64, test::Run("base64 -w0 " + ShellQuote(dir / "data.bin")).out);
  EXPECT_EQ(log, "|*|FileToB64|Found|File.Size|5000 bytes|*|\n");
  b64 = "x";
  // An empty file is still a success, and it overwrites the "x" with an empty string.
  ASSERT_EQ(FileToB64(dir / "empty.bin", log, b64), kS_OK);
  EXPECT_EQ(b64, "");
  // A missing file, a directory and an empty path are each refused the same way.
  for (const std::string& path : {dir / "missing.bin", dir.path(), std::string()}) {
    b64 = "kept";
    EXPECT_EQ(FileToB64(path, log, b64), kE_FAIL);
    EXPECT_EQ(b64, "kept");
    // The log equals exactly one line even after earlier calls, so FileToB64 replaces the log text
    // instead of adding to it.
    EXPECT_EQ(log, "|*|FileToB64|Unable to Open File|*|\n");
  }
}

}  // namespace
}  // namespace flnx
