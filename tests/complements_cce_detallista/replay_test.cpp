// A document log with both complements is a script: replayed through the flnx program it rebuilds
// the same comprobante, also when the Detallista statements use the other word order and the long
// prefix.
#include <gtest/gtest.h>

#include <string>

#include "cce_detallista_test_util.h"
#include "flnx/comercioexterior.h"
#include "flnx/detallista.h"

namespace flnx::test {
namespace {

// Replaces every occurrence and resumes after the inserted text, so a replacement that contains
// from is never matched again. For example, Replaced("aXa", "a", "ab") finds "a" at 0, giving
// "abXa", then resumes at 2, finds "a" at 3, and gives "abXab".
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// Runs the flnx program on the script from inside dir and returns what it wrote at out. out is
// deleted first, so a file left by an earlier run cannot pass for the replay's output.
std::string Replay(const TempDir& dir, const std::string& script, const std::string& out) {
  WriteBytes(dir / "replay.txt", script);
  std::remove(out.c_str());
  const CommandResult run =
      Run("cd " + ShellQuote(dir.path()) + " && " + ShellQuote(BinaryDir() + "/flnx") + " replay.txt");
  EXPECT_EQ(run.exitCode, 0);
  return ReadBytes(out);
}

TEST(CceDetallistaReplay, TheLogRebuildsTheDocumentInEitherWordOrder) {
  TempDir dir;
  const std::string log = dir / "doc.log";
  const std::string out = dir / "out.xml";
  // A log path is given, so every call below is written to doc.log as a script line.
  FLNX_HANDLE h = FLNX_NewWithLog("4.0", log.c_str());
  BuildComprobante(h);
  FLNX_SetComercioExterior20(h, "", "A1", "0", "", "", "FOB", "C\xED" "a \xD1", "17.50", "100.00");
  FLNX_CCE20AddMercancia(h, "SKU-1", "", "", "", "", "100.00", "Marca", "", "", "");
  FLNX_CCE20AddMercanciaDescripcionesEspecificas(h, "Otra", "", "", "");
  FLNX_CCE20AddDestinatario(h, "1", "Dest", "Calle", "", "", "", "", "", "", "CA", "USA", "90210");
  FLNX_CCE20AddDestinatarioDomicilio(h, "Otra", "", "", "", "", "", "", "CA", "USA", "90211");
  FLNX_CCE20SetReceptor(h, "2", "", "", "", "", "", "", "", "", "", "");
  FLNX_CCE20AddPropietario(h, "3", "USA");
  FLNX_CCE20SetEmisor(h, "", "Calle", "", "", "", "", "", "", "JAL", "MEX", "52000");
  // Whatever the builder does with the blanks around this value, the replay must do the same for
  // the outputs to match.
  FLNX_SetDetallista10(h, "ORIGINAL", "INVOICE", "PO-1", "", "ATZ", "  con blancos  ", "7501234567890", "", "", "",
                       "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "10.00");
  FLNX_Detallista10AddLineItem(h, "", "1", "750", "", "", "PCE", "1", "", "", "", "", "", "", "", "", "", "", "",
                               "10.00");
  // Both word orders of one builder are used on the same line item; the next line uses the other
  // order.
  FLNX_Detallista10AddLineItemExtendedAttributes(h, "", "L1");
  FLNX_AddDetallista10LineItemExtendedAttributes(h, "", "L2");
  // Markup given as a value must survive being logged and replayed.
  FLNX_Detallista10AddShipmentDetail(h, "<a>uno</a><b/>");
  FLNX_Detallista10AddCustoms(h, "");
  FLNX_AddDetallista10Currency(h, "MXN", "BILLING_CURRENCY", "", "", "");
  FLNX_SaveCurrentXML(h, out.c_str());
  ASSERT_FALSE(Head(h).State.Aborted) << Head(h).State.AbortText.Text();
  FLNX_Free(h);
  // Read now, because Replay deletes out and rewrites it.
  const std::string original = ReadBytes(out);
  const std::string script = ReadBytes(log);
  // The call made as FLNX_Detallista10AddLineItemExtendedAttributes with L1 is logged under the
  // FLNX_AddDetallista10 name.
  ASSERT_NE(script.find("|>|FLNX_AddDetallista10LineItemExtendedAttributes||L1|<|"), std::string::npos);
  // The namespace declaration is itself a logged statement, so the replay recreates it.
  ASSERT_NE(script.find("|>|FLNX_AddNameSpace|xmlns:detallista|"), std::string::npos);

  EXPECT_EQ(Replay(dir, script, out), original) << ReadBytes(dir / "FLNX_script.log");
  // Turns "|>|FLNX_AddDetallista10LineItem|" into "|>|Folionix_Detallista10AddLineItem|", and only
  // swaps the prefix of the CCE20 statements.
  const std::string otherOrder = Replaced(Replaced(script, "|>|FLNX_AddDetallista10", "|>|Folionix_Detallista10Add"),
                                          "|>|FLNX_CCE20", "|>|Folionix_CCE20");
  ASSERT_NE(otherOrder.find("|>|Folionix_Detallista10AddLineItem|"), std::string::npos);
  EXPECT_EQ(Replay(dir, otherOrder, out), original) << ReadBytes(dir / "FLNX_script.log");
  // The replay's own log names the statement in the other word order, with the FLNX prefix.
  EXPECT_NE(ReadBytes(dir / "doc.log_script.log").find("Function:FLNX_Detallista10AddLineItemExtendedAttributes"),
            std::string::npos);
}

}  // namespace
}  // namespace flnx::test
