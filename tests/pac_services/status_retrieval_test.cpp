// The SAT status query, the stamp balance, the retrieval of a stamped CFDI and of the basic
// metadata against the stand-in PAC: every result of each with its log lines and files.
#include <unistd.h>

#include <functional>

#include "pac_test.h"

namespace flnx::test {
namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

class StatusRetrievalTest : public PacTest {
 public:
  // The base SetUp runs first; every test here then works with UsePac(false) in effect.
  void SetUp() override {
    PacTest::SetUp();
    UsePac(false);
  }
  // Clearing first empties both the scripted answers and the recorded requests, so in a loop each
  // case sees only its own answer and requests.
  void Answer(const std::string& operation, const PacAnswer& answer) {
    HttpPac().Clear();
    AnswerPac(HttpPac(), {{operation, answer}});
  }
  // Lines of the operation after its input line.
  std::vector<std::string> Steps(const std::string& log, const std::string& op) {
    // Only the first line is dropped; when the operation left no lines nothing is erased and the
    // result is empty.
    std::vector<std::string> lines = OperationLines(log, op);
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
  }
  // Fixed arguments: emisor, receptor, total "116.00" and UUID "U-1"; an empty log string selects
  // the default log file, as the second test shows.
  std::int32_t Estado(const std::string& log) {
    return FLNX_ConsultaEstadoCFDI("AAA010101AAA", "XAXX010101000", "116.00", "U-1", log.c_str());
  }
  // tipo goes through unchecked so tests can pass out-of-range values such as 0, 4 and -1.
  std::int32_t Saldos(std::int32_t tipo, const std::string& log) {
    return FLNX_ConsultaSaldos("u", "AAA010101AAA", tipo, log.c_str());
  }
  std::int32_t Recupera(const std::string& out, const std::string& log, const std::string& mode = "") {
    return FLNX_RecuperaCFDI("u", "AAA010101AAA", "U-1", 2024, out.c_str(), log.c_str(), mode.c_str());
  }
  // An empty emisor takes the certificate's own RFC; any other value sends an RFC that does not
  // match the certificate.
  std::int32_t Metadata(const std::string& from, const std::string& to, const std::string& out, const std::string& log,
                        const std::string& mode = "", const std::string& emisor = "") {
    const TestCsd& c = Csd();
    const std::string rfc = emisor.empty() ? c.rfc : emisor;
    return FLNX_RecuperaMetadataBasica("u", rfc.c_str(), from.c_str(), to.c_str(), c.cer.c_str(), c.key.c_str(),
                                       c.password.c_str(), out.c_str(), log.c_str(), mode.c_str());
  }
};

TEST_F(StatusRetrievalTest, SatStatusMapsTheExitCode) {
  // Exit codes are matched as exact text: "-1" becomes -2 only with estado exactly "Cancelado"
  // (lowercase gives -1), "-2" gives -2, and "00", " 0", an empty code and the unknown "5" all
  // fall to 1.
  const struct {
    std::string exitcode, estado;
    std::int32_t result;
  } cases[] = {
      {"0", "Cancelado", 0}, {"-1", "Cancelado", -2}, {"-1", "No Encontrado", -1},
      {"-1", "", -1},        {"-1", "cancelado", -1}, {"-2", "Vigente", -2},
      {"00", "", 1},         {" 0", "", 1},           {"", "", 1},
      {"5", "Vigente", 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.exitcode + "/" + k.estado);
    // Each case replaces the previous answer, so the call sees only this case's four attributes.
    Answer("ConsultaEstadoCFDI", {.attributes = Attributes{{"status", "S - Comprobante obtenido"},
                                                           {"code", "200"},
                                                           {"estadocfdi", k.estado},
                                                           {"exitcode", k.exitcode}}});
    const std::string log = Path("estado.log");
    EXPECT_EQ(Estado(log), k.result);
    const std::string op = "|*|FLNX|ConsultaEstadoCFDI|";
    // The four response values are logged raw and in this fixed order, empty ones included,
    // whatever result they map to.
    EXPECT_EQ(Steps(log, "ConsultaEstadoCFDI"),
              (std::vector<std::string>{op + "Response|Status|S - Comprobante obtenido|*|", op + "Response|Code|200|*|",
                                        op + "Response|EstadoCFDI|" + k.estado + "|*|",
                                        op + "Response|ExitCode|" + k.exitcode + "|*|"}));
  }
  // The input line records the four call arguments in call order; it is read from the last case's
  // log.
  EXPECT_EQ(OperationLines(Path("estado.log"), "ConsultaEstadoCFDI").at(0),
            "|*|FLNX|ConsultaEstadoCFDI|AAA010101AAA|XAXX010101000|116.00|U-1|*|");
}

TEST_F(StatusRetrievalTest, SatStatusWithoutAnAnswerIsOneAndAnEmptyLogNameIsTheDefault) {
  const struct {
    std::string name;
    test::Answer answer;
    std::string lastLine;
  } cases[] = {
      {"HTTP 503", {.status = 503, .reason = "Unavailable"}, "Invoke|Failed"},
      {"not XML", {.body = "<html>"}, "Response.Error|Xml.Invalid|<html>"},
      {"no answer element",
       {.body = "<Selvanix exitcode=\"0\"/>"},
       "Response.Error|Xml.Unexpected|<Selvanix exitcode=\"0\"/>"},
  };
  // The working directory is saved and then moved to the temporary directory, because an empty log
  // name writes ConsultaEstadoCFDI.log relative to it.
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  // A file of that name already exists; the header check below shows the call replaces the old
  // text instead of appending to it.
  WriteBytes(Path("ConsultaEstadoCFDI.log"), "an older log\r\n");
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    HttpPac().Clear();
    // Always makes every request get this answer, whichever operation asks.
    HttpPac().Always(k.answer);
    EXPECT_EQ(Estado(""), 1);
    const std::vector<std::string> lines = OperationLines(Path("ConsultaEstadoCFDI.log"), "ConsultaEstadoCFDI");
    ASSERT_FALSE(lines.empty());
    // The last line names the failure: a failed invocation, invalid XML with the raw body, or XML
    // without the expected answer element.
    EXPECT_EQ(lines.back(), "|*|FLNX|ConsultaEstadoCFDI|" + k.lastLine + "|*|");
    EXPECT_EQ(LogLines(Path("ConsultaEstadoCFDI.log")).at(0), "FLNX");
  }
  // Restores the directory saved before the loop so later tests resolve relative paths as before.
  ASSERT_EQ(chdir(previous), 0);
}

