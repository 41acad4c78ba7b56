// The stamped-document check on the real stamped samples (with the SAT's certificates and the
// cadenas xsltproc made, as outside oracles), on documents stamped here like a PAC stamps them
// (tests/standins/pac/tfd_stamp.py) with each state 1, 3, 5, 7, and on fixtures that provoke each
// refusal; no certificate file is ever written.
#include <dirent.h>
#include <unistd.h>

#include <regex>

#include "pac_test.h"

namespace flnx::test {
namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// The sealed, unstamped and real stamped samples, with the cadenas made beside them.
const std::string kSamples = SatDir() + "/samples/cfdi40/";
// The UUID given to tfd_stamp.py. The registry request must carry it unchanged.
const std::string kUuid = "6128396F-C09B-4EC6-8699-43C5E5AE3A38";
// The SAT's cadena stylesheet, used by ResealAndStamp to make a seal that holds.
const std::string kCadenaXslt =
    SatDir() + "/www.sat.gob.mx/sitio_internet/cfd/4/cadenaoriginal_4_0/cadenaoriginal_4_0.xslt";

// Throws when the text is absent, so a fixture that would leave the document unchanged fails
// loudly instead of passing. Only the first occurrence is replaced.
std::string ReplaceOnce(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error("fixture text not found: " + from);
  return text.replace(at, from.size(), to);
}

// The value of the first attribute of that name.
std::string AttributeOf(const std::string& xml, const std::string& name) {
  std::smatch m;
  if (!std::regex_search(xml, m, std::regex(" " + name + "=\"([^\"]*)\""))) return {};
  return m[1];
}

// One base64 character changed in the attribute's value (still base64, another signature).
std::string Tampered(const std::string& xml, const std::string& name) {
  const std::string value = AttributeOf(xml, name);
  std::string changed = value;
  // Index 20 must exist, so the value must be longer than 20 characters; seals are. An 'A' becomes
  // 'B' and any other character becomes 'A'.
  changed[20] = changed[20] == 'A' ? 'B' : 'A';
  // Only the named attribute's text is replaced. A copy of the same value in another attribute
  // stays as it is.
  return ReplaceOnce(xml, name + "=\"" + value + "\"", name + "=\"" + changed + "\"");
}

std::vector<std::string> FilesEndingCer(const std::string& dir) {
  std::vector<std::string> found;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      // The length test skips a file named just ".cer". A directory that cannot be opened gives an
      // empty list.
      if (name.size() > 4 && name.substr(name.size() - 4) == ".cer") found.push_back(name);
    }
    closedir(d);
  }
  return found;
}

class StampedCheckTest : public PacTest {
 public:
  void SetUp() override {
    // The logs go into logs, which TearDown then checks for certificate files.
    PacTest::SetUp();
    test::Run("mkdir -p " + ShellQuote(Path("logs")));
  }
  void TearDown() override {
    // The check reads every certificate from memory: nothing beside the logs, nothing here.
    EXPECT_EQ(FilesEndingCer(Path("logs")), std::vector<std::string>{});
    char cwd[4096];
    // The working directory is checked too, since a certificate could be written beside the
    // process.
    EXPECT_EQ(FilesEndingCer(getcwd(cwd, sizeof cwd)), std::vector<std::string>{});
    PacTest::TearDown();
  }

  // A stamping certificate of the kind the SAT uses: its serial number spells NoCertificadoSAT.
  static const TestCsd& Sat() {
    // Made once per process and cached per build folder, so only the first test pays for the key.
    static const TestCsd sat = CachedCsd("satstamp", "SAT970701NN3", "30001000000500009999", "x");
    return sat;
  }

