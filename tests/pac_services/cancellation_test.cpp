// The cancellation services against the stand-in PAC: how each reads the PAC's code, the lists it
// joins, its log lines and result file byte for byte, the acknowledgement file, and every failure
// path (refused CSD, HTTP error, dropped connection, answers that are not XML or lack the answer
// element), with no secret in any log.
#include <functional>

#include "pac_test.h"

namespace flnx::test {
namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// An answer whose code attribute comes first, followed by status (default "ok") and pac "PAC1".
PacAnswer WithCode(const std::string& code, const std::string& status = "ok") {
  return {.attributes = Attributes{{"code", code}, {"status", status}, {"pac", "PAC1"}}};
}

// The helpers that send the CSD key pass true to UsePac; the status, pending and acknowledgement
// queries, which send no key, pass false.
class CancellationTest : public PacTest {
 public:
  std::int32_t Acepta(const std::string& results, const std::string& log, const std::string& mode = "") {
    const TestCsd& c = Csd();
    UsePac(true);
    return FLNX_AceptaCancelacion("u", c.rfc.c_str(), "U-1", c.cer.c_str(), c.key.c_str(), c.password.c_str(),
                                  results.c_str(), log.c_str(), mode.c_str());
  }
  std::int32_t Cancela(const std::string& results, const std::string& log, const std::string& mode = "") {
    const TestCsd& c = Csd();
    UsePac(true);
    // Unlike Acepta, the mode comes before the result and log paths. The other arguments are the
    // motive "02", the UUID and an empty substitution folio.
    return FLNX_CancelaCFDI2022("u", c.rfc.c_str(), "02", "U-1", "", c.cer.c_str(), c.key.c_str(), c.password.c_str(),
                                mode.c_str(), results.c_str(), log.c_str());
  }
  std::int32_t Pendientes(const std::string& results, const std::string& log) {
    UsePac(false);
    return FLNX_ConsultaCancelacionesPendientes("u", "XAXX010101000", results.c_str(), log.c_str(), "");
  }
  std::int32_t Relacionados(const std::string& results, const std::string& log) {
    const TestCsd& c = Csd();
    UsePac(true);
    return FLNX_GetRelacionados("u", c.rfc.c_str(), "U-1", c.cer.c_str(), c.key.c_str(), c.password.c_str(),
                                results.c_str(), log.c_str(), "");
  }
  std::int32_t Status(const std::string& results, const std::string& log) {
    UsePac(false);
    return FLNX_GetStatusCFDI("u", "AAA010101AAA", "XAXX010101000", "116.00", "U-1", results.c_str(), log.c_str(), "");
  }
  std::int32_t Acuse(const std::string& results, const std::string& log, const std::string& xmlOut,
                     const std::string& pdf = "") {
    UsePac(false);
    return FLNX_RecuperaAcuseCancelacion("u", "AAA010101AAA", "U-1", results.c_str(), xmlOut.c_str(), log.c_str(),
                                         pdf.c_str());
  }
  // Clears both servers and gives each the same answer, so the check holds whichever one UsePac
  // sends the call to.
  void Answer(const std::string& operation, const PacAnswer& answer) {
    HttpsPac().Clear();
    HttpPac().Clear();
    AnswerPac(HttpsPac(), {{operation, answer}});
    AnswerPac(HttpPac(), {{operation, answer}});
  }
};

TEST_F(CancellationTest, AcceptanceReadsTheCodeAsAtoiAndClassifiesIt) {
  const struct {
    std::optional<std::string> code;
    std::int32_t result;
    std::string line;
  } cases[] = {
      {"0", 0, "ExitCode.Exitosa"},         {"-1", -1, "ExitCode.ErrorFound"},     {"301", 301, "ExitCode.Other|301"},
      {"-5abc", -5, "ExitCode.ErrorFound"}, {" 7", 7, "ExitCode.Other|7"},         {"", 0, "ExitCode.Exitosa"},
      {"00", 0, "ExitCode.Exitosa"},        {std::nullopt, 0, "ExitCode.Exitosa"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.code.value_or("(absent)"));
    Attributes attributes{{"status", "st"}, {"pac", "P"}};
    // Inserted at the front so the attribute order matches WithCode's.
    if (k.code) attributes.insert(attributes.begin(), {"code", *k.code});
    Answer("AceptaCancelacion", {.attributes = attributes});
    const std::string log = Path("a.log"), results = Path("a.txt");
    EXPECT_EQ(Acepta(results, log), k.result);
    const std::vector<std::string> lines = OperationLines(log, "AceptaCancelacion");
    EXPECT_TRUE(Contains(lines, "|*|FLNX|AceptaCancelacion|Response|" + k.line + "|*|"));
    EXPECT_TRUE(Contains(lines, "|*|FLNX|AceptaCancelacion|Response|ExitCode|" + k.code.value_or("") + "|*|"));
    // The ".txt" result file writes the code's text as received, so an absent code leaves
    // "EXITCODE: " with nothing after it.
    EXPECT_EQ(Lines(ReadBytes(results)).at(0), "EXITCODE: " + k.code.value_or(""));
  }
}

TEST_F(CancellationTest, ResultFilesByteForByteInBothForms) {
  // A status with a line break and a non-Latin-1 letter: one line in the file, "?" for the letter.
  const std::string status = "Cancelaci\xC3\xB3n\nexitosa \xCF\x88\xE2\x80\x83";
  // MODO, PAC and FECHAHORA close every operation's pairs with the same values, just before
  // FUNCTIONCALL.
  const std::string tail = "MODO = PROD\r\nPAC = PAC1\r\nFECHAHORA = 2025-02-17T03:05:03\r\n";
  const struct {
    std::string operation;
    std::function<std::int32_t(CancellationTest&, const std::string&, const std::string&)> call;
    std::string pairs;  // INI form, after the header and EXITCODE/COMMINFO
  } cases[] = {
      {"AceptaCancelacion", [](CancellationTest& t, auto& r, auto& l) { return t.Acepta(r, l); },
       "UUID = U-1\r\nRFCRECEPTOR = XYZ010101AB1\r\n" + tail + "FUNCTIONCALL = FLNX_AceptaCancelacion\r\n"},
      {"CancelaCFDI2022", [](CancellationTest& t, auto& r, auto& l) { return t.Cancela(r, l); },
       "UUID = U-1\r\nRFCEMISOR = XYZ010101AB1\r\nMOTIVO = 02\r\nFOLIOSUSTITUCION = \r\n" + tail +
           "FUNCTIONCALL = FLNX_CancelaCFDI2022\r\n"},
      {"ConsultaCancelacionesPendientes", [](CancellationTest& t, auto& r, auto& l) { return t.Pendientes(r, l); },
       "RFCEMISOR = XAXX010101000\r\nPENDIENTES = \r\n" + tail +
           "FUNCTIONCALL = FLNX_ConsultaCancelacionesPendientes\r\n"},
      {"GetRelacionados", [](CancellationTest& t, auto& r, auto& l) { return t.Relacionados(r, l); },
       "UUID = U-1\r\nRFCEMISOR = XYZ010101AB1\r\nPADRES = \r\nHIJOS = \r\n" + tail +
           "FUNCTIONCALL = FLNX_GetRelacionados\r\n"},
      {"GetStatusCFDI", [](CancellationTest& t, auto& r, auto& l) { return t.Status(r, l); },
       "UUID = U-1\r\nRFCEMISOR = AAA010101AAA\r\nRFCRECEPTOR = XAXX010101000\r\nTOTAL = 116.00\r\nESTADO = \r\n"
       "ESCANCELABLE = \r\nESTATUSCANCELACION = \r\n" +
           tail + "FUNCTIONCALL = FLNX_GetStatusCFDI\r\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.operation);
    Answer(k.operation, WithCode("0", status));
    const std::string ini = "[FLNX]\r\nEXITCODE = 0\r\nCOMMINFO = Cancelaci\xF3n exitosa ??\r\n" + k.pairs;
    // ".INI" in upper case gives the INI form, while "r.ini.txt" gives the simple form, so only
    // the last extension counts.
    EXPECT_EQ(k.call(*this, Path("r.INI"), Path("r.log")), 0);
    EXPECT_EQ(ReadBytes(Path("r.INI")), ini);
    // The simple form: the same pairs as "KEY: value", no header.
    std::string simple;
    // substr(8) drops "[FLNX]\r\n", which is 6 + 2 bytes. Each remaining line then swaps " = " for
    // ": " and gets its CRLF back.
    for (const std::string& line : Lines(ini.substr(8))) simple += Replace(line, " = ", ": ") + "\r\n";
    EXPECT_EQ(k.call(*this, Path("r.ini.txt"), Path("r.log")), 0);
    EXPECT_EQ(ReadBytes(Path("r.ini.txt")), simple);
    // Every pair is also a log line.
    EXPECT_TRUE(Contains(OperationLines(Path("r.log"), k.operation), "|*|FLNX|" + k.operation + "|MODO|PROD|*|"));
  }
}

TEST_F(CancellationTest, OneCallLogsTheFrameStepsInOrder) {
  Answer("CancelaCFDI2022", WithCode("0"));
  const std::string log = Path("cancel.log"), results = Path("cancel.ini");
  ASSERT_EQ(Cancela(results, log), 0);
  const TestCsd& c = Csd();
  const std::string op = "|*|FLNX|CancelaCFDI2022|";
  // Every line of the operation in order: the arguments with the password masked, the result
  // file's form, the response fields, each result pair, and finally the save.
  const std::vector<std::string> expected = {
      op + "u|XYZ010101AB1|02|U-1||" + c.cer + "|" + c.key + "|*****||" + results + "|*|",
      op + "ResultFile|INI|*|",
      op + "Response|ExitCode|0|*|",
      op + "Response|CommInfo|ok|*|",
      op + "Response|PAC|PAC1|*|",
      op + "EXITCODE|0|*|",
      op + "COMMINFO|ok|*|",
      op + "UUID|U-1|*|",
      op + "RFCEMISOR|XYZ010101AB1|*|",
      op + "MOTIVO|02|*|",
      op + "FOLIOSUSTITUCION||*|",
      op + "MODO|PROD|*|",
      op + "PAC|PAC1|*|",
      op + "FECHAHORA|2025-02-17T03:05:03|*|",
      op + "FUNCTIONCALL|FLNX_CancelaCFDI2022|*|",
      op + "Response|File.Result.Saved|*|",
  };
  EXPECT_EQ(OperationLines(log, "CancelaCFDI2022"), expected);
  const std::vector<std::string> lines = LogLines(log);
  EXPECT_EQ(lines[4], "|*|FLNX|Protocol|HTTPS|*|");  // forced: the key travels in the request
  // The PROD banner must appear before the first response line, so it is written before the PAC's
  // answer is logged.
  const auto banner = std::find(lines.begin(), lines.end(),
                                "##### PROD ##### PROD ##### PROD ##### PROD ##### PROD "
                                "##### PROD ##### PROD ##### PROD ##### PROD ##### PROD #####");
  ASSERT_NE(banner, lines.end());
  EXPECT_LT(banner, std::find(lines.begin(), lines.end(), op + "Response|ExitCode|0|*|"));
  // Memory|Free is the very last line of the log.
  EXPECT_EQ(lines.back(), "|*|Memory|Free|*|");
}

// Only unprefixed lower-case <uuid> elements count, inside the answer element and after it, in
// document order. Each one's text includes that of its children, so "C <b>3</b>" gives "C 3". The
// count line counts the UUIDs found (4), while the ExitCode message repeats the PAC's code (3).
// Code 2 with none found still says 2.
TEST_F(CancellationTest, PendingUuidsAreJoinedInDocumentOrder) {
  const struct {
    std::string code, inner, outside;
    std::int32_t result;
    std::string pending, countLine, codeLine;
  } cases[] = {
      {"3",
       "<uuid>A-1</uuid><x><uuid>B-2</uuid></x><uuid>C <b>3</b></uuid><p:uuid "
       "xmlns:p=\"urn:p\">no</p:uuid><UUID>no</UUID>",
       "<uuid>D-4</uuid>", 3, "A-1,B-2,C 3,D-4", "UUIDData|4",
       "ExitCode: Hay 3 UUID por cancelar. Revisa el archivo {RESULTS}"},
      {"0", "", "", 0, "", "UUIDData.Empty", "ExitCode.SinCancelacionesPendientes"},
      {"-2", "<uuid>E-5</uuid>", "", -2, "E-5", "UUIDData|1", "ExitCode.NoEncontrado"},
      {"2", "", "", 2, "", "UUIDData.Empty", "ExitCode: Hay 2 UUID por cancelar. Revisa el archivo {RESULTS}"},
  };
  for (const auto& k : cases) {
    // Runs each case with a result file and with none. The ExitCode message embeds the path, so
    // with no file it is left empty.
    for (const std::string& results : {Path("p.txt"), std::string()}) {
      SCOPED_TRACE(k.code + " results " + results);
      Answer("ConsultaCancelacionesPendientes",
             {.attributes = Attributes{{"code", k.code}, {"status", "s"}, {"pac", "P"}},
              .inner = k.inner,
              .outside = k.outside});
      const std::string log = Path("p.log");
      EXPECT_EQ(Pendientes(results, log), k.result);
      const std::vector<std::string> lines = OperationLines(log, "ConsultaCancelacionesPendientes");
      const std::string op = "|*|FLNX|ConsultaCancelacionesPendientes|";
      EXPECT_TRUE(Contains(lines, op + k.countLine + "|*|"));
      EXPECT_TRUE(Contains(lines, op + Replace(k.codeLine, "{RESULTS}", results) + "|*|"));
      if (!results.empty()) {
        EXPECT_TRUE(Contains(lines, op + "PENDIENTES|" + k.pending + "|*|"));
        // In the simple form PENDIENTES is the fourth line, after EXITCODE, COMMINFO and
        // RFCEMISOR.
        EXPECT_EQ(Lines(ReadBytes(results)).at(3), "PENDIENTES: " + k.pending);
      }
    }
  }
}

TEST_F(CancellationTest, RelatedDocumentsJoinParentsAndChildren) {
  const std::string inner =
      "<padre uuid=\"P1\" receptor=\"R1\" emisor=\"E1\"/><hijo uuid=\"H1\" receptor=\"R2\" emisor=\"E2\"/>"
      "<x:padre xmlns:x=\"urn:x\" uuid=\"no\" receptor=\"no\" emisor=\"no\"/>";
  const std::string outside = "<padre uuid=\"P2\" emisor=\"E3\"/><padre uuid=\"P3\" receptor=\"R3\" emisor=\"E3\"/>";
  const struct {
    std::string code;
    std::int32_t result;
    std::string state;
  } cases[] = {{"0", 0, "SinRelacionados"}, {"3", 3, "ConRelacionados"}, {"-1", -1, "ErrorFound"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.code);
    Answer("GetRelacionados", {.attributes = Attributes{{"code", k.code}, {"status", "s"}, {"pac", "P"}},
                               .inner = inner,
                               .outside = outside});
    const std::string log = Path("rel.log"), results = Path("rel.ini");
    EXPECT_EQ(Relacionados(results, log), k.result);
    EXPECT_TRUE(
        Contains(OperationLines(log, "GetRelacionados"), "|*|FLNX|GetRelacionados|ExitCode|" + k.state + "|*|"));
    const std::vector<std::string> file = Lines(ReadBytes(results));
    EXPECT_EQ(file.at(5), "PADRES = P1@R1@E1,P2@@E3,P3@R3@E3");
    EXPECT_EQ(file.at(6), "HIJOS = H1@R2@E2");
  }
}

TEST_F(CancellationTest, StatusQueryNamesTheSixKnownStates) {
  const struct {
    std::string code;
    std::int32_t result;
    std::optional<std::string> state;
  } cases[] = {
      {"0", 0, "Vigente.Cancelacion.EnProceso"},
      {"1", 1, "Vigente.NoCancelable"},
      {"2", 2, "Vigente.Cancelable.Con.O.Sin.Aceptacion"},
      {"-1", -1, "Cancelado"},
      {"-2", -2, "NoEncontrado"},
      {"-3", -3, "ErrorOtro"},
      {"00", 0, std::nullopt},
      {" 0", 0, std::nullopt},
      {"5", 5, std::nullopt},
      {"", 0, std::nullopt},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE("code '" + k.code + "'");
    Answer("GetStatusCFDI", {.attributes = Attributes{{"code", k.code},
                                                      {"status", "s"},
                                                      {"estadocomprobante", "Vigente"},
                                                      {"escancelable", "Cancelable con aceptaci\xC3\xB3n"},
                                                      {"estatuscancelacion", "En proceso"},
                                                      {"pac", "P"}}});
    const std::string log = Path("st.log"), results = Path("st.ini");
    EXPECT_EQ(Status(results, log), k.result);
    std::vector<std::string> stateLines;
    for (const std::string& line : OperationLines(log, "GetStatusCFDI"))
      if (line.rfind("|*|FLNX|GetStatusCFDI|ExitCode|", 0) == 0) stateLines.push_back(line);
    EXPECT_EQ(stateLines, k.state ? std::vector<std::string>{"|*|FLNX|GetStatusCFDI|ExitCode|" + *k.state + "|*|"}
                                  : std::vector<std::string>{});
    const std::vector<std::string> file = Lines(ReadBytes(results));
    // The file keeps the raw code. ESTADO to ESTATUSCANCELACION follow UUID, RFCEMISOR,
    // RFCRECEPTOR and TOTAL, and ó is written as the byte 0xF3.
    EXPECT_EQ(file.at(1), "EXITCODE = " + k.code);
    EXPECT_EQ(file.at(7), "ESTADO = Vigente");
    EXPECT_EQ(file.at(8), "ESCANCELABLE = Cancelable con aceptaci\xF3n");
    EXPECT_EQ(file.at(9), "ESTATUSCANCELACION = En proceso");
    EXPECT_EQ(file.at(10), "MODO = PROD");
  }
}

TEST_F(CancellationTest, AcknowledgementIsSavedAsSignedUtf8) {
  const std::string acuse =
      "<Acuse xmlns=\"http://cancelacfd.sat.gob.mx\" Fecha=\"2025-01-01T10:00:00\" RfcEmisor=\"A\xC3\x91O010101AB1\">"
      "<Folios><UUID>U-1</UUID><EstatusUUID>201</EstatusUUID></Folios>"
      "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignatureValue>c2lnbg==</SignatureValue>"
      "</Signature><Nota>\xE2\x82\xAC</Nota></Acuse>";
  // The PAC's code is -3, yet the result is 1 when the Acuse element comes back and 0 when it does
  // not. The result file says EXITCODE = 1 in every case, the unwritable one included.
  const Attributes attributes{
      {"status", "ok"},   {"code", "-3"},          {"pac", "P"},      {"acuseemisor", "E"},  {"acusefecha", "F"},
      {"acuseuuid", "U"}, {"acuseestatus", "201"}, {"acusecer", "C"}, {"acusedigesto", "D"}, {"acusesello", "S"}};
  const std::string xmlOut = Path("acuse.xml");
  const struct {
    std::string name;
    std::string outside;
    std::string xmlOut;
    std::string pdf;
    std::int32_t result;
    std::string line;
    bool saved;
  } cases[] = {
      {"no path", acuse, "", "", 1, "XML.Acuse.Result.Save.Skipped", false},
      {"saved", acuse, xmlOut, "false", 1, "XML.Acuse.Result.Saved", true},
      {"absent", "", xmlOut, "", 0, "Solicitud.Exitosa|Response.Acuse.NoExiste", false},
      {"prefixed", "<a:Acuse xmlns:a=\"urn:a\"/>", xmlOut, "", 0, "Solicitud.Exitosa|Response.Acuse.NoExiste", false},
      {"unwritable", acuse, Path("no/such/acuse.xml"), "", -17,
       "XML.Acuse.Result.Save.Failed|Invalid Path or Permissions|" + Path("no/such/acuse.xml"), false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // Removes the earlier case's file, so PathExists reflects this case alone.
    std::remove(xmlOut.c_str());
    Answer("RecuperaAcuseCancelacion", {.attributes = attributes, .outside = k.outside});
    const std::string log = Path("acuse.log"), results = Path("acuse.ini");
    EXPECT_EQ(Acuse(results, log, k.xmlOut, k.pdf), k.result);
    const RecordedRequest r = HttpPac().LastRequest();
    // returnxml is true exactly when an XML path is given. returnpdf is true for any non-empty pdf
    // text, even "false".
    EXPECT_NE(r.body.find(k.xmlOut.empty() ? "<ns0:returnxml>false<" : "<ns0:returnxml>true<"), std::string::npos);
    EXPECT_NE(r.body.find(k.pdf.empty() ? "<ns0:returnpdf>false<" : "<ns0:returnpdf>true<"), std::string::npos);
    const std::vector<std::string> lines = OperationLines(log, "RecuperaAcuseCancelacion");
    EXPECT_TRUE(Contains(lines, "|*|FLNX|RecuperaAcuseCancelacion|" + k.line + "|*|"));
    EXPECT_TRUE(Contains(lines, "|*|FLNX|RecuperaAcuseCancelacion|ExitCode|1|*|"));
    EXPECT_EQ(ReadBytes(results),
              "[FLNX]\r\nEXITCODE = 1\r\nSTATUS = ok\r\nCODE = -3\r\nPAC = P\r\nRFCEMISOR = E\r\nFECHA = F\r\n"
              "UUID = U\r\nESTATUSUUID = 201\r\nCERTIFICADO = C\r\nDIGESTVALUE = D\r\nSIGNATUREVALUE = S\r\n"
              "FECHAHORA = 2025-02-17T03:05:03\r\nFUNCTIONCALL = FLNX_RecuperaAcuseCancelacion\r\n");
    EXPECT_EQ(PathExists(xmlOut), k.saved);
  }
  // Saved as sent: UTF-8 behind a declaration, the same element in canonical form.
  Answer("RecuperaAcuseCancelacion", {.attributes = attributes, .outside = acuse});
  ASSERT_EQ(Acuse(Path("acuse.ini"), Path("acuse.log"), xmlOut), 1);
  const std::string saved = ReadBytes(xmlOut);
  // The file begins with a UTF-8 declaration directly followed by the Acuse element, with Ñ and €
  // kept as UTF-8 bytes.
  EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?><Acuse ", 0), 0u) << saved;
  WriteBytes(Path("sent.xml"), acuse);
  // Comparing xmllint's canonical forms allows differences in layout, but not in elements,
  // attributes or text.
  EXPECT_EQ(test::Run("xmllint --c14n " + ShellQuote(xmlOut)).out,
            test::Run("xmllint --c14n " + ShellQuote(Path("sent.xml"))).out);
  // The result file that cannot be written fails the call too.
  EXPECT_EQ(Acuse(Path("no/such/acuse.ini"), Path("acuse.log"), ""), -17);
}

TEST_F(CancellationTest, RefusedCsdSendsNothing) {
  const TestCsd& c = Csd();
  const TestCsd sat = SatTestCsd();
  // A missing certificate gives -3, an RFC other than the certificate's -4, a missing key -6, a
  // wrong password -7, and a certificate and key from different pairs -8. Each entry point gives
  // the same code and the same log line.
  const struct {
    std::string name, rfc, cer, key, password;
    std::int32_t result;
  } cases[] = {
      {"certificate missing", c.rfc, Path("none.cer"), c.key, c.password, -3},
      {"another RFC", "AAA010101AAA", c.cer, c.key, c.password, -4},
      {"key missing", c.rfc, c.cer, Path("none.key"), c.password, -6},
      {"wrong password", c.rfc, c.cer, c.key, "12345678a", -7},
      {"not a pair", c.rfc, c.cer, sat.key, sat.password, -8},
  };
  // The server is ready to answer, so its empty request list shows that every refused call stopped
  // before sending.
  AnswerPac(HttpsPac());
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string log = Path("refused.log"), results = Path("refused.ini");
    const auto expectRefused = [&](std::int32_t result, const std::string& op) {
      EXPECT_EQ(result, k.result);
      EXPECT_FALSE(PathExists(results));
      EXPECT_TRUE(
          Contains(LogLines(log), "|*|FLNX|" + op + "|Response|CSD/KEY are not pairs or keypass is invalid|*|"));
      // The password text may not appear anywhere in the log, even where the arguments are logged.
      EXPECT_EQ(ReadBytes(log).find(k.password), std::string::npos);
    };
    expectRefused(FLNX_AceptaCancelacion("u", k.rfc.c_str(), "U", k.cer.c_str(), k.key.c_str(), k.password.c_str(),
                                         results.c_str(), log.c_str(), ""),
                  "AceptaCancelacion");
    expectRefused(Folionix_CancelaRetencion2022SSL("u", k.rfc.c_str(), "01", "U", "", k.cer.c_str(), k.key.c_str(),
                                                   k.password.c_str(), "", results.c_str(), log.c_str()),
                  "CancelaRetencion2022");
    // The UTF-16 variant receives each argument converted from UTF-8, and must refuse exactly as
    // the UTF-8 calls do.
    expectRefused(FLNX_GetRelacionadosW(u"u", Utf8ToUtf16(k.rfc).c_str(), u"U", Utf8ToUtf16(k.cer).c_str(),
                                        Utf8ToUtf16(k.key).c_str(), Utf8ToUtf16(k.password).c_str(),
                                        Utf8ToUtf16(results).c_str(), Utf8ToUtf16(log).c_str(), u""),
                  "GetRelacionados");
  }
  EXPECT_TRUE(HttpsPac().Requests().empty());
}

// Unanswered calls: no result file, the result each operation keeps for them.
TEST_F(CancellationTest, FailedCallsKeepTheirResultAndWriteNoFile) {
  // A failed transport ends with Invoke|Failed. A body that is not XML, or is empty, gives
  // FLNX_ERROR_SERVER and then Xml.Invalid with the body. XML without the expected answer element
  // gives Answer.NotFound and Xml.Unexpected with the body.
  const struct {
    std::string name;
    std::function<void(StandIn&)> script;
    std::vector<std::string> lines;  // after the operation's name
  } failures[] = {
      {"HTTP 500",
       [](StandIn& s) { s.Always({.status = 500, .reason = "Boom", .body = "<html/>"}); },
       {"Invoke|Failed"}},
      {"dropped", [](StandIn& s) { s.Always({.drop = true}); }, {"Invoke|Failed"}},
      {"not XML",
       [](StandIn& s) { s.Always({.body = "<html><body>Mantenimiento</html>"}); },
       {"Response.Error|FLNX_ERROR_SERVER", "Response.Error|Xml.Invalid|<html><body>Mantenimiento</html>"}},
      {"empty",
       [](StandIn& s) { s.Always({.body = ""}); },
       {"Response.Error|FLNX_ERROR_SERVER", "Response.Error|Xml.Invalid|"}},
      {"no answer element",
       [](StandIn& s) { s.Always({.body = "<r><Selvanix code=\"0\"/></r>"}); },
       {"Response.Error|Answer.NotFound|FLNX", "Response.Error|Xml.Unexpected|<r><Selvanix code=\"0\"/></r>"}},
  };
  const struct {
    std::string operation;
    std::int32_t result;
    // The operations that send the CSD key return -20, the pending and status queries -3, and the
    // acknowledgement -1.
    std::function<std::int32_t(CancellationTest&, const std::string&, const std::string&)> call;
  } operations[] = {
      {"AceptaCancelacion", -20, [](CancellationTest& t, auto& r, auto& l) { return t.Acepta(r, l); }},
      {"CancelaCFDI2022", -20, [](CancellationTest& t, auto& r, auto& l) { return t.Cancela(r, l); }},
      {"GetRelacionados", -20, [](CancellationTest& t, auto& r, auto& l) { return t.Relacionados(r, l); }},
      {"ConsultaCancelacionesPendientes", -3, [](CancellationTest& t, auto& r, auto& l) { return t.Pendientes(r, l); }},
      {"GetStatusCFDI", -3, [](CancellationTest& t, auto& r, auto& l) { return t.Status(r, l); }},
      {"RecuperaAcuseCancelacion", -1, [](CancellationTest& t, auto& r, auto& l) { return t.Acuse(r, l, ""); }},
  };
  for (const auto& f : failures) {
    HttpsPac().Clear();
    HttpPac().Clear();
    f.script(HttpsPac());
    f.script(HttpPac());
    for (const auto& o : operations) {
      SCOPED_TRACE(f.name + " " + o.operation);
      UsePac(true);
      const std::string log = Path("f.log"), results = Path("f.ini");
      EXPECT_EQ(o.call(*this, results, log), o.result);
      EXPECT_FALSE(PathExists(results));
      std::vector<std::string> expected;
      for (const std::string& l : f.lines) expected.push_back("|*|FLNX|" + o.operation + "|" + l + "|*|");
      const std::vector<std::string> lines = OperationLines(log, o.operation);
      ASSERT_GE(lines.size(), expected.size());
      // Only the operation's last lines are compared, so whatever it logged before the failure is
      // left free.
      EXPECT_EQ(std::vector<std::string>(lines.end() - long(expected.size()), lines.end()), expected);
      const std::vector<std::string> all = LogLines(log);
      // Besides the operation's lines, an HTTP error logs a general error -10 with the reason
      // phrase, and a dropped connection logs one starting with -11.
      if (f.name == "HTTP 500") {
        EXPECT_TRUE(Contains(all, "|*|FLNX|Error|-10|Boom|*|"));
      }
      if (f.name == "dropped") {
        EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](auto& l) { return l.rfind("|*|FLNX|Error|-11|", 0) == 0; }));
      }
    }
  }
}

