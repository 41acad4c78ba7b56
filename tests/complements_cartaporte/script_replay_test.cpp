// A document's log is a script: a CFDI with both Carta Porte versions, a ClaveSTCC with a bar
// among its values, replayed through the flnx program under the FLNX_ names and under the
// Folionix_ names, gives the same document.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cartaporte_test_util.h"

namespace flnx::test {
namespace {

TEST(CartaPorteScriptReplay, TheLogRebuildsTheDocumentUnderEitherPrefix) {
  TempDir dir;
  const std::string log = dir / "doc.log";
  const std::string out = dir / "out.xml";
  FLNX_HANDLE h = NewTraslado(log);
  for (char minor : {'0', '1'})
    Play(h, ForVersion("{root}\n" + Sparse("CartaPorte3XAddUbicacion", {{1, "Origen"}, {22, "42501"}}) + R"(
      CartaPorte3XAddMercancia|24101500|a&#124;b&#124;|Montacargas eléctrico
      CartaPorte3XAddMercanciaParcial1|51191905|&#124;
      CartaPorte3XAddMercanciaParcial2|01
      CartaPorte3XSetDetalleMercancia|KGM|1
      CartaPorte3XSetMercanciasTransporteFerroviario|TS01|TT01
      CartaPorte3XAddMercanciasTransporteFerroviarioCarroContenedor|TC01|1|2
      CartaPorte3XAddFiguraTransporteTiposFigura|01
      CartaPorte3XAddFiguraTransporteTiposFiguraPartesTransporte|PT01)",
                       minor));
  Play(h, R"(
    CartaPorte31AddRegimenAduanero|IMD
    CartaPorte30SetMercanciasTransporteMaritimo|TPAF01
    CartaPorte30SetMercanciasTransporteMaritimoRemolquesCCP|CTR001|P
    CartaPorte31SetMercanciasTransporteMaritimo|TPAF01
    CartaPorte31AddMercanciasTransporteMaritimoContenedor|CM001||||||CTR001|P)");
  FLNX_SaveCurrentXML(h, out.c_str());
  ASSERT_FALSE(Doc(h).State.Aborted) << Doc(h).State.AbortText.Text();
  FLNX_Free(h);
  const std::string original = ReadBytes(out);
  ASSERT_NE(original.find(R"(ClaveSTCC="a|b|")"), std::string::npos);
  ASSERT_NE(original.find(R"(ClaveSTCC="|")"), std::string::npos);
  const std::string script = ReadBytes(log);
  ASSERT_NE(script.find("|>|FLNX_CartaPorte31AddMercancia|24101500|a&#124;b&#124;|"), std::string::npos);
  // The root declares its namespace on the comprobante, which its own trace line records next.
  for (char minor : {'0', '1'})
    EXPECT_NE(script.find(ForVersion("|>|FLNX_" + RootCall(minor) + "|<|\r\n|>|FLNX_AddNameSpace|xmlns:cartaporte3X|"
                                     "http://www.sat.gob.mx/CartaPorte3X|"
                                     "http://www.sat.gob.mx/sitio_internet/cfd/CartaPorte/CartaPorte3X.xsd|<|",
                                     minor)),
              std::string::npos)
        << script.substr(script.find("|>|FLNX_SetCartaPorte"), 300);

  for (const bool longNames : {false, true}) {
    SCOPED_TRACE(longNames ? "Folionix_" : "FLNX_");
    WriteBytes(dir / "replay.txt", longNames ? Replaced(script, "|>|FLNX_", "|>|Folionix_") : script);
    std::remove(out.c_str());
    const CommandResult run =
        test::Run("cd " + ShellQuote(dir.path()) + " && " + ShellQuote(BinaryDir() + "/flnx") + " replay.txt");
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_TRUE(PathExists(out)) << ReadBytes(dir / "FLNX_script.log");
    EXPECT_EQ(Canonical(ReadBytes(out)), Canonical(original));
  }
}

}  // namespace
}  // namespace flnx::test