  // The sealed document stamped as a PAC does; returns the stamped text.
  std::string Stamp(const std::string& sealedPath, const std::string& leyenda = "") {
    // The counter gives each stamp in a test its own output file.
    const std::string out = Path("stamped-" + std::to_string(stamps_++) + ".xml");
    // The stamp date matches kPinnedLocal, the pinned clock in Mexico City. The leyenda is passed
    // even when it is empty.
    const CommandResult r =
        test::Run("/usr/bin/python3 " + ShellQuote(PacModuleDir() + "/tfd_stamp.py") + " " + ShellQuote(sealedPath) +
                  " " + ShellQuote(Sat().cer) + " " + ShellQuote(Sat().keyPem) + " " + kUuid +
                  " 2025-02-17T03:05:03 CVD110412TF6 " + ShellQuote(leyenda) + " > " + ShellQuote(out) + " 2>&1");
    // stderr is redirected into the output file, so a failure reports the script's own message.
    if (r.exitCode != 0) throw std::runtime_error("tfd_stamp: " + ReadBytes(out));
    return ReadBytes(out);
  }
  std::string StampedDiscounts() { return Stamp(kSamples + "cfdi40-discounts-sealed-unstamped.xml"); }

  // Seals the text again with the SAT's test CSD (cadena by xsltproc, seal by openssl), then
  // stamps it: fixtures whose content changed but whose seals hold.
  std::string ResealAndStamp(const std::string& text) {
    // The decrypted PEM is written once per test; later reseals reuse it.
    const std::string pem = Path("eku.pem"), doc = Path("reseal.xml");
    const TestCsd eku = SatTestCsd();
    if (!PathExists(pem))
      test::Run("openssl pkcs8 -inform DER -in " + ShellQuote(eku.key) + " -passin pass:" + eku.password + " -out " +
                ShellQuote(pem));
    WriteBytes(doc, text);
    // --nonet makes xsltproc fail rather than fetch anything. The cadena is signed with SHA-256
    // and encoded as a single base64 line.
    const std::string sello =
        test::Run("xsltproc --nonet " + ShellQuote(kCadenaXslt) + " " + ShellQuote(doc) +
                  " 2>/dev/null | openssl dgst -sha256 -sign " + ShellQuote(pem) + " | base64 -w0")
            .out;
    // Only the Sello attribute changes. The certificate and NoCertificado stay those of the SAT
    // test CSD that sealed the sample.
    WriteBytes(doc, ReplaceOnce(text, " Sello=\"" + AttributeOf(text, "Sello") + "\"", " Sello=\"" + sello + "\""));
    return Stamp(doc);
  }

  std::int32_t Check(const std::string& xmlOrPath, const std::string& certificate, bool consult, const std::string& log,
                     Form form = {}) {
    // The default Form is brand 2, narrow and plain. consult becomes 1 or 0 as the export's last
    // argument.
    return PAC_EXPORT(form, ValidaCFDITimbrado, xmlOrPath, log, certificate, std::int32_t(consult ? 1 : 0));
  }
  std::string Log(const std::string& name) { return Path("logs/" + name); }

 private:
  int stamps_ = 0;
};