TEST_F(CancellationTest, DebugLogHoldsNeitherPasswordNorKeyWhileThePacGetsBoth) {
  Answer("CancelaCFDI2022", WithCode("0"));
  const std::string log = Path("secret.log");
  // The stand-in answers -901 unless the key it received opens with the password it received.
  ASSERT_EQ(Cancela(Path("secret.ini"), log, "debug"), 0);
  const RecordedRequest r = HttpsPac().LastRequest();
  EXPECT_TRUE(r.tls);
  // -w0 keeps the base64 on one line, the same form the request body carries.
  const std::string keyBase64 = test::Run("base64 -w0 " + ShellQuote(Csd().key)).out;
  EXPECT_NE(r.body.find("<ns0:keyBase64>" + keyBase64 + "</ns0:keyBase64>"), std::string::npos);

  // The log is converted from its ANSI encoding to UTF-8 before searching, so the body and the
  // answer can be matched as text.
  const std::string text = AnsiToUtf8(ReadBytes(log));
  EXPECT_NE(text.find("|@|Comm|Invoke|POST|"), std::string::npos);
  EXPECT_NE(text.find("<ns0:keypwd>*****</ns0:keypwd>"), std::string::npos);
  EXPECT_NE(text.find("<ns0:keyBase64>*****</ns0:keyBase64>"), std::string::npos);
  EXPECT_NE(text.find("|@|FLNX|CancelaCFDI2022|soapResponse|"), std::string::npos);
  EXPECT_EQ(text.find("s3cr3t"), std::string::npos);
  // A 40-character slice from the middle of the key's base64 must not appear either, which catches
  // a key that is only partly masked.
  EXPECT_EQ(text.find(keyBase64.substr(100, 40)), std::string::npos);
}

TEST_F(CancellationTest, UnwritableResultFileFailsTheCall) {
  Answer("GetRelacionados", WithCode("0"));
  const std::string results = Path("missing/r.ini"), log = Path("w.log");
  // The PAC answered successfully, yet a result path whose directory is missing fails the call
  // with -17 and logs the path.
  EXPECT_EQ(Relacionados(results, log), -17);
  EXPECT_TRUE(Contains(LogLines(log),
                       "|*|FLNX|GetRelacionados|Response|File.Result.Save.Failed|"
                       "Invalid Path or Permissions|" +
                           results + "|*|"));
}

}  // namespace
}  // namespace flnx::test
