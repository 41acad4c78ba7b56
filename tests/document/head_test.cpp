// The document head: brand and kind literals, the log it opens and its header lines, refusal,
// recorded failures and the end of a stamping run.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

#include "document/results.h"
#include "document/timbrado_base.h"
#include "document_test_util.h"
#include "platform/system_info.h"
#include "support/test_support.h"

namespace flnx::timbrado {
namespace {

using test::Lines;
using test::ReadBytes;
using test::TempDir;

// The destructor calls Free, so every Head in these tests writes the release lines and the results
// dump into its log when it goes out of scope.
struct Head : TimbradoBase {
  ~Head() { Free(); }
};

// Brand 1 alone gets its own tag; the key and the three prefixes follow the kind, with kind 2
// choosing the withholding literals and an unknown kind giving "__" for all three.
TEST(Head, BrandAndKindChooseTheirLiterals) {
  struct Case {
    std::int32_t brand, kind;
    const char *tag, *key, *kindPrefix, *nsPrefix, *root;
  } cases[] = {
      {1, 1, "Selvanix", "FLNX", "CFDI_", "cfdi:", "cfdi:Comprobante"},
      {2, 1, "FLNX", "FLNX", "CFDI_", "cfdi:", "cfdi:Comprobante"},
      {7, 2, "FLNX", "FLNXRET", "RETENCION_", "retenciones:", "retenciones:Retenciones"},
      {0, 5, "FLNX", "FLNX", "__", "__", "__"},
  };
  for (const auto& c : cases) {
    Head h;
    // Arguments are brand, version, log path and kind; an empty path keeps the log in memory only.
    h.Construct(c.brand, "4.0", "", c.kind);
    SCOPED_TRACE(c.tag + std::string("/") + c.key);
    EXPECT_EQ(h.BrandCode, c.brand);
    EXPECT_EQ(h.BrandTag, c.tag);
    EXPECT_EQ(h.KindPrefix, c.kindPrefix);
    EXPECT_EQ(h.NsPrefix, c.nsPrefix);
    EXPECT_EQ(h.RootName, c.root);
    const auto lines = Lines(h.Log.GetLogText());
    // Construct always writes exactly seven header lines, whatever the brand or kind.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[1], "|*|" + std::string(c.key) +
                            "|flnx250215v2.0.0.2 Plataforma: x64 (409600B)|*|");
  }
}

// An existing log file is deleted before the header is written, so none of its old text survives.
TEST(Head, HeaderLinesAndInitialResults) {
  TempDir dir;
  test::WriteBytes(dir / "doc.log", "old text that must go\r\n");
  Head h;
  h.Construct(2, "4.0", dir / "doc.log", 1);
  const auto lines = Lines(h.Log.GetLogText());
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "|*|Instance|Base|*|");
  EXPECT_EQ(lines[2].substr(0, 19), "|*|CurrentDatetime|");
  EXPECT_EQ(lines[3].substr(0, 19), "|*|TickCount|Start|");
  EXPECT_EQ(lines[4].substr(0, 6), "|*|OS|");
  EXPECT_EQ(lines[5], "|*|Executable|" + ExecutablePath() + "|*|");
  EXPECT_EQ(lines[6], "|*|Handler|" + FormatPointer(&h) + "|*|");
  // The memory log ends lines with "\n" while the file uses "\r\n"; each "\n" becomes "\r\n" and p
  // advances by 2 past the inserted pair, so "a\nb\n" turns into "a\r\nb\r\n".
  std::string onDisk = h.Log.GetLogText();
  for (std::size_t p = 0; (p = onDisk.find('\n', p)) != std::string::npos; p += 2)
    onDisk.replace(p, 1, "\r\n");
  EXPECT_EQ(ReadBytes(dir / "doc.log"), onDisk) << "the old file is deleted first";

  // Uuid and NoCertificado start unset, which is different from holding an empty string; result
  // lookups report the two cases differently.
  EXPECT_EQ(h.State.ResultCode, 0);
  EXPECT_FALSE(h.State.Aborted);
  EXPECT_EQ(h.State.AbortText, "");
  EXPECT_EQ(h.State.StatusText, "");
  EXPECT_EQ(h.State.Version, "4.0");
  EXPECT_FALSE(h.State.Uuid.HasValue());
  EXPECT_FALSE(h.Csd.NoCertificado.HasValue());
}

// Debug logging is chosen only when the file name ends in ".debug" in any letter case;
// ".debug.txt" and a bare "debug" with no dot do not count.
TEST(Head, DebugLevelFollowsTheLogName) {
  TempDir dir;
  const std::pair<const char*, bool> cases[] = {
      {"a.debug", true}, {"a.DEBUG", true}, {"a.Debug", true}, {"a.debug.txt", false},
      {"a.log", false},  {"debug", false}};
  for (const auto& [name, debug] : cases) {
    Head h;
    h.Construct(2, "4.0", dir / name, 1);
    EXPECT_EQ(h.Log.IsDebug(), debug) << name;
  }
}