TEST_F(StampedCheckTest, RealSamplesHoldWithTheSatCertificates) {
  const struct {
    std::string name, certificate;
  } samples[] = {
      {"cfdi40-real-2022", SatDir() + "/samples/sat-certs/00001000000504465028.cer"},
      {"cfdi40-real-2025", SatDir() + "/samples/sat-certs/00001000000708361114.cer"},
      {"cfdi40-testpac-2022", SatDir() + "/samples/sat-certs/30001000000400002495.cer"},
      {"cfdi40-testpac-2024", SatDir() + "/samples/sat-certs/30001000000500003456.cer"},
      {"cfdi40-testpac-2025", SatDir() + "/samples/sat-certs/30001000000500003456.cer"},
      {"cfdi40-simulated-stamp-ampersand-rfc", SatDir() + "/csd/sat-rfc-pac-sc-2019/personas-morales/h&e951128469.cer"},
  };
  for (const auto& s : samples) {
    SCOPED_TRACE(s.name);
    const std::string xml = kSamples + s.name + ".xml", log = Log(s.name + ".debug");
    // With the stamp's certificate the check returns 0 and logs IntermediateState 3.
    EXPECT_EQ(Check(xml, s.certificate, false, log), 0);
    const std::vector<std::string> lines = LogLines(log);
    EXPECT_TRUE(Contains(lines, "|*|FLNX|ValidaCFDITimbrado|TFD.Sello|Valid|*|"));
    EXPECT_TRUE(Contains(lines, "|*|FLNX|ValidaCFDITimbrado|IntermediateState|3|*|"));
    // Both cadenas are the ones xsltproc made with the SAT's stylesheets.
    EXPECT_TRUE(Contains(lines, "|@|FLNX|Transformation|TFD.Cadena.Calculated|" +
                                    ReadBytes(kSamples + s.name + ".tfd-cadena.txt") + "|@|"));
    // The expected cadena goes through the same Windows-1252 step as the log, so only text the log
    // can hold is compared.
    EXPECT_TRUE(Contains(lines, "|@|FLNX|Transformation|CFD.Cadena.Calculated|" +
                                    AnsiToUtf8(Utf8ToAnsi(ReadBytes(kSamples + s.name + ".cadena.txt"))) + "|@|"));
    // Without the stamp's certificate only the issuer's seal is checked.
    EXPECT_EQ(Check(xml, "", false, Log("plain.log")), 0);
    EXPECT_TRUE(Contains(LogLines(Log("plain.log")), "|*|FLNX|ValidaCFDITimbrado|csdPAC.Empty|DissmissValidation|*|"));
    // One changed character of SelloSAT.
    WriteBytes(Path("tampered.xml"), Tampered(ReadBytes(xml), "SelloSAT"));
    // -21 means the stamp seal was refused. The issuer's seal still holds.
    EXPECT_EQ(Check(Path("tampered.xml"), s.certificate, false, Log("tampered.log")), -21);
    EXPECT_TRUE(Contains(LogLines(Log("tampered.log")), "|*|FLNX|ValidaCFDITimbrado|TFD.Sello|Invalid|*|"));
  }
  // A stamp whose SAT certificate is not at hand: the issuer's seal alone.
  EXPECT_EQ(Check(kSamples + "cfdi40-ejemplo-signed-tfd.xml", "", false, Log("ejemplo.log")), 0);
}