TEST_F(StatusRetrievalTest, BalanceReturnsTheChosenCounter) {
  // Counters are read as leading numbers: "12abc" gives 12, " 7" gives 7, and the empty
  // "comprados" is logged as 0.
  Answer("ConsultaSaldos",
         {.attributes =
              Attributes{{"status", "ok"}, {"code", "0"}, {"disp", "12abc"}, {"comprados", ""}, {"usados", " 7"}}});
  const std::string op = "|*|FLNX|ConsultaSaldos|";
  const struct {
    std::int32_t tipo, result;
    std::string request;
  } cases[] = {{1, 12, "DISPONIBLES"}, {2, 7, "USADOS"}, {3, 0, "ASIGNADOS"}};
  // Every tipo logs its input line, the word of the requested counter, then all five response
  // values in the same order.
  for (const auto& k : cases) {
    const std::string log = Path("saldos.log");
    EXPECT_EQ(Saldos(k.tipo, log), k.result);
    EXPECT_EQ(OperationLines(log, "ConsultaSaldos"),
              (std::vector<std::string>{op + "u|AAA010101AAA|" + std::to_string(k.tipo) + "|*|",
                                        op + "Solicitando saldo de timbres " + k.request + "|*|",
                                        op + "Response|Status|ok|*|", op + "Response|Code|0|*|",
                                        op + "Response|Comprados|0|*|", op + "Response|Usados|7|*|",
                                        op + "Response|Disponibles|12|*|"}));
  }
  // The request is the same for the three counters.
  const std::vector<RecordedRequest> requests = HttpPac().Requests();
  // Answer ran once before the loop, so the three calls were all recorded.
  ASSERT_EQ(requests.size(), 3u);
  // Equal bodies show tipo never enters the request; it only chooses which parsed counter is
  // returned.
  EXPECT_EQ(requests[0].body, requests[2].body);

  // Values on both sides of the 1 to 3 range are refused with -1 and the usage line before any
  // request is sent.
  for (const std::int32_t tipo : {0, 4, -1}) {
    HttpPac().Clear();
    const std::string log = Path("tipo.log");
    EXPECT_EQ(Saldos(tipo, log), -1);
    EXPECT_EQ(OperationLines(log, "ConsultaSaldos"),
              (std::vector<std::string>{
                  op + "u|AAA010101AAA|" + std::to_string(tipo) + "|*|",
                  op + "Error|Tipo de dato solicitado debe ser 1 = Disponibles, 2 = Usados, 3 = Asignados|*|"}));
    EXPECT_TRUE(HttpPac().Requests().empty());
  }
}

