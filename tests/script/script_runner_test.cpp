/*
 * Exercises the script runner from name lookup to execution. A script holds "|>|NAME|v1|...|vN|<|"
 * statements, and each name and value count is resolved against the exported name tables, with one
 * "[Ok]", "[Error]" or "[Skip]" line per statement in the runner's log. CheckScriptFile only
 * resolves and returns 1 or 0. ProcessScriptFile runs the statements against a current document,
 * and LoadScriptFile runs them and hands that document back. The InTempDir fixture moves each test
 * into a fresh folder because the runner writes its log there under a fixed name, which the
 * helpers read back.
 */
#include "script/script_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "document/timbrado_base.h"
#include "exports/script_names.h"
#include "foundation/logger.h"
#include "script/script_lookup.h"
#include "support/test_support.h"

namespace flnx::script {
namespace {

using test::PathExists;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Runs each test in a fresh current directory, where the runner writes "FLNX_script.log".
class InTempDir : public ::testing::Test {
 protected:
  // Records the current folder before entering the temporary one so TearDown can return; a failed
  // assertion here aborts setup and the test body does not run.
  void SetUp() override {
    // getcwd returns null when the path does not fit in 4096 bytes, and the assertion turns that
    // into a setup failure.
    char buf[4096];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    old_ = buf;
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  }
  // The current directory is shared by the whole process, so without this the next test would
  // start inside this test's folder.
  void TearDown() override { ASSERT_EQ(chdir(old_.c_str()), 0); }
  // Writes the text into the temporary folder and returns the full path; with the default name,
  // repeated calls in one test overwrite the same file.
  std::string Script(std::string_view text, std::string_view name = "s.txt") {
    const std::string path = dir_ / name;
    WriteBytes(path, text);
    return path;
  }
  // Tests that run several scripts compare only the latest run's lines, so each run must replace
  // this log rather than append to it.
  std::string RunnerLog() { return ReadBytes(dir_ / "FLNX_script.log"); }
  // The lookup lines of the runner's log, in order.
  std::vector<std::string> Lookups() {
    std::vector<std::string> out;
    const std::string log = RunnerLog();
    std::size_t pos = 0;
    // Each hit is widened back to the start of its line and forward to its CRLF. On the first line
    // rfind gives npos, and npos + 1 wraps to 0. For "...\r\n[Ok]    - Function:FLNX_Free\r\n",
    // start lands just after '\n' and the entry is "[Ok]    - Function:FLNX_Free".
    while ((pos = log.find("- Function:", pos)) != std::string::npos) {
      const std::size_t start = log.rfind('\n', pos) + 1;
      const std::size_t end = log.find("\r\n", pos);
      out.push_back(log.substr(start, end - start));
      // Resuming from the CRLF skips the rest of this line; if no CRLF followed, end is npos,
      // substr took the rest, and the next find from npos ends the loop.
      pos = end;
    }
    return out;
  }
  TempDir dir_;
  std::string old_;
};

// An n of zero or less gives an empty string.
std::string Repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Every row of both tables must resolve to itself with its own count and log an "[Ok]" line first.
// With one value more or fewer, the lookup must either miss and log "[Error]" under that name, or
// hit another row with the same name.
TEST(ScriptNameTable, EveryNameResolvesOnlyWithItsCount) {
  for (auto half : {exports::ScriptNamesShort(), exports::ScriptNamesLong()}) {
    for (const auto& row : half) {
      Logger log;
      EXPECT_EQ(ResolveScriptFunction(row.name, row.valueCount, log), &row) << row.name;
      const std::string name = row.name;
      // For names starting "Folionix_" or "Retenciones_", the "[Ok]" line must not show
      // "Function:Folionix_", so the log shows another form of the name, as LookupLines shows with
      // Folionix_New logged as FLNX_New.
      const bool isLong = name.rfind("Folionix_", 0) == 0 || name.rfind("Retenciones_", 0) == 0;
      if (isLong) EXPECT_EQ(log.GetLogText().find("Function:Folionix_"), std::string::npos) << log.GetLogText();
      EXPECT_EQ(log.GetLogText().rfind("[Ok]    - Function:", 0), 0u);
      for (std::uint32_t other : {row.valueCount + 1, row.valueCount - 1}) {
        // For a count of zero, valueCount - 1 wraps to the largest uint32 and this bound skips it,
        // while the other count, 1, is still checked.
        if (row.valueCount == 0 && other > 38) continue;
        Logger miss;
        const auto* found = ResolveScriptFunction(row.name, other, miss);
        if (found) EXPECT_STREQ(found->name, row.name) << "another row of that name and count";
        else EXPECT_NE(miss.GetLogText().find("[Error] - Function:" + name), std::string::npos);
      }
    }
  }
}

// Matching is exact and case sensitive: a hit logs the short name, and each miss logs the name as
// given, trailing space included, with the requested count in parentheses.
TEST(ScriptNameTable, LookupLines) {
  Logger log;
  EXPECT_NE(ResolveScriptFunction("Folionix_New", 1, log), nullptr);
  EXPECT_EQ(ResolveScriptFunction("FLNX_New", 2, log), nullptr);
  EXPECT_EQ(ResolveScriptFunction("flnx_new", 1, log), nullptr);
  EXPECT_EQ(ResolveScriptFunction("FLNX_New ", 1, log), nullptr);
  EXPECT_EQ(ResolveScriptFunction("Folionix_Nope", 0, log), nullptr);
  EXPECT_EQ(log.GetLogText(),
            "[Ok]    - Function:FLNX_New\n"
            "[Error] - Function:FLNX_New [No Encontrada, o numero de parametros incorrectos (2)]\n"
            "[Error] - Function:flnx_new [No Encontrada, o numero de parametros incorrectos (1)]\n"
            "[Error] - Function:FLNX_New  [No Encontrada, o numero de parametros incorrectos (1)]\n"
            "[Error] - Function:Folionix_Nope [No Encontrada, o numero de parametros incorrectos (0)]\n");
}

// From the cases: text outside statements is ignored, and "|<|>|" closes one statement and opens
// the next through the shared '|'. An empty value "||" counts as one value, a statement cut off at
// end of text is still resolved, and line breaks inside a value do not split it. A bare trailing
// "|>|" is resolved as an empty name with no values. Any miss makes the result 0 while the
// statements before it are still logged.
TEST_F(InTempDir, StatementSplitting) {
  // FLNX_New with 39 values, a count no row of that name accepts, so the miss line reports (39).
  const std::string v39 = "|>|FLNX_New" + Repeat("|x", 39) + "|<|";
  struct Case {
    std::string text;
    int result;
    std::vector<std::string> lookups;
  };
  const Case cases[] = {
      {"", 1, {}},
      {"no statements here\n|*|Instance|Base|*|\n", 1, {}},
      {"|>|FLNX_Free|<|", 1, {"[Ok]    - Function:FLNX_Free"}},
      {"|>|FLNX_New||<|", 1, {"[Ok]    - Function:FLNX_New"}},
      {"|>|FLNX_Free|<|>|Folionix_Free|<|", 1, {"[Ok]    - Function:FLNX_Free", "[Ok]    - Function:FLNX_Free"}},
      {"junk |>|FLNX_New|4.0", 1, {"[Ok]    - Function:FLNX_New"}},
      {"|>|FLNX_NewWithLog|4.0|a\nb.log\n|<|\r\n", 1, {"[Ok]    - Function:FLNX_NewWithLog"}},
      {"|>|FLNX_Free|<|\n|>|", 0,
       {"[Ok]    - Function:FLNX_Free", "[Error] - Function: [No Encontrada, o numero de parametros incorrectos (0)]"}},
      {v39, 0, {"[Error] - Function:FLNX_New [No Encontrada, o numero de parametros incorrectos (39)]"}},
      {"|>|FLNX_New|4.0|<|\n|>|FLNX_Nada|1|<|", 0,
       {"[Ok]    - Function:FLNX_New", "[Error] - Function:FLNX_Nada [No Encontrada, o numero de parametros incorrectos (1)]"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckScriptFile(Script(c.text)), c.result) << c.text;
    EXPECT_EQ(Lookups(), c.lookups) << c.text;
  }
}

// The log starts with a banner naming the input path and stage, then the file size and the
// allocated and cleaned text sizes (15 bytes each for this 15-character script), blank lines, and
// one CRLF-ended line per lookup.
TEST_F(InTempDir, BannerAndReadFailure) {
  const std::string path = Script("|>|FLNX_Free|<|");
  EXPECT_EQ(CheckScriptFile(path), 1);
  EXPECT_EQ(RunnerLog(),
            "FLNX_Scripting flnx250215v2.0.0.2 (409600B)\r\nInputFile: " + path +
                "\r\nStage: Script Validation\r\nPlataforma: x64\r\n\r\n"
                "|*|ReadFileContents|Found|File.Size|15 bytes|*|\r\n"
                "|*|ReadFileContents|Found|Text.Allocated|15 bytes|*|\r\n"
                "Text.Cleaned.Allocated: 15 bytes\r\n\r\n\r\n"
                "[Ok]    - Function:FLNX_Free\r\n");
  // A path that cannot be opened gives 0 and logs the open failure followed by ReadFile.Failed.
  EXPECT_EQ(CheckScriptFile(dir_ / "missing.txt"), 0);
  EXPECT_NE(RunnerLog().find("|*|ReadFileContents|Unable to Open File|*|\r\nReadFile.Failed"), std::string::npos);
  EXPECT_EQ(CheckScriptFile(""), 0);
}

// Only 10001 lookup lines are logged for 10005 statements, and the result stays 1 because none of
// them missed.
TEST_F(InTempDir, StatementLimitAndErrorInPath) {
  EXPECT_EQ(CheckScriptFile(Script(Repeat("|>|FLNX_Free|<|\n", 10005))), 1);
  EXPECT_EQ(Lookups().size(), 10001u);
  // Validation counts misses; a path that happens to hold "[Error]" is no miss.
  EXPECT_EQ(CheckScriptFile(Script("|>|FLNX_Free|<|", "a[Error]b.txt")), 1);
}

// Validation only resolves names: a FLNX_NewWithLog statement leaves its named log untouched and
// creates no "_script.log" beside it.
TEST_F(InTempDir, ValidationTouchesNoDocumentFile) {
  WriteBytes(dir_ / "doc.log", "earlier log");
  const std::string path = Script("|>|FLNX_NewWithLog|4.0|doc.log|<|\n|>|FLNX_Free|<|\n");
  EXPECT_EQ(CheckScriptFile(path), 1);
  EXPECT_EQ(ReadBytes(dir_ / "doc.log"), "earlier log");
  EXPECT_FALSE(PathExists(dir_ / "doc.log_script.log"));
}

// Running the script creates the document log named by FLNX_NewWithLog, which quotes the statement
// with the name in its folded form while the file on disk carries the UTF-8 name. FLNX_Free adds
// the results section, and the runner's own log is moved to the document log's name plus
// "_script.log" instead of the fixed name.
TEST_F(InTempDir, ExecutionCreatesReleasesAndMovesTheLog) {
  // The folded UTF-8 "ñ" in the log name reaches the file system as UTF-8 again.
  const std::string path = Script("\xEF\xBB\xBF|>|FLNX_NewWithLog|4.0|do\xC3\xB1" "a.log|<|\n|>|FLNX_Free|<|\n");
  ProcessScriptFile(path);
  const std::string docLog = ReadBytes(dir_ / "do\xC3\xB1" "a.log");
  EXPECT_NE(docLog.find("|>|FLNX_NewWithLog|4.0|do\xF1" "a.log|<|\r\n"), std::string::npos) << docLog;
  EXPECT_NE(docLog.find("RESULTADOS"), std::string::npos) << "released through FLNX_Free";
  const std::string runnerLog = ReadBytes(dir_ / "do\xC3\xB1" "a.log_script.log");
  EXPECT_NE(runnerLog.find("Stage: Script Execution"), std::string::npos);
  EXPECT_FALSE(PathExists(dir_ / "FLNX_script.log"));
}

// The search restarts one byte after each hit, so overlapping matches count; an empty part matches
// at every position and gives text.size() + 1.
std::size_t Count(const std::string& text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

// A document statement before FLNX_New and another after FLNX_Free find no document, so both are
// skipped rather than run, no out.xml appears, and the second skip line shows the run went on past
// the first.
TEST_F(InTempDir, DocumentStatementsNeedADocument) {
  const std::string path = Script("|>|FLNX_SaveCurrentXML|out.xml|<|\n|>|FLNX_New|4.0|<|\n|>|FLNX_Free|<|\n"
                                  "|>|FLNX_SaveCurrentXML|out.xml|<|\n");
  ProcessScriptFile(path);
  EXPECT_EQ(Count(RunnerLog(), "[Skip]  - Function:FLNX_SaveCurrentXML [No document]"), 2u);
  EXPECT_FALSE(PathExists(dir_ / "out.xml"));
}

// "|>|NAME|v1|...|vN|<|" and a line break.
std::string Statement(std::string_view name, std::initializer_list<std::string_view> values) {
  // Statement("FLNX_Free", {}) gives "|>|FLNX_Free|<|\n", and an empty value adds "||", e.g. {"a",
  // ""} gives "|>|NAME|a||<|\n".
  std::string out = "|>|" + std::string(name);
  for (std::string_view v : values) out += "|" + std::string(v);
  return out + "|<|\n";
}

// A statement written for the other kind of document is skipped with a "[Skip]" line: the
// document comes out as if the statement were not there, not refused, not aborted; the
// statements both kinds share still run on either.
TEST_F(InTempDir, StatementsOfTheOtherKindAreSkipped) {
  // Each head starts a document of one kind and fills it enough to save. The matching tail is
  // placed after the foreign statement, so its output in the XML proves the statements after a
  // skip still run.
  const std::string cfdiHead =
      Statement("FLNX_NewWithLog", {"4.0", "doc.log"}) +
      Statement("FLNX_SetComprobanteInfo_cfdi40", {"A", "1", "2024-05-02T10:11:12", "01", "", "100.00", "", "MXN", "",
                                                   "116.00", "I", "PUE", "52000", "", "01"}) +
      Statement("FLNX_AddConcepto_cfdi40", {"01010101", "", "1", "H87", "", "Pieza", "100.00", "100.00", "", "02"});
  const std::string cfdiTail = Statement("FLNX_AddConceptoTraslado", {"100.00", "002", "Tasa", "0.160000", "16.00"});
  const std::string retHead = Statement("FLNXRET_NewWithLog", {"2.0", "doc.log"}) +
                              Statement("FLNXRET_SetRetencionesInfo", {"7", "2024-05-02T10:11:12", "52000", "14", ""});
  const std::string retTail = Statement("FLNXRET_SetRetencionesEmisor", {"EKU9003173C9", "ESCUELA KEMPER URGATE", "601"});
  // These statements are valid on both kinds; the cadena save leaves a ".error" file, used only as
  // proof that the statement ran.
  const std::string shared = Statement("FLNX_AddNameSpace", {"xmlns:x", "urn:x", "urn:x.xsd"}) +
                             Statement("FLNX_SetAddendaText", {"nota"}) +
                             Statement("FLNX_SaveCurrentXML", {"out.xml"}) +
                             Statement("FLNX_SaveCadena", {"cadena.xml", "", ""});
  struct Case {
    std::string statement;
    std::string shownName;
    bool intoCfdi;  // the statement is withholding-only and goes into a CFDI script
  };
  // intoCfdi false puts a CFDI-only statement into a withholding script, true the reverse; the
  // Folionix_ and Retenciones_ rows check that long names are sorted by kind too.
  const Case cases[] = {
      {Statement("FLNX_SetEmisorInfo_cfdi40", {"EKU9003173C9", "ESCUELA KEMPER URGATE", "601", ""}),
       "FLNX_SetEmisorInfo_cfdi40", false},
      {Statement("FLNX_SetDivisas10", {"venta"}), "FLNX_SetDivisas10", false},
      {Statement("FLNX_SetPagos20", {"", "", "", "", "", "", "", "", "", "", "100.00"}), "FLNX_SetPagos20", false},
      {Statement("Folionix_AddConceptoTraslado", {"100.00", "002", "Tasa", "0.160000", "16.00"}),
       "Folionix_AddConceptoTraslado", false},
      {Statement("FLNXRET_SetRetencionesEmisor", {"EKU9003173C9", "ESCUELA KEMPER URGATE", "601"}),
       "FLNXRET_SetRetencionesEmisor", true},
      {Statement("FLNXRET_AddRetencionesTotalesImpRetenidos", {"100.00", "001", "10.00", "01"}),
       "FLNXRET_AddRetencionesTotalesImpRetenidos", true},
      {Statement("Retenciones_SetComplementoDividendos10", {"01", "1", "1", "1", "Sociedad Nacional", "", "", "", ""}),
       "Retenciones_SetComplementoDividendos10", true},
  };
  // Each script runs in its own folder, so no file of one run is read as another's.
  int run = 0;
  // Each run changes into its own numbered folder so the relative log, out.xml and cadena names
  // land there, then returns to dir_ so the next folder is made beside it.
  const auto runIn = [&](const std::string& text) {
    const std::string folder = dir_ / ("run" + std::to_string(run++));
    EXPECT_EQ(mkdir(folder.c_str(), 0700), 0);
    EXPECT_EQ(chdir(folder.c_str()), 0);
    WriteBytes("s.txt", text);
    ProcessScriptFile("s.txt");
    EXPECT_EQ(chdir(dir_.path().c_str()), 0);
    return folder;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shownName);
    const std::string& head = c.intoCfdi ? cfdiHead : retHead;
    const std::string& tail = c.intoCfdi ? cfdiTail : retTail;
    const std::string plain = runIn(head + tail + shared);
    // plain is the same script without the foreign statement; equal out.xml bytes show the skip
    // left no trace in the document.
    const std::string mixed = runIn(head + c.statement + tail + shared);

    const std::string xml = ReadBytes(mixed + "/out.xml");
    EXPECT_EQ(xml, ReadBytes(plain + "/out.xml"));
    EXPECT_NE(xml.find(c.intoCfdi ? "<cfdi:Traslado " : "<retenciones:Emisor RfcE=\"EKU9003173C9\""),
              std::string::npos) << "the statement after the skipped one still ran: " << xml;
    EXPECT_NE(xml.find("xmlns:x=\"urn:x\""), std::string::npos) << xml;
    EXPECT_NE(xml.find(">nota</"), std::string::npos) << xml;
    EXPECT_TRUE(PathExists(mixed + "/cadena.xml.error")) << "FLNX_SaveCadena ran on the document";

    const std::string runnerLog = ReadBytes(mixed + "/doc.log_script.log");
    // Exactly one skip is logged, under the name as written, with "[Other document kind]".
    EXPECT_EQ(Count(runnerLog, "[Skip]"), 1u) << runnerLog;
    EXPECT_NE(runnerLog.find("[Skip]  - Function:" + c.shownName + " [Other document kind]\r\n"), std::string::npos)
        << runnerLog;
    const std::string docLog = ReadBytes(mixed + "/doc.log");
    EXPECT_EQ(docLog.find("Error.Abort"), std::string::npos) << docLog;
    // The substring from the first underscore, e.g. "_SetDivisas10" from "FLNX_SetDivisas10", must
    // be absent from the document log, so the entry point was not reached under any prefix.
    EXPECT_EQ(docLog.find(c.shownName.substr(c.shownName.find('_'))), std::string::npos)
        << "the entry point was never called: " << docLog;
  }
}

// The document left open by the script is handed back, and the caller releases it with the short
// table's Release row for kind 1.
TEST_F(InTempDir, LoadHandsBackTheCurrentDocument) {
  timbrado::TimbradoBase* doc = LoadScriptFile(Script("|>|FLNX_NewWithLog|4.0|k.log|<|\n"));
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->DocumentKind, 1);
  for (const auto& row : exports::ScriptNamesShort())
    if (row.role == exports::ScriptRole::Release && row.documentKind == 1) row.call(doc, nullptr);
  // A script that ends in FLNX_Free leaves no document, so the result is nullptr.
  EXPECT_EQ(LoadScriptFile(Script("|>|FLNX_New|4.0|<|\n|>|FLNX_Free|<|\n")), nullptr);
  // The previous load may have created NEWNAME.log; removing it lets the check below see only what
  // the failing script does.
  std::remove((dir_ / "NEWNAME.log").c_str());
  EXPECT_EQ(LoadScriptFile(Script("|>|FLNX_New|4.0|<|\n|>|FLNX_Nope|<|\n")), nullptr);
  EXPECT_FALSE(PathExists(dir_ / "NEWNAME.log")) << "a script that failed validation creates nothing";
}

// The program ignores a call with no argument or with two (the path twice, unquoted) and still
// exits 0 without creating either log; with exactly one quoted path it runs the script and leaves
// the document log and its "_script.log".
TEST_F(InTempDir, ProgramRunsOnlyWithOneArgument) {
  const std::string flnx = test::BinaryDir() + "/flnx";
  const std::string path = Script("|>|FLNX_NewWithLog|4.0|p.log|<|\n|>|FLNX_Free|<|\n");
  for (const std::string args : {std::string(), path + " " + path}) {
    EXPECT_EQ(test::Run(flnx + " " + args).exitCode, 0);
    EXPECT_FALSE(PathExists(dir_ / "p.log"));
    EXPECT_FALSE(PathExists(dir_ / "FLNX_script.log"));
  }
  EXPECT_EQ(test::Run(flnx + " " + test::ShellQuote(path)).exitCode, 0);
  EXPECT_TRUE(PathExists(dir_ / "p.log"));
  EXPECT_TRUE(PathExists(dir_ / "p.log_script.log"));
}

}  // namespace
}  // namespace flnx::script
