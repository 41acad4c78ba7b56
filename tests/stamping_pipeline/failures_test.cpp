// How a stamping run ends when a step fails: the result code, its status text and log lines for
// each failure the run handles, the output files of an earlier run (removed unless the document
// was aborted), a retry that succeeds, a second run on a stamped document, a P that cannot be
// written, and the key password in no file.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "document/result_codes.h"
#include "platform/http/http_request.h"
#include "stamping_test.h"

namespace flnx::test {
namespace {

// A SOAP fault body, sent with status 500 by the HTTP failure cases.
const std::string kSoapFault =
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
    "<faultcode>soap:Server</faultcode><faultstring>Server was unable to process request.</faultstring>"
    "</soap:Fault></soap:Body></soap:Envelope>";

// The log file is read back as ANSI, converted to UTF-8 and split into lines, so the expected
// lines can be plain UTF-8 literals.
std::vector<std::string> LogOf(const std::string& path) { return Lines(AnsiToUtf8(ReadBytes(path))); }

// Reports every missing line as its own failure instead of stopping at the first, so one run lists
// all the gaps.
bool HasAll(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
  bool all = true;
  for (const std::string& w : wanted) {
    if (Contains(lines, w)) continue;
    ADD_FAILURE() << "missing log line " << w;
    all = false;
  }
  return all;
}

// The XML output itself (empty suffix) and each side file a run may write next to it.
const char* const kOutputSuffixes[] = {"", ".png", ".bmp", ".jpg", ".pdf", ".soap", ".response"};

// Seeds every output with a known text. Each test can then tell whether a run removed, replaced or
// kept each file.
void PlantOldOutputs(const std::string& out) {
  for (const char* suffix : kOutputSuffixes) WriteBytes(out + suffix, "earlier run");
}

// The helpers are re-declared in the public section so the table's lambdas, which are not members,
// can call them through the Failures reference they receive.
class Failures : public StampingTest {
 public:
  // For the arrangements of the table.
  using StampingTest::Fill;
  using StampingTest::Path;
  using StampingTest::UseHost;
};

struct FailureCase {
  std::string name;
  // The value Stamp must return, and the code whose name must appear as the document's result
  // value.
  std::int32_t code;
  std::string status;  // exact, or the beginning when `statusPrefix`
  bool statusPrefix = false;
  std::vector<std::string> lines;
  // Sets up the document (already made, not filled) and the PAC; returns the CSD files to use.
  std::function<TestCsd(Failures&, FLNX_HANDLE, const TestCsd&)> arrange;
  // Whether exactly one request must reach the plain-HTTP PAC. Cases that fail before the exchange
  // send none.
  bool requestSent = false;
  bool pictureSaved = false;  // the answer element carried the PAC's picture
};

TEST_F(Failures, EachFailureHasItsCodeStatusAndLogLines) {
  // The normal arrangement: fill the document and use the given CSD unchanged.
  const auto filled = [](Failures& t, FLNX_HANDLE h, const TestCsd& csd) {
    t.Fill(h, csd);
    return csd;
  };
  // Makes an arrangement in which every operation ("*") gets the given answer, then fills as
  // usual.
  const auto answering = [filled](PacAnswer answer) {
    return [filled, answer](Failures& t, FLNX_HANDLE h, const TestCsd& csd) {
      Answer({{"*", answer}});
      return filled(t, h, csd);
    };
  };
  const std::vector<FailureCase> cases = {
      {"no PAC user", -16, "Falta informacion del PAC", false,
       {"|*|Timbra.SetPAC|Failed|*|", "|*|Timbra|Completed|*|", "|*|Process|Result|FLNX_ERROR_SETPAC|*|",
        "|*|Process|Message|Falta informacion del PAC|*|"},
       [](Failures&, FLNX_HANDLE h, const TestCsd& csd) {
         // The comprobante is built but SetUser is never called, so the run stops at Timbra.SetPAC
         // with -16.
         BuildComprobante(h, csd.rfc, Tomorrow());
         return csd;
       }},
      {"certificate missing", -3, "", true, {"|*|Process|Result|FLNX_ERROR_CSDOPEN|*|"},
       [filled](Failures& t, FLNX_HANDLE h, const TestCsd& csd) {
         TestCsd c = filled(t, h, csd);
         c.cer = t.Path("none.cer");
         return c;
       }},
      {"certificate of another RFC", -4, "", true, {"|*|Process|Result|FLNX_ERROR_CSDRFC|*|"},
       [](Failures& t, FLNX_HANDLE h, const TestCsd&) {
         // The document's issuer RFC is kSatRfc while the CSD belongs to another RFC, which gives
         // -4.
         BuildComprobante(h, kSatRfc, Tomorrow());
         SetUser(h, kPacUser, "");
         return CsdFor(false);
       }},
      {"date outside the certificate", -5, "", true, {"|*|Process|Result|FLNX_ERROR_CSDFECHA|*|"},
       [](Failures&, FLNX_HANDLE h, const TestCsd& csd) {
         // A date in 2020 falls outside the certificate's validity, which gives -5.
         BuildComprobante(h, csd.rfc, "2020-01-01T00:00:00");
         SetUser(h, kPacUser, "");
         return csd;
       }},
      {"key missing", -6, "", true, {"|*|CSD.Read|Passed|*|", "|*|Process|Result|FLNX_ERROR_KEYOPEN|*|"},
       [filled](Failures& t, FLNX_HANDLE h, const TestCsd& csd) {
         TestCsd c = filled(t, h, csd);
         c.key = t.Path("none.key");
         return c;
       }},
      {"wrong password", -7, "", true, {"|*|Process|Result|FLNX_ERROR_KEYPWD|*|"},
       [filled](Failures& t, FLNX_HANDLE h, const TestCsd& csd) {
         TestCsd c = filled(t, h, csd);
         c.password = "not-the-password";
         return c;
       }},
      {"key of another certificate", -8, "CSD and KEY file are not pairs", false,
       {"|*|KEY.Read|Passed|*|", "|*|CSD.KEY.Match|Failed|*|", "|*|Process|Result|FLNX_ERROR_CSDKEYMATCH|*|"},
       [filled](Failures& t, FLNX_HANDLE h, const TestCsd& csd) {
         TestCsd c = filled(t, h, csd);
         const TestCsd other = SatTestCsd();
         c.key = other.key;
         c.password = other.password;
         return c;
       }},
      {"invalid document", -2, "", true,
       {"|*|Validation|Start|*|", "|*|Validation|Failed|*|", "|*|Process|Result|FLNX_ERROR_VALIDA|*|"},
       [](Failures&, FLNX_HANDLE h, const TestCsd& csd) {
         // The empty last argument makes a comprobante that fails local validation, which gives -2
         // before any request.
         BuildComprobante(h, csd.rfc, Tomorrow(), "");
         SetUser(h, kPacUser, "");
         return csd;
       }},
      {"HTTP 500", -10, "Internal Server Error", false,
       {"|*|Timbra.Invoke|Failed|*|", "|*|Process|Result|FLNX_ERROR_WS|*|"},
       answering({.raw = kSoapFault, .status = 500}), true},
      {"closed port", -11, std::string(NetworkErrorMessage), true,
       {"|*|Timbra.Invoke|Failed|*|", "|*|Process|Result|FLNX_ERROR_NET|*|"},
       [filled](Failures& t, FLNX_HANDLE h, const TestCsd& csd) {
         t.UseHost("127.0.0.1:" + std::to_string(ClosedPort()));
         return filled(t, h, csd);
       }},
      {"time-out", -11, std::string(NetworkErrorMessage), true,
       {"|*|Timbra.Invoke|Failed|*|", "|*|Process|Result|FLNX_ERROR_NET|*|"},
       [filled](Failures& t, FLNX_HANDLE h, const TestCsd& csd) {
         // Removes the answers the loop set up and answers any /timbrado/ path only after a delay
         // of 3. The total timeout of 700 ms ends the call first, which shows as a network failure
         // (-11).
         Pac(false).Clear();
         Pac(false).Add({.match = {.pathPrefix = "/timbrado/"}, .answer = {.delay = 3}});
         http::SetStandardTimeoutsForTesting(http::Timeouts{.total = std::chrono::milliseconds(700)});
         return filled(t, h, csd);
       },
       true},
      {"answer not XML", -12, "Respuesta invalida del WS", false,
       {"|*|Timbra.Invoke|Passed|*|", "|*|Timbra.Response|Load|Failed|*|", "|*|Timbra.Response|Content|Failed|*|",
        "|*|Process|Result|FLNX_ERROR_SERVER|*|"},
       answering({.raw = "<html><body>Service Unavailable</html>"}), true},
      {"no answer element", -12, "Respuesta invalida del WS: sin elemento FLNX", false,
       {"|*|Timbra.Response|FLNX|Failed|*|", "|*|Timbra.Response|Content|Failed|*|"},
       answering({.tag = "Otro"}), true},
      {"refused by the PAC", -12, "305 - La fecha de emision no esta dentro de la vigencia del CSD del Emisor", false,
       {"|*|Timbra.Response|SaveQrPng|Passed|*|", "|*|Timbra.Response|TFD|Failed|*|",
        "|*|Timbra.Response|Content|Failed|*|"},
       answering({.attributes = {{{"status", "305 - La fecha de emision no esta dentro de la vigencia del CSD del "
                                             "Emisor"}}},
                  .stamp = R"({"omit": true})"}),
       true, true},
      {"stamp version 1.0", -12, "Comprobante timbrado satisfactoriamente", false,
       {"|*|Timbra.Response|Local|TFD.1.0|*|", "|*|Timbra.Response|Local|InvalidVersion1.0|*|",
        "|*|Timbra.Response|Local|Failed|*|"},
       answering({.stamp = R"({"version": "1.0"})"}), true, true},
      {"stamp without version", -12, "Comprobante timbrado satisfactoriamente", false,
       {"|*|Timbra.Response|Local|InvalidVersion1.0|*|", "|*|Timbra.Response|Local|Failed|*|"},
       answering({.stamp = R"({"version": null})"}), true, true},
  };
  // Each case starts from the plain-HTTP PAC with default answers and a fresh directory.
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    UsePac(false);
    Answer({});
    TempDir dir;
    const std::string out = dir / "f.xml", log = dir / "f.log";
    PlantOldOutputs(out);
    {
      // The document lives in its own block, so its release writes its log lines before the log is
      // read at 582.
      Doc doc(2, log);
      const TestCsd csd = c.arrange(*this, doc, CsdFor(false));
      EXPECT_EQ(Stamp(doc, csd, out), c.code);
      // The result value is the name of the code, for example -16 gives FLNX_ERROR_SETPAC.
      EXPECT_EQ(Value(doc, 1), timbrado::ResultCodeName(c.code));
      if (c.statusPrefix) {
        EXPECT_EQ(Value(doc, 2).substr(0, c.status.size()), c.status);
        // With a prefix the status must also carry text after the prefix, such as the file or
        // error detail.
        EXPECT_GT(Value(doc, 2).size(), c.status.size());
      } else {
        EXPECT_EQ(Value(doc, 2), c.status);
      }
      EXPECT_EQ(Value(doc, 9), "") << "no stamp value";
    }
    HasAll(LogOf(log), c.lines);
    // A failed run leaves none of the earlier outputs. The PNG is the only file present, and only
    // when the answer carried a picture.
    for (const char* suffix : kOutputSuffixes) {
      // The PAC's picture is saved from any answer that carries one, stamp or not.
      const bool picture = c.pictureSaved && std::string(suffix) == ".png";
      EXPECT_EQ(PathExists(out + suffix), picture) << suffix;
    }
    EXPECT_EQ(Pac(false).Requests().size(), c.requestSent ? 1u : 0u);
    // The shortened timeout of the time-out case is set for the whole process, so it is reset
    // after every case.
    http::SetStandardTimeoutsForTesting(std::nullopt);
  }
}

TEST_F(Failures, AnAbortedDocumentKeepsEverything) {
  TempDir dir;
  const std::string out = dir / "f.xml", log = dir / "f.log";
  PlantOldOutputs(out);
  {
    // A document of version 3.3 is discarded while being set up, which gives -19.
    Doc doc(2, log, "3.3");
    EXPECT_EQ(Stamp(doc, CsdFor(false), out), -19);
    EXPECT_EQ(Value(doc, 2),
              "++++++++++++++ (FLNXNew) Operacion descartada. Version CFDI no soportada en esta libreria: 3.3 "
              "++++++++++++++");
    EXPECT_EQ(Value(doc, 1), "FLNX_ERROR_FILLABORT");
  }
  // Unlike the failures above, an aborted run removes and rewrites nothing.
  for (const char* suffix : kOutputSuffixes) EXPECT_EQ(ReadBytes(out + suffix), "earlier run") << suffix;
  const std::vector<std::string> lines = LogOf(log);
  const auto trace = std::find(lines.begin(), lines.end(),
                               "|>|FLNX_ProcesaDocumento|" + CsdFor(false).cer + "|" + CsdFor(false).key + "|*****|" + out +
                                   "|<|");
  ASSERT_NE(trace, lines.end());
  EXPECT_EQ(*(trace + 1), "|*|Base|Processing|*|");
  // The run line is followed directly by Base Processing and then the release, with no step
  // between.
  EXPECT_EQ(*(trace + 2), "|*|Free|Workflow|*|") << "nothing between the run and the release";
}

// Each run starts from a clean result: after a network failure, and after a wrong password, the
// next run stamps.
TEST_F(Failures, ARetryAfterAFailureStamps) {
  TempDir dir;
  const std::string out = dir / "f.xml";
  const TestCsd csd = CsdFor(false);
  Doc doc(2, dir / "f.log");
  Fill(doc, csd);
  Answer({{"*", {.raw = kSoapFault, .status = 500}}});
  // The first run gets the fault answer, which gives -10.
  EXPECT_EQ(Stamp(doc, csd, out), -10);
  Answer({});
  TestCsd wrong = csd;
  wrong.password = "otra";
  // A wrong password fails before the exchange (-7). The next run with the right password stamps.
  EXPECT_EQ(Stamp(doc, wrong, out), -7);
  EXPECT_EQ(Stamp(doc, csd, out), 0) << Value(doc, 2);
  EXPECT_EQ(Value(doc, 2), "Comprobante timbrado satisfactoriamente");
  EXPECT_TRUE(PathExists(out));
  // The fault run also sent a request, so this count of one covers only the requests since Answer
  // at 625 and shows the password failure sent none.
  EXPECT_EQ(Pac(false).Requests().size(), 1u);
  // The failed exchange took the template's placeholder stamp away; the stamped XML has one stamp.
  xml::Document stamped;
  ASSERT_TRUE(stamped.LoadBytes(ReadBytes(out)));
  EXPECT_EQ(CountElements("tfd:TimbreFiscalDigital", &stamped), 1);
  EXPECT_EQ(AttributeIn(out, "tfd:TimbreFiscalDigital", "UUID"), Value(doc, 9));
}

TEST_F(Failures, AStampedDocumentIsNotSentAgain) {
  TempDir dir;
  const std::string out = dir / "f.xml", log = dir / "f.log";
  const TestCsd csd = CsdFor(false);
  std::vector<std::string> before;
  {
    Doc doc(2, log);
    Fill(doc, csd);
    ASSERT_EQ(Stamp(doc, csd, out), 0) << Value(doc, 2);
    const std::string uuid = Value(doc, 9);
    // Snapshot of the XML and the three pictures, to show the second run changes none of them.
    for (const char* suffix : {"", ".png", ".bmp", ".jpg"}) before.push_back(ReadBytes(out + suffix));
    // A second run on a stamped document is refused with -22, even over HTTPS, and keeps the UUID.
    EXPECT_EQ(Stamp(doc, csd, out, {.ssl = true}), -22);
    EXPECT_EQ(Value(doc, 1), "FLNX_ERROR_LOCALOTRO");
    EXPECT_EQ(Value(doc, 2), "El documento ya fue timbrado (UUID " + uuid + "); no se envia de nuevo al PAC");
    EXPECT_EQ(Value(doc, 9), uuid);
  }
  std::size_t i = 0;
  for (const char* suffix : {"", ".png", ".bmp", ".jpg"}) EXPECT_EQ(ReadBytes(out + suffix), before[i++]) << suffix;
  EXPECT_EQ(Pac(false).Requests().size(), 1u);
  HasAll(LogOf(log), {"|*|Process|Result|FLNX_ERROR_LOCALOTRO|*|"});
}

// The PAC stamped: the stamp's values are there and the result is 0 even though neither P nor the
// pictures could be written; the WARN value says P is missing.
TEST_F(Failures, APathThatCannotBeWrittenKeepsTheStamp) {
  TempDir dir;
  // The output sits under a directory that does not exist, so no file can be written there.
  const std::string out = dir / "missing/f.xml", log = dir / "f.log";
  const TestCsd csd = CsdFor(false);
  {
    Doc doc(2, log);
    Fill(doc, csd);
    ASSERT_EQ(Stamp(doc, csd, out), 0) << Value(doc, 2);
    EXPECT_EQ(Value(doc, 2), "Comprobante timbrado satisfactoriamente");
    // A UUID in its text form is 32 hex digits and 4 hyphens, 36 characters.
    EXPECT_EQ(Value(doc, 9).size(), 36u);
    EXPECT_EQ(Value(doc, 17), "SaveXML Failed. Invalid Path or Permissions issue at " + out);
  }
  const std::vector<std::string> lines = LogOf(log);
  HasAll(lines, {"|*|Timbra.Response|SaveQrPng|Failed. Invalid Path or Permissions issue at " + out + ".png|*|",
                 "|*|Timbra.Response|Local|SaveXML|Failed. Invalid Path or Permissions issue at " + out + "|*|",
                 "|*|Timbra.Response|Passed|*|", "|*|PostTimbra|QRCode.bmp|Failed|*|",
                 "|*|Process|Result|FLNX_OK|*|"});
  // Once the BMP fails, the log never mentions the JPEG step.
  for (const std::string& line : lines) EXPECT_EQ(line.find("QRCode.jpg"), std::string::npos);
}

// Successful and failed runs with a debug log (the transport's copies of request and answer
// included): the password is in no file the runs wrote.
TEST_F(Failures, TheKeyPasswordIsInNoFile) {
  TempDir dir;
  const TestCsd csd = CsdFor(false);
  for (bool https : {false, true}) {
    UsePac(https);
    Answer({});
    Doc doc(2, dir / (https ? "ssl.log.debug" : "plain.log.debug"));
    Fill(doc, csd);
    // Each transport gets a successful run on brand 2 and a run on brand 1 that fails with -4
    // because the certificate is another's. Each run writes a debug log.
    EXPECT_EQ(Stamp(doc, csd, dir / (https ? "ssl.xml" : "plain.xml"), {.ssl = https}), 0) << Value(doc, 2);
    Doc other(1, dir / (https ? "ssl-bad.log.debug" : "plain-bad.log.debug"));
    Fill(other, csd);
    TestCsd mismatched = csd;
    mismatched.cer = SatTestCsd().cer;
    EXPECT_EQ(Stamp(other, mismatched, dir / "bad.xml", {.wide = true, .ssl = https}), -4);
  }
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const std::string bytes = ReadBytes(entry.path().string());
    EXPECT_EQ(bytes.find(csd.password), std::string::npos) << entry.path();
    EXPECT_EQ(bytes.find("s3cr3t"), std::string::npos) << entry.path();
  }
  // At least 12 files must be scanned, so the search cannot pass by finding nothing to look at.
  EXPECT_GE(files, 12u);
  const std::string debugLog = ReadBytes(dir / "plain.log.debug");
  // The plain debug log holds the transport's copy of the request, so the scan above covered the
  // request text too.
  EXPECT_NE(debugLog.find("|@|Comm|Invoke|POST|"), std::string::npos) << "the debug copy was written";
}

}  // namespace
}  // namespace flnx::test
