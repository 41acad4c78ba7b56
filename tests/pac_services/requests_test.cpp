// The request every PAC service sends, byte for byte, for both brands, in narrow and wide forms,
// plain and "SSL": CDATA and plain children with their escaping, the blanks of each form, the
// service path, namespace and SOAPAction; the requests that carry the private key travel over TLS
// from every form.
#include <functional>

#include "pac_test.h"

namespace flnx::test {
namespace {

// The user name holds a "]]>" run, an ampersand and a UTF-8 Ñ, so one value tests CDATA splitting,
// escaping and the Windows-1252 or UTF-16 step of the narrow and wide forms.
const std::string kUser = "us]]>er&\xC3\x91";
// A "]]>" cannot stay inside one CDATA section, so it is split across two: "us]]" ends the first
// with "]]>", and a new "<![CDATA[" opens for ">er&Ñ". The ampersand stays raw because CDATA needs
// no escaping.
const std::string kUserCData = "<![CDATA[us]]]]><![CDATA[>er&\xC3\x91]]>";
const std::string kUuid = "UU&ID<1>";
// The same UUID as kUuid, written as an escaped plain child: & becomes &amp;, < becomes &lt; and >
// becomes &gt;. Operations that send the UUID in CDATA use kUuid itself.
const std::string kUuidPlain = "UU&amp;ID&lt;1&gt;";
const std::string kRfc = "A&B010101AB1";  // not a test taxpayer
// The text every request carries in its dllversion or DllVersion child.
const std::string kDll = "flnx250215v2.0.0.2";

// Builds a prefixed envelope with a single blank between tags. {NS} stays as a placeholder until
// the test knows the brand. With blank false no space follows the operation's opening tag; only
// RecuperaAcuseCancelacion is built that way.
std::string Ns0(const std::string& op, const std::string& children, bool blank = true) {
  return "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns0=\"{NS}\"> "
         "<SOAP-ENV:Header/> <SOAP-ENV:Body> <ns0:" +
         op + ">" + (blank ? " " : "") + children + "</ns0:" + op + "> </SOAP-ENV:Body> </SOAP-ENV:Envelope> ";
}

// The other layout: an XML declaration, no blanks, and the operation element declaring {NS} as the
// default namespace, so its children carry no prefix.
std::string DefaultNs(const std::string& op, const std::string& children) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
         "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><" +
         op + " xmlns=\"{NS}\">" + children + "</" + op + "></soap:Body></soap:Envelope>";
}

// The content goes in as given, so the caller escapes it or wraps it in CDATA.
std::string Child(const std::string& name, const std::string& content) {
  return "<ns0:" + name + ">" + content + "</ns0:" + name + ">";
}
std::string CData(const std::string& s) { return "<![CDATA[" + s + "]]>"; }

// -w0 keeps the base64 on one line, matching the unwrapped csdBase64 and keyBase64 children. For
// the key this is the encrypted PKCS#8 file exactly as it is stored.
std::string Base64Of(const std::string& path) { return Run("base64 -w0 " + ShellQuote(path)).out; }

// One operation: how to call it in any Form and the body it must send.
struct RequestCase {
  std::string operation;
  // The .asmx that brand 1 posts to; brand 2 posts every operation to one endpoint.
  std::string brand1File;
  // Chooses the self-service namespace for brand 1.
  bool selfService = false;
  // The request holds the private key, so it must arrive over TLS even from the plain forms.
  bool carriesKey = false;
  std::function<std::int32_t(Form)> call;
  std::string expected;  // {NS}, {CSD}, {KEY}, {SELLO} stand for the values of the call
};

class RequestsTest : public PacTest {
 protected:
  // The lambdas capture by copy; capturing the reference c that way copies the TestCsd into each
  // lambda.
  std::vector<RequestCase> Cases() {
    const TestCsd& c = Csd();
    // The password "s3cr3t&<]]>" is split the same way as kUserCData: the first section ends after
    // "]]", and ">" opens a second one.
    const std::string pwd = CData("s3cr3t&<]]]]><![CDATA[>");
    // Children shared by every key-carrying operation, in the order they must appear. The uuid
    // child here is escaped plain text, not CDATA.
    const std::string csdChildren = Child("csdBase64", "{CSD}") + Child("keyBase64", "{KEY}") + Child("keypwd", pwd) +
                                    Child("uuid", kUuidPlain) + Child("dllversion", kDll);
    const std::string log = Path("call.log"), results = Path("r.ini");
    return {
        {"AceptaCancelacion", "CancelacionesWS.asmx", false, true,
         [=](Form f) {
           // The trailing empty argument leaves the mode unset. With the production CSD's RFC, the
           // plain production operation is chosen.
           return PAC_EXPORT(f, AceptaCancelacion, kUser, c.rfc, kUuid, c.cer, c.key, c.password, results, log,
                             std::string());
         },
         Ns0("AceptaCancelacion", Child("usuario", kUserCData) + Child("rfcReceptor", CData(c.rfc)) + csdChildren)},
        {"RechazaCancelacion", "CancelacionesWS.asmx", false, true,
         [=](Form f) {
           return PAC_EXPORT(f, RechazaCancelacion, kUser, c.rfc, kUuid, c.cer, c.key, c.password, results, log,
                             std::string());
         },
         Ns0("RechazaCancelacion", Child("usuario", kUserCData) + Child("rfcReceptor", CData(c.rfc)) + csdChildren)},
        {"ConsultaCancelacionesPendientes", "CancelacionesWS.asmx", false, false,
         [=](Form f) {
           return PAC_EXPORT(f, ConsultaCancelacionesPendientes, kUser, kRfc, results, log, std::string());
         },
         Ns0("ConsultaCancelacionesPendientes",
             Child("usuario", kUserCData) + Child("rfcReceptor", CData(kRfc)) + Child("dllversion", kDll))},
        {"CancelaCFDI2022", "CancelacionesWS.asmx", false, true,
         [=](Form f) {
           // An empty folioSustitucion is still sent, as an empty CDATA section.
           return PAC_EXPORT(f, CancelaCFDI2022, kUser, c.rfc, std::string("02"), kUuid, std::string(), c.cer, c.key,
                             c.password, std::string(), results, log);
         },
         Ns0("CancelaCFDI2022", Child("usuario", kUserCData) + Child("rfcEmisor", CData(c.rfc)) +
                                    Child("motivo", CData("02")) + Child("folioSustitucion", CData("")) + csdChildren)},
        {"CancelaRetencion2022", "CancelacionesWS.asmx", false, true,
         [=](Form f) {
           // A non-empty folioSustitucion keeps its ampersand raw inside CDATA.
           return PAC_EXPORT(f, CancelaRetencion2022, kUser, c.rfc, std::string("01"), kUuid, std::string("F&1"), c.cer,
                             c.key, c.password, std::string(), results, log);
         },
         Ns0("CancelaRetencion2022", Child("usuario", kUserCData) + Child("rfcEmisor", CData(c.rfc)) +
                                         Child("motivo", CData("01")) + Child("folioSustitucion", CData("F&1")) +
                                         csdChildren)},
        {"RecuperaAcuseCancelacion", "CancelacionesWS.asmx", false, false,
         [=](Form f) {
           // The only body built without a blank after the opening tag. Its uuid goes in CDATA,
           // and the fixed returnxml and returnpdf children come before dllversion.
           return PAC_EXPORT(f, RecuperaAcuseCancelacion, kUser, kRfc, kUuid, results, std::string(), log,
                             std::string("0"));
         },
         Ns0("RecuperaAcuseCancelacion",
             Child("usuario", kUserCData) + Child("emisor", CData(kRfc)) + Child("uuid", CData(kUuid)) +
                 Child("returnxml", "false") + Child("returnpdf", "true") + Child("dllversion", kDll),
             false)},
        {"GetRelacionados", "CancelacionesWS.asmx", false, true,
         [=](Form f) {
           // Like the cancellations, but the RFC travels as rfcEmisor.
           return PAC_EXPORT(f, GetRelacionados, kUser, c.rfc, kUuid, c.cer, c.key, c.password, results, log,
                             std::string());
         },
         Ns0("GetRelacionados", Child("usuario", kUserCData) + Child("rfcEmisor", CData(c.rfc)) + csdChildren)},
        {"GetStatusCFDI", "CancelacionesWS.asmx", false, false,
         [=](Form f) {
           // Unlike the other operations, usuario is escaped plain text here: ">" after "]]"
           // becomes &gt; and & becomes &amp;, while Ñ passes unchanged. This is the case sent
           // through an "SSL" form.
           return PAC_EXPORT(f, GetStatusCFDI, kUser, kRfc, std::string("XAXX010101000"), std::string("1160.00"), kUuid,
                             results, log, std::string());
         },
         Ns0("GetStatusCFDI", Child("usuario", "us]]&gt;er&amp;\xC3\x91") + Child("rfcEmisor", CData(kRfc)) +
                                  Child("rfcReceptor", CData("XAXX010101000")) + Child("Total", "1160.00") +
                                  Child("uuid", kUuidPlain) + Child("dllversion", kDll))},
        {"ConsultaEstadoCFDI", "SatSelfService.asmx", true, false,
         [=](Form f) {
           // A self-service operation: it has no usuario, the Total "<1160>" is escaped to
           // "&lt;1160&gt;", and UUID and DllVersion use capitalised names.
           return PAC_EXPORT(f, ConsultaEstadoCFDI, kRfc, std::string("XAXX010101000"), std::string("<1160>"), kUuid,
                             log);
         },
         Ns0("ConsultaEstadoCFDI", Child("rfcEmisor", CData(kRfc)) + Child("rfcReceptor", CData("XAXX010101000")) +
                                       Child("Total", "&lt;1160&gt;") + Child("UUID", kUuidPlain) +
                                       Child("DllVersion", kDll))},
        {"ConsultaSaldos", "WebService1.asmx", false, false,
         [=](Form f) { return PAC_EXPORT(f, ConsultaSaldos, kUser, kRfc, std::int32_t(2), log); },
         Ns0("ConsultaSaldos",
             Child("usuario", kUserCData) + Child("emisor", CData(kRfc)) + Child("DllVersion", kDll))},
        {"RecuperaCFDI", "WebService1.asmx", false, false,
         [=](Form f) {
           // The integer overloads of ToNarrow, ToWide and Pass let -2024 reach the export
           // unchanged. The body writes it as is in ejercicio.
           return PAC_EXPORT(f, RecuperaCFDI, kUser, kRfc, kUuid, std::int32_t(-2024), std::string(), log,
                             std::string());
         },
         DefaultNs("RecuperaCFDI", "<usuario>" + kUserCData + "</usuario><emisor>" + CData(kRfc) + "</emisor><uuid>" +
                                       CData(kUuid) + "</uuid><ejercicio>-2024</ejercicio><dllversion>" + kDll +
                                       "</dllversion>")},
        {"RecuperaMetadataBasicaLocal", "WebService1.asmx", false, false,
         [=](Form f) {
           // The brand's operation is named RecuperaMetadataBasicaLocal. The key is not sent: the
           // request carries the certificate and a seal over the two bounds, made locally, which
           // is why carriesKey is false.
           return PAC_EXPORT(f, RecuperaMetadataBasica, kUser, c.rfc, std::string("2024-01-01T00:00:00"),
                             std::string("2024-01-31T23:59:59"), c.cer, c.key, c.password, std::string(), log,
                             std::string());
         },
         DefaultNs("RecuperaMetadataBasicaLocal",
                   "<usuario>" + kUserCData + "</usuario><emisor>" + CData(c.rfc) +
                       "</emisor><dtfrom><![CDATA[2024-01-01T00:00:00]]></dtfrom><dtto><![CDATA[2024-01-31T23:59:59]]>"
                       "</dtto><csd><![CDATA[{CSD}]]></csd><sello><![CDATA[{SELLO}]]></sello><dllversion>" +
                       kDll + "</dllversion>")},
    };
  }
};

// Runs each case in two forms and compares transport, method, target, SOAPAction, content type and
// the exact body.
TEST_F(RequestsTest, EachOperationSendsItsRequestForBothBrands) {
  // The production CSD is shared by the suite; its unencrypted PEM signs the expected seal.
  const TestCsd& c = Csd();
  // The seal over the two bounds as openssl makes it with the same key.
  const std::string sello = test::Run("printf %s 2024-01-01T00:00:002024-01-31T23:59:59 | openssl dgst -sha256 -sign " +
                                      ShellQuote(c.keyPem) + " | base64 -w0")
                                .out;
  // An RSA 2048 signature is 256 bytes, and base64 of 256 bytes is ceil(256 / 3) * 4 = 86 * 4 =
  // 344 characters. A failed openssl run would show up here rather than as a body mismatch.
  ASSERT_EQ(sello.size(), 344u);
  for (const RequestCase& rc : Cases()) {
    // HTTPS costs a loaded trust store per call: the "SSL" forms of every export are called by the
    // library's C test; here one operation sends through its "SSL" form.
    const bool ssl = rc.operation == "GetStatusCFDI";
    // Brand 1 narrow and brand 2 wide: every case covers both brands and both text widths, though
    // not all eight combinations.
    for (const Form form :
         {Form{.brand = 1, .wide = false, .ssl = ssl}, Form{.brand = 2, .wide = true, .ssl = false}}) {
      SCOPED_TRACE(rc.operation + " brand " + std::to_string(form.brand) + (form.wide ? " W" : "") +
                   (form.ssl ? " SSL" : ""));
      const bool tls = form.ssl || rc.carriesKey;
      StandIn& pac = UsePac(tls);
      // Clearing first means the one recorded request checked below belongs to this call alone.
      pac.Clear();
      AnswerPac(pac);
      // The return code is not checked here; only what went over the wire is.
      rc.call(form);
      const std::vector<RecordedRequest> requests = pac.Requests();
      ASSERT_EQ(requests.size(), 1u);
      const RecordedRequest& r = requests[0];
      // Brand 2 always uses the .NET default namespace. Brand 1 uses the self-service or the
      // service namespace, depending on the case.
      const std::string ns = form.brand == 2  ? std::string(kDotNetDefaultNamespace)
                             : rc.selfService ? std::string(SelvanixSelfServiceNamespace())
                                              : std::string(SelvanixServiceNamespace());
      EXPECT_TRUE(r.tls == tls);
      EXPECT_EQ(r.method, "POST");
      // For example, brand 2 posts ConsultaSaldos to /timbrado/FLNXWS.asmx, and brand 1 posts it
      // to /timbrado/WebService1.asmx.
      EXPECT_EQ(r.target, form.brand == 2 ? "/timbrado/FLNXWS.asmx" : "/timbrado/" + rc.brand1File);
      EXPECT_EQ(r.Header("SOAPAction"), ns + rc.operation);
      EXPECT_EQ(r.Header("Content-Type"), "text/xml; charset=utf-8");
      // Replace moves past each inserted value, so a value that itself contains a placeholder is
      // never expanded again.
      std::string expected = Replace(rc.expected, "{NS}", ns);
      expected = Replace(expected, "{CSD}", Base64Of(c.cer));
      expected = Replace(expected, "{KEY}", Base64Of(c.key));
      expected = Replace(expected, "{SELLO}", sello);
      EXPECT_EQ(r.body, expected);
    }
  }
}

// The demo service is chosen either by a test taxpayer's RFC or by a "demo" mode in any case.
// Requests then name the _DEMO operation, while the results file and the logs keep the plain name.
TEST_F(RequestsTest, DemoServiceByTestTaxpayerOrModeWithPlainNamesElsewhere) {
  const TestCsd sat = SatTestCsd();
  const TestCsd& c = Csd();
  const std::string log = Path("demo.log"), results = Path("demo.txt");
  struct Case {
    std::string operation;
    std::function<std::int32_t()> call;
  } cases[] = {
      // The SAT's test CSD: its RFC selects the demo service.
      {"CancelaCFDI2022_DEMO",
       [&] {
         // An empty mode with the SAT test RFC still selects the demo operation.
         return FLNX_CancelaCFDI2022("u", sat.rfc.c_str(), "02", "U", "", sat.cer.c_str(), sat.key.c_str(),
                                     sat.password.c_str(), "", results.c_str(), log.c_str());
       }},
      {"AceptaCancelacion_DEMO",
       [&] {
         // The production RFC with the mixed-case "DeMo" also selects the demo; it is matched in
         // any letter case.
         return FLNX_AceptaCancelacion("u", c.rfc.c_str(), "U", c.cer.c_str(), c.key.c_str(), c.password.c_str(),
                                       results.c_str(), log.c_str(), "DeMo");
       }},
      {"GetRelacionados_DEMO",
       [&] {
         return FLNX_GetRelacionados("u", c.rfc.c_str(), "U", c.cer.c_str(), c.key.c_str(), c.password.c_str(),
                                     results.c_str(), log.c_str(), "demo");
       }},
      {"ConsultaCancelacionesPendientes_DEMO",
       [&] { return FLNX_ConsultaCancelacionesPendientesSSL("u", "H&E951128469", results.c_str(), log.c_str(), ""); }},
      // "debug" turns debug lines on and keeps the production service.
      {"RechazaCancelacion",
       [&] {
         // This case checks that another mode value does not select the demo.
         return FLNX_RechazaCancelacion("u", c.rfc.c_str(), "U", c.cer.c_str(), c.key.c_str(), c.password.c_str(),
                                        results.c_str(), log.c_str(), "debug");
       }},
      // No demo twin.
      {"GetStatusCFDI",
       [&] {
         // The SAT test RFC and a "demo" mode together still send the plain name, and no banner is
         // logged.
         return FLNX_GetStatusCFDISSL("u", sat.rfc.c_str(), "XAXX010101000", "1", "U", results.c_str(), log.c_str(),
                                      "demo");
       }},
  };
  UsePac(true);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.operation);
    HttpsPac().Clear();
    AnswerPac(HttpsPac());
    // AnswerPac's default answers make each call succeed with 0.
    EXPECT_EQ(k.call(), 0);
    const RecordedRequest r = HttpsPac().LastRequest();
    EXPECT_EQ(r.Header("SOAPAction"), std::string(kDotNetDefaultNamespace) + k.operation);
    // The operation element carries the _DEMO name too, followed by the blank of the Ns0 layout.
    EXPECT_NE(r.body.find("<ns0:" + k.operation + "> "), std::string::npos);
    EXPECT_NE(r.body.find("</ns0:" + k.operation + "> "), std::string::npos);
    const bool demo = k.operation.ends_with("_DEMO");
    // "_DEMO" is five characters, so "CancelaCFDI2022_DEMO" becomes "CancelaCFDI2022".
    const std::string plain = demo ? k.operation.substr(0, k.operation.size() - 5) : k.operation;
    // The results file has CR LF lines and names the mode and the exported function by its plain
    // name.
    const std::string bytes = ReadBytes(results);
    EXPECT_NE(bytes.find(demo ? "MODO: DEMO\r\n" : "MODO: PROD\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("FUNCTIONCALL: FLNX_" + plain + "\r\n"), std::string::npos);
    const std::vector<std::string> lines = LogLines(log);
    // The banner is ten copies of "##### DEMO " or "##### PROD " followed by a closing "#####".
    const std::string banner = std::string(demo ? "##### DEMO " : "##### PROD ");
    std::string expectedBanner;
    for (int i = 0; i < 10; ++i) expectedBanner += banner;
    expectedBanner += "#####";
    EXPECT_EQ(Contains(lines, expectedBanner), plain != "GetStatusCFDI");
    // "_DEMO" appears only in the request, never in the log.
    for (const std::string& line : lines) EXPECT_EQ(line.find("_DEMO"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace flnx::test
