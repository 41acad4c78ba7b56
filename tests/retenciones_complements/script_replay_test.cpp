// A withholding document's log is a script: replayed through the flnx program it rebuilds the
// same document, every complement root included. The service detail traces a name the script
// runner does not hold, so a log that holds it fails validation as a whole; written under its
// export's name, the statement runs.
#include <string>

#include "retenciones_complements_test.h"

namespace flnx::test {
namespace {

// The detail's trace prefix as written to the log. The second test swaps it for the export's name.
const std::string kDetailTrace =
    "|>|FLNXRET_AddComplementoServiciosPlataformasTecnologicas10ServiciosDetallesDelServicio|";

// Runs `script` through the program in `dir`; the runner's own logs (named after the first
// document's log, or FLNX_script.log).
std::string Replay(const TempDir& dir, const std::string& script) {
  // The runner runs with `dir` as its working directory, so its own report logs are created there.
  // The shell glob then concatenates whichever *script.log file it wrote.
  WriteBytes(dir / "replay.txt", script);
  const CommandResult run =
      Run("cd " + ShellQuote(dir.path()) + " && " + ShellQuote(BinaryDir() + "/flnx") + " replay.txt");
  EXPECT_EQ(run.exitCode, 0);
  return Run("cat " + ShellQuote(dir.path()) + "/*script.log").out;
}

// The search resumes after the inserted text, so a `to` that contains `from` is not replaced
// again.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

TEST(RetencionesScriptReplay, TheLogOfEveryRootBuilderRebuildsTheDocument) {
  TempDir dir;
  const std::string log = dir / "ret.log", out = dir / "ret.xml";
  {
    // The handle is freed when this scope closes, before the log is read as a script.
    RetDoc doc(log);
    FillBody(doc);
    FLNXRET_SetComplementoArrendamientoenfideicomiso10(doc, "1", "2", "3", "", "", "", "");
    FLNXRET_SetComplementoDividendos10(doc, "01", "1", "0", "", "Sociedad Nacional", "", "", "", "0.5");
    FLNXRET_SetComplementoEnajenaciondeAcciones10(doc, "C", "1", "0");
    FLNXRET_SetComplementoFideicomisonoempresarial10(doc, "1", "2", "0.1", "A", "3", "4", "0.2", "B", "5", "C");
    FLNXRET_SetComplementoIntereses10(doc, "SI", "NO", "NO", "1", "2", "3");
    FLNXRET_SetComplementoIntereseshipotecarios10(doc, "SI", "1", "", "", "", "", "7");
    FLNXRET_SetComplementoOperacionesconderivados10(doc, "1", "2");
    FLNXRET_SetComplementoPagosaextranjeros10(doc, "NO", "IT", "1", "D", "", "", "", "", "");
    FLNXRET_SetComplementoPlanesderetiro10(doc, "NO", "", "0", "NO", "", "", "", "NO", "");
    FLNXRET_SetComplementoPlanesderetiro11(doc, "NO", "", "0", "NO", "", "", "", "NO", "", "R", "a", "1", "", "", "",
                                           "", "c", "3", "");
    FLNXRET_SetComplementoPlataformasTecnologicas10(doc, "01", "1", "1", "0", "0", "0", "0", "0", "");
    FLNXRET_SetComplementoPremios10(doc, "18", "1", "1", "0");
    FLNXRET_SetComplementoSectorFinanciero10(doc, "1", "", "D");
    ASSERT_FALSE(doc.Head().State.Aborted) << doc.Head().State.AbortText.Text();
    FLNXRET_SaveCurrentXML(doc, out.c_str());
  }
  const std::string original = ReadBytes(out);
  ASSERT_NE(original.find("<sectorfinanciero:SectorFinanciero"), std::string::npos);
  // The saved file is deleted, so the comparison below can only pass if the replay's own
  // SaveCurrentXML recreates it.
  std::remove(out.c_str());
  const std::string runner = Replay(dir, ReadBytes(log));
  EXPECT_EQ(ReadBytes(out), original) << runner;
  // The runner reports each statement. This checks that the nineteen-argument Planes de retiro 1.1
  // call was accepted.
  EXPECT_NE(runner.find("[Ok]    - Function:FLNXRET_SetComplementoPlanesderetiro11"), std::string::npos) << runner;
}

TEST(RetencionesScriptReplay, TheDetailsTraceNameFailsTheScriptItsExportNameRuns) {
  TempDir dir;
  const std::string log = dir / "pt.log", out = dir / "pt.xml";
  {
    RetDoc doc(log);
    FillBody(doc);
    Retenciones_SetComplementoPlataformasTecnologicas10(doc, "01", "1", "1", "0", "0", "0", "0", "0", "");
    Retenciones_AddComplementoPlataformasTecnologicas10DetallesDelServicio(
        doc, "03", "01", "", "", "2024-05-01", "1", "1", "02", "Tasa", "0.160000", "0.16", "", "", "", "", "");
    FLNXRET_SaveCurrentXML(doc, out.c_str());
  }
  const std::string original = ReadBytes(out);
  const std::string script = ReadBytes(log);
  // The log must contain the long trace name for the rejection below to be about that line.
  ASSERT_NE(script.find(kDetailTrace), std::string::npos);

  std::remove(out.c_str());
  const std::string rejected = Replay(dir, script);
  EXPECT_NE(rejected.find("[Error] - Function:FLNXRET_AddComplementoServiciosPlataformasTecnologicas10Servicios"
                          "DetallesDelServicio [No Encontrada, o numero de parametros incorrectos (16)]"),
            std::string::npos)
      << rejected;
  // The whole script fails validation, so not even its save statement runs.
  EXPECT_FALSE(PathExists(out));

  // The same script, with only the detail's name changed to the export's name, runs to the end and
  // rebuilds the same bytes.
  Replay(dir, Replace(script, kDetailTrace, "|>|FLNXRET_AddComplementoPlataformasTecnologicas10DetallesDelServicio|"));
  EXPECT_EQ(ReadBytes(out), original);
}

}  // namespace
}  // namespace flnx::test