// The states add up: 1 with the issuer seal alone, plus 2 when the stamp's certificate checks
// SelloSAT, plus 4 when the registry confirms. For example, "everything" gives 1 + 2 + 4 = 7.
TEST_F(StampedCheckTest, OwnStampsGiveEachState) {
  const std::string stamped = StampedDiscounts();
  const std::string op = "|*|FLNX|ValidaCFDITimbrado|";
  const std::string query = "|*|FLNX|ConsultaEstadoCFDI|";
  const struct {
    std::string name;
    bool certificate, consult;
    Attributes registry;
    std::int32_t result;
    std::vector<std::string> tail;
  } cases[] = {
      {"offline", false, false, {}, 0, {op + "IntermediateState|1|*|", op + "ExitCode|0|*|"}},
      {"stamp seal",
       true,
       false,
       {},
       0,
       {op + "TFD.Sello|Valid|*|", op + "IntermediateState|3|*|", op + "ExitCode|0|*|"}},
      {"registry only",
       false,
       true,
       {{"exitcode", "0"}, {"estadocfdi", "Vigente"}},
       0,
       {query + "ConsultaEstadoCFDI|Process.OK|CFDI encontrado en registros del SAT con estatus VIGENTE|*|",
        query + "IntermediateState|5|*|", query + "ExitCode|0|*|"}},
      {"everything",
       true,
       true,
       {{"exitcode", "0"}, {"estadocfdi", "Vigente"}},
       0,
       {query + "ConsultaEstadoCFDI|Process.OK|CFDI encontrado en registros del SAT con estatus VIGENTE|*|",
        query + "IntermediateState|7|*|", query + "ExitCode|0|*|"}},
      {"not in the registry",
       true,
       true,
       {{"exitcode", "-1"}, {"estadocfdi", "No Encontrado"}},
       -25,
       {query + "ConsultaEstadoCFDI|Process.OK|CFDI no encontrado en registros del SAT|*|"}},
      {"cancelled",
       true,
       true,
       {{"exitcode", "-1"}, {"estadocfdi", "Cancelado"}},
       -26,
       {query + "ConsultaEstadoCFDI|Process.OK|CFDI encontrado en registros del SAT con estatus CANCELADO|*|"}},
      {"no usable answer",
       true,
       true,
       {{"exitcode", "9"}},
       -20,
       {query + "ConsultaEstadoCFDI|Unavailable1|*|", query + "IntermediateState|3|*|", query + "ExitCode|-20|*|"}},
  };
  // Written once; only the wide form sends the text itself.
  WriteBytes(Path("own.xml"), stamped);
  for (const auto& k : cases) {
    for (const Form form :
         {Form{.brand = 2, .wide = false, .ssl = true}, Form{.brand = 1, .wide = true, .ssl = false}}) {
      SCOPED_TRACE(k.name + " brand " + std::to_string(form.brand));
      StandIn& pac = UsePac(form.ssl);
      pac.Clear();
      // The registry answer for this case. An exitcode of 9 with no estadocfdi is the answer that
      // cannot be used.
      AnswerPac(pac, {{"ConsultaEstadoCFDI", {.attributes = k.registry}}});
      const std::string log = Log("own.log");
      // The document itself, not a path, for the wide form.
      EXPECT_EQ(Check(form.wide ? stamped : Path("own.xml"), k.certificate ? Sat().cer : "", k.consult, log, form),
                k.result);
      const std::vector<std::string> lines = LogLines(log);
      // Guards the iterator arithmetic below.
      ASSERT_GE(lines.size(), k.tail.size() + 1);
      // Compares the tail.size() lines just before the last one. For "offline" that is
      // IntermediateState 1 and ExitCode 0.
      EXPECT_EQ(std::vector<std::string>(lines.end() - long(k.tail.size()) - 1, lines.end() - 1), k.tail);
      // The issuer seal is valid in every case, including the registry refusals.
      EXPECT_TRUE(Contains(lines, op + "CFD.Sello|Valid|*|"));
      if (k.consult) {
        const RecordedRequest r = pac.LastRequest();
        // The registry receives the issuer and receiver RFCs, the Total exactly as the document
        // writes it, and the stamp's UUID.
        EXPECT_NE(r.body.find("<ns0:rfcEmisor><![CDATA[EKU9003173C9]]></ns0:rfcEmisor><ns0:rfcReceptor><![CDATA["
                              "COSC8001137NA]]></ns0:rfcReceptor><ns0:Total>" +
                              AttributeOf(stamped, "Total") + "</ns0:Total><ns0:UUID>" + kUuid + "</ns0:UUID>"),
                  std::string::npos);
      } else {
        EXPECT_TRUE(pac.Requests().empty());
      }
    }
  }
  // The registry cannot be reached at all.
  HttpsPac().Clear();
  // Every connection is dropped. An unreachable registry gives the same -20 and Unavailable1 as an
  // unusable answer.
  HttpsPac().Always({.drop = true});
  UsePac(true);
  EXPECT_EQ(Check(Path("own.xml"), "", true, Log("down.log"), {.ssl = true}), -20);
  EXPECT_TRUE(Contains(LogLines(Log("down.log")), "|*|FLNX|ConsultaEstadoCFDI|ConsultaEstadoCFDI|Unavailable1|*|"));
}

// Each form must pass with state 3, so none of these changes may alter the cadenas the seals
// cover.
TEST_F(StampedCheckTest, EquivalentFormsOfAStampedDocumentHold) {
  const std::string stamped = StampedDiscounts();
  const struct {
    std::string name, xml;
  } cases[] = {
      {"default namespace", Replace(Replace(stamped, "cfdi:", ""), "xmlns:cfdi=", "xmlns=")},
      {"lower-case seal and certificate",
       ReplaceOnce(ReplaceOnce(stamped, " Sello=\"", " sello=\""), " Certificado=\"", " certificado=\"")},
      {"empty Leyenda", ReplaceOnce(stamped, " SelloCFD=\"", " Leyenda=\"\" SelloCFD=\"")},
      {"Leyenda", Stamp(kSamples + "cfdi40-discounts-sealed-unstamped.xml", "Leyenda de prueba")},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    WriteBytes(Path("form.xml"), k.xml);
    EXPECT_EQ(Check(Path("form.xml"), Sat().cer, false, Log("form.log")), 0);
    EXPECT_TRUE(Contains(LogLines(Log("form.log")), "|*|FLNX|ValidaCFDITimbrado|IntermediateState|3|*|"));
  }
}

