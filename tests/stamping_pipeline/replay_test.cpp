// A stamping run's log replayed as a script through the flnx program stamps again. The trace
// holds "*****" where the key password stood, and the replay passes exactly that: a key whose
// password is "*****" stamps, any other key stops at the password without reaching the PAC.
#include <gtest/gtest.h>

#include <cstdio>

#include "stamping_test.h"

namespace flnx::test {
namespace {

class Replay : public StampingTest {
 protected:
  // Stamps the test comprobante, then runs its log through flnx with the output removed.
  // Returns the stamp requests the PAC received in the replay.
  std::size_t StampAndReplay(const TestCsd& csd, const TempDir& dir, const std::string& out) {
    const std::string log = dir / "factura.log";
    {
      Doc doc(2, log);
      Fill(doc, csd);
      EXPECT_EQ(Stamp(doc, csd, out), 0) << Value(doc, 2);
    }
    first_ = ReadBytes(out);
    const std::string trace = AnsiToUtf8(ReadBytes(log));
    EXPECT_NE(trace.find("|>|FLNX_ProcesaDocumento|" + csd.cer + "|" + csd.key + "|*****|" + out + "|<|"),
              std::string::npos);
    if (csd.password != "*****") {
      EXPECT_EQ(trace.find(csd.password), std::string::npos);
    }

    WriteBytes(dir / "replay.txt", ReadBytes(log));
    std::remove(out.c_str());
    const std::size_t before = HttpPac().Requests().size();
    const CommandResult run =
        test::Run("cd " + ShellQuote(dir.path()) + " && " + ShellQuote(BinaryDir() + "/flnx") + " replay.txt");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    replayLog_ = AnsiToUtf8(ReadBytes(log));
    return HttpPac().Requests().size() - before;
  }

  std::string first_, replayLog_;
};

TEST_F(Replay, ALogStampsAgainWithAKeyWhosePasswordIsTheMask) {
  const TestCsd csd = CachedCsd("masked", kProdRfc, "00001000000700000002", "*****");
  TempDir dir;
  const std::string out = dir / "factura.xml";
  ASSERT_EQ(StampAndReplay(csd, dir, out), 1u);
  ASSERT_TRUE(PathExists(out)) << replayLog_;
  EXPECT_NE(replayLog_.find("|*|Process|Result|FLNX_OK|*|"), std::string::npos) << replayLog_;

  // A new stamp on the same document: the same comprobante and seal, another UUID.
  const std::string uuid = AttributeIn(out, "tfd:TimbreFiscalDigital", "UUID");
  WriteBytes(dir / "first.xml", first_);
  EXPECT_FALSE(uuid.empty());
  EXPECT_NE(uuid, AttributeIn(dir / "first.xml", "tfd:TimbreFiscalDigital", "UUID"));
  EXPECT_EQ(AttributeIn(out, "cfdi:Comprobante", "Sello"), AttributeIn(dir / "first.xml", "cfdi:Comprobante", "Sello"));
  const std::string cadena = Xsltproc(1, out);
  EXPECT_TRUE(VerifiesWith(csd.cer, AttributeIn(out, "cfdi:Comprobante", "Sello"), cadena, dir.path()));
}

TEST_F(Replay, AnyOtherPasswordStopsBeforeThePac) {
  const TestCsd csd = CsdFor(false);
  TempDir dir;
  const std::string out = dir / "factura.xml";
  EXPECT_EQ(StampAndReplay(csd, dir, out), 0u);
  EXPECT_FALSE(PathExists(out));
  EXPECT_EQ(replayLog_.find("|*|Process|Result|FLNX_OK|*|"), std::string::npos) << replayLog_;
}

}  // namespace
}  // namespace flnx::test
