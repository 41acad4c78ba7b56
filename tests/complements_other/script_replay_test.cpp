// A document's log is a script: with every statement name of these complements, under either
// prefix, the flnx program rebuilds the same document from it. The operations that are exports
// but not statements make a log fail validation as a whole.
#include <gtest/gtest.h>

#include <string>

#include "flnx/complementos.h"
#include "flnx/document.h"
#include "platform/text.h"
#include "support/test_support.h"

namespace flnx::test {
namespace {

// Runs the flnx program on a script in `dir`; the document's file is then read back.
std::string Replay(const TempDir& dir, const std::string& script, const std::string& out) {
  // Writes the script and deletes any earlier output, so a failed run cannot pass on an old file.
  // It runs the binary from inside dir with a relative script name, and returns an empty string
  // when no output file exists.
  WriteBytes(dir / "replay.txt", script);
  std::remove(out.c_str());
  const CommandResult run = Run("cd " + ShellQuote(dir.path()) + " && " + ShellQuote(BinaryDir() + "/flnx") + " replay.txt");
  // Exit code 0 is expected even when the log fails validation; the second test relies on that.
  EXPECT_EQ(run.exitCode, 0);
  return PathExists(out) ? ReadBytes(out) : std::string();
}

// Replaces every occurrence, resuming the search after the inserted text so it is never searched
// again. For example, "a" to "aa" on "aa" gives "aaaa".
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
  return text;
}

// Calls the statements of these complements, roots before their adders, so that no call aborts.
// Several calls use older entry names that the log records under newer statement names.
void EveryStatement(FLNX_HANDLE h) {
  // Logged as SetImpuestosLocales10, and the next call as ImpLocal10AddTrasladosLocales; the test
  // looks for both lines.
  FLNX_SetImpuestosLocalesInfo(h, "3.00", "2.00");
  FLNX_AddImpuestoLocalTrasladado(h, "ISH", "3.00", "3.00");
  FLNX_ImpLocal10AddRetencionesLocales(h, "ISN", "1.00", "1.00");
  FLNX_AddImpuestoLocalRetenido(h, "Cedular", "1.00", "1.00");
  FLNX_ImpLocal10AddTrasladosLocales(h, "Tenencia", "0.00", "0.00");
  // Accented arguments go through Utf8ToAnsi before the call, here and for the tourist's
  // transport.
  FLNX_SetINE11(h, Utf8ToAnsi("Precampaña").c_str(), "", "1", "", "", "");
  FLNX_INE11AddEntidad(h, "AGU", "Local", "2");
  FLNX_INE11AddEntidadContabilidad(h, "3");
  FLNX_SetNotariosPublicos10(h, "03", "Reforma", "", "", "", "", "", "Cuauhtemoc", "09", "MEX", "06600", "1",
                             "2024-05-02", "100.00", "100.00", "0.00", "PEPA000101HDFRRN09", "1", "09", "", "Si", "No");
  FLNX_NotariosPublicos10AddDescInmueble(h, "01", "Durango", "", "", "", "", "", "Cuauhtemoc", "09", "MEX", "06700");
  FLNX_NotariosPublicos10AddDatosEnajenanteCopSC(h, "Ana", "", "", "LORA800101AB1", "", "50");
  FLNX_NotariosPublicos10AddDatosUnEnajenante(h, "Eva", "Soto", "", "SOEV800101AB2", "LORA800101MDFPZN09");
  FLNX_NotariosPublicos10AddDatosUnAdquiriente(h, "Luis", "", "", "PALU800101AB3", "");
  FLNX_NotariosPublicos10AddDatosAdquirienteCopSC(h, "Ivan", "", "", "MOIV800101AB4", "", "100");
  FLNX_SetLeyendasFiscales10Full(h, "ISR", "", "Uno", "", "", "", "", "N3", "Tres", "", "", "", "", "", "", "", "",
                                 "", "", "", "", "", "", "", "", "", "", "", "", "Diez");
  FLNX_SetPagoEnEspecie10(h, "ABC010101AB1-20200115-001", "PE-12-12345", "Pieza", "Oleo", "1998", "1 x 1");
  FLNX_SetDivisas10(h, "venta");
  FLNX_AddDonatarias11(h, "1", "2020-01-01", "Primera");
  FLNX_SetDonatarias11(h, "2", "2021-01-01", "");
  // The older entry takes the date and then the number. Its log line puts number 3 first and adds
  // the standard legend, which the test checks.
  FLNX_AddDonatarias(h, "2022-01-01", "3");
  FLNX_SetPFintegranteCoordinado10(h, "V1", "P1", "");
  FLNX_SetRegistroFiscal10(h, "1234567890123456");
  FLNX_SetServicioParcial10(h, "01", "Sur", "", "", "", "", "", "Coyoacan", "09", "04000");
  FLNX_SetTuristaPasajeroExtranjero10(h, "2024-05-02T09:30:00", "Arribo", Utf8ToAnsi("Marítima").c_str(), "Pasaporte",
                                      "G1", "Chile", "Naviera", "");
  FLNX_SetAerolineas10(h, "100.00", "30.00", "XA", "10.00");
  FLNX_Aerolineas10AddCargo(h, "XB", "20.00");
  FLNX_SetValesDeDespensa10(h, "", "C1", "10.00", "T1", "2024-05-01T10:00:00", "XOJI740919U48",
                            "XOJI740919MNEXXX01", "Ingrid", "", "10.00");
  FLNX_SetVehiculoUsado10(h, "1.00", "2.00", "C", "M", "T", "2018", "", "", "", "3.00", "", "", "");
  FLNX_VehiculoUsado10AddInformacionAduanera(h, "N1", "2018-02-10", "Veracruz");
}

// Builds a logged document, saves it, and replays the log twice: once as written and once under
// the other statement prefix. Both replays must reproduce the saved file byte for byte.
TEST(ComplementScripts, TheLogRebuildsTheDocumentUnderEitherPrefix) {
  TempDir dir;
  const std::string log = dir / "doc.log", out = dir / "out.xml";
  FLNX_HANDLE h = FLNX_NewWithLog("4.0", log.c_str());
  EveryStatement(h);
  FLNX_SaveCurrentXML(h, out.c_str());
  FLNX_Free(h);
  const std::string original = ReadBytes(out);
  const std::string script = ReadBytes(log);
  // A logged abort would leave the saved file a partial document, and the comparison would then
  // prove little.
  ASSERT_EQ(script.find("Error.Abort"), std::string::npos) << script;
  for (const char* line : {"|>|FLNX_SetImpuestosLocales10|3.00|2.00|<|",
                           "|>|FLNX_ImpLocal10AddTrasladosLocales|ISH|3.00|3.00|<|",
                           "|>|FLNX_AddDonatarias11|3|2022-01-01|Este comprobante ampara un donativo,"})
    EXPECT_NE(script.find(line), std::string::npos) << line;

  // On failure, the runner's own log in dir is printed.
  EXPECT_EQ(Replay(dir, script, out), original) << ReadBytes(dir / "FLNX_script.log");
  // Every statement prefix is swapped for the longer one; the runner must accept both.
  EXPECT_EQ(Replay(dir, Replaced(script, "|>|FLNX_", "|>|Folionix_"), out), original)
      << ReadBytes(dir / "FLNX_script.log");
}

// Logged calls whose name or argument count the runner does not accept make the whole replay write
// no file, even though other statements in the same log pass.
TEST(ComplementScripts, OperationsThatAreNoStatementsFailTheLog) {
  TempDir dir;
  const std::string log = dir / "doc.log", out = dir / "out.xml";
  FLNX_HANDLE h = FLNX_NewWithLog("4.0", log.c_str());
  // Logged as SetleyendasFisc10 with three arguments, which the runner rejects.
  FLNX_SetLeyendasFiscales10(h, "ISR", "", "Uno");
  FLNX_SetObrasArte10(h, "01", "", "01", "", "", "", "2019-03-15", "01");
  FLNX_SetValesDeDespensa10(h, "", "C1", "10.00", "", "", "", "", "", "", "");
  FLNX_ValesDeDespensa10AddConcepto(h, "T1", "", "", "", "", "", "1");
  FLNX_SaveCurrentXML(h, out.c_str());
  FLNX_Free(h);

  // No output file, so Replay returns the empty string.
  EXPECT_EQ(Replay(dir, ReadBytes(log), out), "");
  const std::string runnerLog = ReadBytes(dir / "FLNX_script.log");
  // Each rejected statement is reported with its argument count, while SetValesDeDespensa10 is
  // reported as passing; the log still fails as a whole.
  for (const char* line : {"[Error] - Function:FLNX_SetleyendasFisc10 [No Encontrada, o numero de parametros incorrectos (3)]",
                           "[Error] - Function:FLNX_SetObrasArte10 [No Encontrada, o numero de parametros incorrectos (8)]",
                           "[Error] - Function:FLNX_ValesDeDespensa10AddConcepto [No Encontrada, o numero de parametros incorrectos (7)]",
                           "[Ok]    - Function:FLNX_SetValesDeDespensa10"})
    EXPECT_NE(runnerLog.find(line), std::string::npos) << line << "\n" << runnerLog;
}

}  // namespace
}  // namespace flnx::test