TEST_F(StampedCheckTest, EachRefusalHasItsCode) {
  const std::string stamped = StampedDiscounts();
  const std::string noCertificado = AttributeOf(stamped, "NoCertificado");
  const std::string tfdOpen = "<tfd:TimbreFiscalDigital";
  // The first stamp element, from "<tfd:TimbreFiscalDigital" to its "/>" inclusive (hence + 2).
  // Doubling it makes the "two stamps" fixture.
  const std::string tfd =
      stamped.substr(stamped.find(tfdOpen), stamped.find("/>", stamped.find(tfdOpen)) + 2 - stamped.find(tfdOpen));
  const std::string sello = AttributeOf(stamped, "Sello");
  // 200 characters cut from the root element cannot load as XML. The refusal line repeats exactly
  // that text.
  const std::string broken = stamped.substr(stamped.find("<cfdi:Comprobante"), 200);
  std::string otherSello = sello;
  // Replace below changes every copy of the seal, SelloCFD included. The two still match, so the
  // refusal is -11 for the seal, not -16.
  otherSello[10] = otherSello[10] == 'A' ? 'B' : 'A';
  const struct {
    std::string name, xml, certificate;
    bool consult;
    std::int32_t result;
    std::string line;
  } cases[] = {
      {"not XML", broken, "", false, -3, "XML.Error|Invalid.UnableToLoad|" + broken},
      {"Retenciones", ReadBytes(SatDir() + "/samples/ret20/retenciones20-dividendos-sealed-unstamped.xml"), "", false,
       -4,
       "XML.Content.Error|Not.CFDI.Or.Retencion|retenciones|Retenciones|http://www.sat.gob.mx/esquemas/retencionpago/"
       "2"},
      {"CFDI 3.3", Replace(stamped, "http://www.sat.gob.mx/cfd/4", "http://www.sat.gob.mx/cfd/3"), "", false, -4,
       "XML.Content.Error|Not.CFDI.Or.Retencion|cfdi|Comprobante|http://www.sat.gob.mx/cfd/3"},
      {"version 3.3", ReplaceOnce(stamped, " Version=\"4.0\"", " Version=\"3.3\""), "", false, -5,
       "XML.Content.Error|v3.3|Unsupported"},
      {"empty seal", ReplaceOnce(stamped, " Sello=\"" + sello, " Sello=\""), "", false, -5,
       "XML.Content.Error|Certificate.Or.Sello.Empty"},
      {"no issuer RFC", ReplaceOnce(stamped, " Rfc=\"EKU9003173C9\"", ""), "", false, -13,
       "XML.Content.Error|Emisor.NotFound|RFC.Empty"},
      {"no receptor", ReplaceOnce(stamped, "<cfdi:Receptor ", "<cfdi:Receptora "), "", false, -13,
       "XML.Content.Error|Receptor.NotFound"},
      {"two stamps", ReplaceOnce(stamped, tfd, tfd + tfd), "", false, -5, "XML.Content.Error|TFD.Multiple"},
      {"no stamp", ReadBytes(kSamples + "cfdi40-discounts-sealed-unstamped.xml"), "", false, -5,
       "XML.Content.Error|CFDI.SinTimbre|TFD.RequiredAttribute.Empty"},
      {"stamp without SelloSAT", ReplaceOnce(stamped, " SelloSAT=\"", " SelloSat=\""), "", false, -5,
       "XML.Content.Error|CFDI.SinTimbre|TFD.RequiredAttribute.Empty"},
      {"stamp 1.0", ReplaceOnce(stamped, " Version=\"1.1\"", " Version=\"1.0\""), "", false, -14,
       "XML.TFD.Error|TFD v1.0|Unsupported"},
      {"SelloCFD differs", Tampered(stamped, "SelloCFD"), "", false, -16, "XML.TFD.Error|SelloCFD.Missmatch"},
      {"no certificate inside", ReplaceOnce(stamped, " Certificado=\"MII", " Certificado=\"@@@"), "", false, -5,
       "XML.Content.Certificate.Invalid"},
      {"issuer seal changed", Replace(stamped, sello, otherSello), "", false, -11, "XML.Sello|Invalid"},
      {"another NoCertificado", ReplaceOnce(stamped, noCertificado, "30001000000500003417"), "", false, -11,
       "XML.Sello|Invalid"},
      {"stamp seal changed", Tampered(stamped, "SelloSAT"), Sat().cer, false, -21, "TFD.Sello|Invalid"},
      {"another SAT certificate", stamped, SatDir() + "/samples/sat-certs/30001000000500003456.cer", false, -21,
       "TFD.Sello|Invalid"},
      {"no SAT certificate file", stamped, Path("none.cer"), false, -21, "TFD.Sello|Invalid"},
  };
  // Each case expects a code and the last line the operation logged, which names the refusal.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    WriteBytes(Path("case.xml"), k.xml);
    const std::string log = Log("case.log");
    EXPECT_EQ(Check(Path("case.xml"), k.certificate, k.consult, log), k.result);
    // Only the operation's own lines are kept, so the last one is the reason for the refusal.
    const std::vector<std::string> lines = OperationLines(log, "ValidaCFDITimbrado");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "|*|FLNX|ValidaCFDITimbrado|" + k.line + "|*|");
  }
  // Why the seal was refused.
  WriteBytes(Path("case.xml"), ReplaceOnce(stamped, noCertificado, "30001000000500003417"));
  // The return code was checked above; here only the reason is read.
  Check(Path("case.xml"), "", false, Log("why.log"));
  // The embedded certificate's serial, 30001000000500003416, is reported against the changed
  // NoCertificado.
  EXPECT_TRUE(Contains(LogLines(Log("why.log")),
                       "|*|FLNX|ValidaCFDITimbrado|VerifySignature|"
                       "Certificate.NoCertificado.Mismatch|30001000000500003416|*|"));
  WriteBytes(Path("case.xml"), stamped);
  // A SAT certificate other than the one that stamped the document is reported by its own serial.
  Check(Path("case.xml"), SatDir() + "/samples/sat-certs/30001000000500003456.cer", false, Log("why.log"));
  EXPECT_TRUE(Contains(LogLines(Log("why.log")),
                       "|*|FLNX|ValidaCFDITimbrado|VerifySignature|"
                       "Certificate.NoCertificadoSAT.Mismatch|30001000000500003456|*|"));
  // A path that names no file is read as the document itself.
  EXPECT_EQ(Check(Path("none.xml"), "", false, Log("missing.log")), -3);
}