// With no path the seven header lines still go to the memory log and no file path is recorded.
TEST(Head, EmptyLogPathTouchesNoFile) {
  TempDir dir;
  Head h;
  h.Construct(2, "4.0", "", 1);
  EXPECT_EQ(Lines(h.Log.GetLogText()).size(), 7u);
  EXPECT_TRUE(h.Log.GetLogFilePath().empty());
}

// Every call logs its own Error.Abort line and overwrites the stored text, so the last message
// wins; the result code is not touched, so -10 stays.
TEST(Head, SetErrorAbortKeepsTheLastMessageAndLeavesTheCode) {
  Head h;
  h.Construct(2, "4.0", "", 1);
  h.State.ResultCode = -10;
  h.SetErrorAbort("(A) Operacion descartada. uno");
  h.SetErrorAbort("(B) Operacion descartada. dos");
  EXPECT_TRUE(h.State.Aborted);
  EXPECT_TRUE(h.IsGated());
  EXPECT_EQ(h.State.AbortText, "(B) Operacion descartada. dos");
  EXPECT_EQ(h.State.ResultCode, -10);
  const auto lines = Lines(h.Log.GetLogText());
  // Indexes 7 and 8 are the first lines after the seven-line header.
  EXPECT_EQ(lines[7], "|*|Error.Abort|(A) Operacion descartada. uno|*|");
  EXPECT_EQ(lines[8], "|*|Error.Abort|(B) Operacion descartada. dos|*|");
}

// The callback stores the code and status text without writing any log line, and index 1 then
// gives the code's name, so -10 reads as FLNX_ERROR_WS.
TEST(Head, ErrorCallbackRecordsCodeAndStatusWithoutLogging) {
  Head h;
  h.Construct(2, "4.0", "", 1);
  const std::string before = h.Log.GetLogText();
  ::flnx::ErrorCallback callback = h.ErrorCallback;
  callback(-10, "Not Found");
  EXPECT_EQ(h.State.ResultCode, -10);
  EXPECT_EQ(h.State.StatusText, "Not Found");
  EXPECT_EQ(GetValue(h, 1), "FLNX_ERROR_WS");
  EXPECT_EQ(h.Log.GetLogText(), before);
}

// FinishProcess returns the stored result code and drops the head's references to the certificate
// and key; the expired weak_ptr shows the head held the last reference.
TEST(Head, FinishProcessReleasesCertificateAndKeyAndLogsTheOutcome) {
  Head h;
  h.Construct(2, "4.0", "", 1);
  h.Certificate = std::shared_ptr<X509>(X509_new(), X509_free);
  h.PrivateKey = std::shared_ptr<EVP_PKEY>(EVP_PKEY_new(), EVP_PKEY_free);
  std::weak_ptr<X509> cert = h.Certificate;
  h.OnError(-8, "no son pareja");
  EXPECT_EQ(h.FinishProcess(), -8);
  EXPECT_TRUE(cert.expired());
  EXPECT_EQ(h.PrivateKey, nullptr);
  // Each call logs a result line and a message line, so two calls add four lines to the seven-line
  // header, giving 11.
  EXPECT_EQ(h.FinishProcess(), -8) << "a second end finds nothing to release";
  const auto lines = Lines(h.Log.GetLogText());
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[7], "|*|Process|Result|FLNX_ERROR_CSDKEYMATCH|*|");
  EXPECT_EQ(lines[8], "|*|Process|Message|no son pareja|*|");
}

// Release logs Free Base, then the 21 results between BEGIN and END, then the end tick: 1 + 1 + 21
// + 1 + 1 = 25 lines after the header.
TEST(Head, ReleaseWritesFreeBaseTheDumpAndTheEndTick) {
  TempDir dir;
  {
    Head h;
    h.Construct(2, "4.0", dir / "d.log", 1);
    h.State.Uuid = "A-UUID";
    h.State.Leyenda = "Leyenda";
  }
  // Lines splits at "\n" only, so each line read back from the file keeps its trailing "\r".
  const std::string text = ReadBytes(dir / "d.log");
  const auto lines = Lines(text);
  ASSERT_EQ(lines.size(), 7u + 25u);
  EXPECT_EQ(lines[7], "|*|Free|Base|*|\r");
  EXPECT_EQ(lines[8], "|*|RESULTADOS|BEGIN|*|\r");
  EXPECT_EQ(lines[17], "|*|RESULT_GET_SATUUID|A-UUID|*|\r");
  // A result that was never set is dumped with an empty value rather than left out.
  EXPECT_EQ(lines[19], "|*|RESULT_GET_SATRFCPROVCERTIF||*|\r");
  EXPECT_EQ(lines[20], "|*|RESULT_GET_SATLEYENDA|Leyenda|*|\r");
  EXPECT_EQ(lines[21], "|*|RESULT_GET_CSDINI||*|\r");
  EXPECT_EQ(lines[29], "|*|RESULT_GET_REVISION|x64|*|\r");
  EXPECT_EQ(lines[30], "|*|RESULTADOS|END|*|\r");
  EXPECT_EQ(lines[31].substr(0, 17), "|*|TickCount|End|");
}

}  // namespace
}  // namespace flnx::timbrado