TEST_F(StatusRetrievalTest, BalanceFailuresAreToldApartFromCounters) {
  // Failures get negative codes: -10 for an HTTP error status, -11 for a dropped connection, -1
  // for a body that is not XML; a parsed answer returns its counter, so code -4 with no counters
  // gives 0 and a lone disp "1" gives 1.
  const struct {
    std::string name;
    std::function<void(StandIn&)> script;
    std::int32_t result;
  } cases[] = {
      {"HTTP 500", [](StandIn& s) { s.Always({.status = 500}); }, -10},
      {"dropped", [](StandIn& s) { s.Always({.drop = true}); }, -11},
      {"not XML", [](StandIn& s) { s.Always({.body = "oops"}); }, -1},
      {"unknown user, no counters",
       [](StandIn& s) {
         AnswerPac(s, {{"ConsultaSaldos", {.attributes = Attributes{{"code", "-4"}}}}});
       },
       0},
      {"one stamp left",
       [](StandIn& s) {
         AnswerPac(s, {{"ConsultaSaldos", {.attributes = Attributes{{"disp", "1"}}}}});
       },
       1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    HttpPac().Clear();
    // Each case scripts HttpPac after the clear, so earlier cases leave no answers behind.
    k.script(HttpPac());
    EXPECT_EQ(Saldos(1, Path("s.log")), k.result);
  }
}

TEST_F(StatusRetrievalTest, RetrievedDocumentIsSavedAsUtf8) {
  // The Emisor name holds non-ASCII bytes and the RFC an escaped ampersand; both must survive the
  // round trip into the saved file.
  const std::string comprobante =
      "<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/4\" Version=\"4.0\" Total=\"1.00\">"
      "<cfdi:Emisor Nombre=\"PE\xC3\x91"
      "A CAF\xC3\x89 \xE2\x82\xAC \xCF\x88\" Rfc=\"A&amp;B010101AB1\"/>"
      "</cfdi:Comprobante>";
  const std::string out = Path("cfdi.xml"), log = Path("recupera.log");
  const std::string op = "|*|FLNX|RecuperaCFDI|";
  const struct {
    std::string name;
    std::optional<std::string> code;
    std::string outside;
    std::string outPath;
    std::int32_t result;
    std::vector<std::string> lines;  // after the two response lines
    bool saved;
  } cases[] = {
      {"found", "0", comprobante, out, 0, {"ExitCode|Encontrado", "Response|CFDI.Encontrado", "CFDI.File.Saved"}, true},
      {"no code", std::nullopt, comprobante, out, 0, {"Response|CFDI.Encontrado", "CFDI.File.Saved"}, true},
      {"no document", "0", "", out, -3, {"ExitCode|Encontrado", "Response|CFDI.NoEncontrado"}, false},
      {"no path", "0", comprobante, "", 0, {"ExitCode|Encontrado", "CFDI.Result.Save.Skipped"}, false},
      {"not found",
       "-2",
       comprobante,
       out,
       -2,
       {"ExitCode|NoEncontrado", "Tip: usuario, rfc, uuid y ejercicio correctos?"},
       false},
      {"other error", "-3", comprobante, out, -3, {"ExitCode|ErrorOtro"}, false},
      {"code 5", "5", comprobante, out, 5, {}, false},
      {"code -10", "-10", comprobante, out, -10, {}, false},
      {"unwritable",
       "0",
       comprobante,
       Path("none/cfdi.xml"),
       -17,
       {"ExitCode|Encontrado", "Response|CFDI.Encontrado",
        "CFDI.Save.Failed|Invalid Path or Permissions issue|" + Path("none/cfdi.xml")},
       false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Removing the file first lets PathExists tell whether this case wrote it.
    std::remove(out.c_str());
    Attributes attributes{{"status", "st"}};
    // The "no code" case sends no code attribute at all, so its ExitCode line below is logged
    // empty.
    if (k.code) attributes.push_back({"code", *k.code});
    Answer("RecuperaCFDI", {.attributes = attributes, .outside = k.outside});
    EXPECT_EQ(Recupera(k.outPath, log), k.result);
    // These three lines start every case; later lines come from the case table.
    std::vector<std::string> expected = {op + "Solicitud.Exitosa|*|",
                                         op + "Response|ExitCode|" + k.code.value_or("") + "|*|",
                                         op + "Response|CommInfo|st|*|"};
    for (const std::string& l : k.lines) expected.push_back(op + l + "|*|");
    EXPECT_EQ(Steps(log, "RecuperaCFDI"), expected);
    // Both the unwritable case, which targets a missing folder, and the no-path case leave the
    // default output path absent.
    ASSERT_EQ(PathExists(out), k.saved);
    if (k.saved) {
      const std::string bytes = ReadBytes(out);
      // The file must begin with the declaration immediately followed by the root element, with no
      // line break between them.
      EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?><cfdi:Comprobante ", 0), 0u) << bytes;
      EXPECT_NE(bytes.find("PE\xC3\x91"
                           "A CAF\xC3\x89 \xE2\x82\xAC \xCF\x88"),
                std::string::npos);
      WriteBytes(Path("sent.xml"), comprobante);
      // Canonical forms are compared so quoting, escaping and the added declaration do not count,
      // only the document's content.
      EXPECT_EQ(test::Run("xmllint --c14n " + ShellQuote(out)).out,
                test::Run("xmllint --c14n " + ShellQuote(Path("sent.xml"))).out);
    }
  }
  // A failed call leaves an earlier file as it was.
  WriteBytes(out, "earlier");
  HttpPac().Clear();
  HttpPac().Always({.status = 500});
  // An HTTP 500 here gives -3, and the earlier file must stay byte for byte as written.
  EXPECT_EQ(Recupera(out, log), -3);
  EXPECT_EQ(ReadBytes(out), "earlier");
  EXPECT_EQ(Steps(log, "RecuperaCFDI").back(), op + "Invoke|Failed|*|");
}

TEST_F(StatusRetrievalTest, MetadataRefusesBadPeriodsBeforeReadingAnything) {
  const std::string op = "|*|FLNX|RecuperaMetadataBasica|";
  // Refused periods: the non-leap 2023-02-29, February 30, a one-digit month, a space instead of
  // T, hour 24 in the end date, and an end before the start.
  const struct {
    std::string from, to, line;
  } refused[] = {
      {"2023-02-29T00:00:00", "2024-01-01T00:00:00", "dtfrom.Parse.Failed"},
      {"2024-02-30T00:00:00", "2024-03-01T00:00:00", "dtfrom.Parse.Failed"},
      {"2024-1-05T00:00:00", "2024-03-01T00:00:00", "dtfrom.Parse.Failed"},
      {"2024-01-05 00:00:00", "2024-03-01T00:00:00", "dtfrom.Parse.Failed"},
      {"2024-01-05T00:00:00", "2024-01-05T24:00:00", "dtto.Parse.Failed"},
      {"2024-01-05T00:00:00", "2024-01-04T23:59:59", "Dates.Wrong.Periodo"},
  };
  // Default answers are scripted, so any request that escaped the checks would be answered and
  // recorded.
  AnswerPac(HttpPac());
  for (const auto& k : refused) {
    SCOPED_TRACE(k.from + " " + k.to);
    const std::string log = Path("m.log");
    EXPECT_EQ(Metadata(k.from, k.to, Path("m.txt"), log), -1);
    EXPECT_EQ(OperationLines(log, "RecuperaMetadataBasica").back(), op + k.line + "|*|");
  }
  // A certificate of another RFC.
  EXPECT_EQ(Metadata("2024-01-01T00:00:00", "2024-01-01T00:00:00", Path("m.txt"), Path("m.log"), "", "AAA010101AAA"),
            -1);
  EXPECT_EQ(OperationLines(Path("m.log"), "RecuperaMetadataBasica").back(),
            op + "Response|CSD/KEY are not pairs or keypass is invalid|*|");
  // All seven refusals sent no request and created no output file.
  EXPECT_TRUE(HttpPac().Requests().empty());
  EXPECT_FALSE(PathExists(Path("m.txt")));
  // Leap day and equal bounds are a period; the stand-in verifies the seal over the two texts.
  EXPECT_EQ(Metadata("2024-02-29T00:00:00", "2024-02-29T00:00:00", "", Path("m.log")), 0);
  // An empty output path still returns 0, and this accepted period is the only request recorded.
  EXPECT_EQ(HttpPac().Requests().size(), 1u);
}

TEST_F(StatusRetrievalTest, MetadataAnswers) {
  // Tilde-separated records on LF lines, one of them with non-ASCII bytes.
  const std::string metadata =
      "Uuid~RfcEmisor~NombreEmisor\nU-1~AAA010101AAA~PE\xC3\x91"
      "A \xCF\x88\nU-2~B~C";
  const std::string out = Path("meta.txt"), log = Path("meta.log");
  const std::string op = "|*|FLNX|RecuperaMetadataBasica|";
  const struct {
    std::string name, code, text, outPath;
    std::int32_t result;
    std::vector<std::string> lines;  // after the response lines
  } cases[] = {
      {"saved", "0", metadata, out, 0, {"ExitCode|Metadata.OK", "Metadata.Saving", "Metadata.Saved"}},
      {"no path", "0", "", "", 0, {"ExitCode|Metadata.OK", "|Metadata.Result.Save.Skipped"}},
      {"empty", "0", "", out, -3, {"ExitCode|Metadata.OK", "Response|Metadata.Empty"}},
      {"server side", "-3", metadata, out, -3, {"ExitCode|ServerSide"}},
      {"00", "00", metadata, out, -99, {"ExitCode|ErrorOtro"}},
      {"unwritable",
       "0",
       metadata,
       Path("none/meta.txt"),
       -17,
       {"ExitCode|Metadata.OK", "Metadata.Saving",
        "Metadata.Failed|Invalid Path or Permissions issue|" + Path("none/meta.txt")}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    std::remove(out.c_str());
    Answer("RecuperaMetadataBasicaLocal",
           {.attributes = Attributes{{"code", k.code}, {"status", "st"}, {"records", "2"}}, .inner = k.text});
    EXPECT_EQ(Metadata("2024-01-01T00:00:00", "2024-01-31T23:59:59", k.outPath, log), k.result);
    // Four lines precede every case's own lines, the Records value coming from the answer's
    // records attribute.
    std::vector<std::string> expected = {op + "Solicitud.Exitosa|*|", op + "Response|ExitCode|" + k.code + "|*|",
                                         op + "Response|CommInfo|st|*|", op + "Response|Records|2|*|"};
    for (const std::string& l : k.lines) expected.push_back(op + l + "|*|");
    EXPECT_EQ(Steps(log, "RecuperaMetadataBasica"), expected);
    // Only the saved case writes to the default path; the unwritable one targets another path and
    // fails.
    EXPECT_EQ(PathExists(out), k.name == "saved");
  }
  // UTF-8 with CR LF line ends.
  Answer("RecuperaMetadataBasicaLocal", {.attributes = Attributes{{"code", "0"}}, .inner = metadata});
  ASSERT_EQ(Metadata("2024-01-01T00:00:00", "2024-01-31T23:59:59", out, log), 0);
  // The file holds the text unchanged apart from each LF becoming CR LF.
  EXPECT_EQ(ReadBytes(out), Replace(metadata, "\n", "\r\n"));

  const struct {
    std::string name;
    test::Answer answer;
    std::int32_t result;
    std::string last;
  } failures[] = {
      {"HTTP 500", {.status = 500}, -2, "Invoke|Failed"},
      {"not XML", {.body = "<a>"}, -99, "Response.Error|Xml.Invalid|<a>"},
  };
  for (const auto& k : failures) {
    SCOPED_TRACE(k.name);
    HttpPac().Clear();
    HttpPac().Always(k.answer);
    EXPECT_EQ(Metadata("2024-01-01T00:00:00", "2024-01-31T23:59:59", out, log), k.result);
    const std::vector<std::string> lines = OperationLines(log, "RecuperaMetadataBasica");
    EXPECT_EQ(lines.back(), op + k.last + "|*|");
    if (k.result == -99) {
      // For invalid XML a generic error line comes just before the line with the raw body.
      EXPECT_EQ(lines[lines.size() - 2], op + "Response.Error|FLNX_ERROR|*|");
    }
  }
}

TEST_F(StatusRetrievalTest, MetadataDebugLinesOnlyForTheExactModeWord) {
  AnswerPac(HttpPac());
  // Only the exact lowercase word adds the "|@|" debug lines; "Debug" behaves like no mode.
  for (const std::string mode : {"debug", "Debug"}) {
    const std::string log = Path("mode.log");
    EXPECT_EQ(Metadata("2024-01-01T00:00:00", "2024-01-31T23:59:59", "", log, mode), 0);
    const std::string text = ReadBytes(log);
    EXPECT_EQ(text.find("|@|") != std::string::npos, mode == "debug");
    // Neither mode, debug output included, writes this text to the log.
    EXPECT_EQ(text.find("s3cr3t"), std::string::npos);
  }
}

}  // namespace
}  // namespace flnx::test