// Fixtures resealed so their seals hold, yet the registry query needs Total and the receiver's
// RFC. The check refuses before sending anything.
TEST_F(StampedCheckTest, RegistryNeedsTotalAndReceiverRfc) {
  const std::string sealed = ReadBytes(kSamples + "cfdi40-discounts-sealed-unstamped.xml");
  // The attribute with its leading space, so ReplaceOnce removes it completely.
  const std::string total = " Total=\"" + AttributeOf(sealed, "Total") + "\"";
  const struct {
    std::string name, xml, line;
  } cases[] = {
      {"no Total", ResealAndStamp(ReplaceOnce(sealed, total, "")), "XML.Content.Error|Total.Empty"},
      {"no receiver RFC", ResealAndStamp(ReplaceOnce(sealed, " Rfc=\"COSC8001137NA\"", "")),
       "XML.Content.Error|Receptor.Rfc.Empty"},
  };
  AnswerPac(HttpPac());
  UsePac(false);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    WriteBytes(Path("case.xml"), k.xml);
    // The seals hold: without the registry the check passes.
    EXPECT_EQ(Check(Path("case.xml"), Sat().cer, false, Log("case.log")), 0);
    // Asking for the registry turns the same document into -5.
    EXPECT_EQ(Check(Path("case.xml"), Sat().cer, true, Log("case.log")), -5);
    EXPECT_EQ(OperationLines(Log("case.log"), "ValidaCFDITimbrado").back(),
              "|*|FLNX|ValidaCFDITimbrado|" + k.line + "|*|");
  }
  // No request was ever sent: the refusal comes before the query.
  EXPECT_TRUE(HttpPac().Requests().empty());
}

}  // namespace
}  // namespace flnx::test
