// The one-shot withholding stamp (FLNX_TimbraRetenciones and its sisters) against the stand-in
// PAC over HTTP and HTTPS: a complete Retenciones 2.0, given as a path or as text, sealed with the
// caller's CSD and stamped under the build's PAC account; the stamped output against the SAT's
// schemas with its TimbreFiscalDigital; the log at argument 8, never a file named after the mode;
// the PAC mode from prodFlag; and every way the XML or the account can fail.
#include <dirent.h>

#include <regex>
#include <set>
#include <string>

#include "builders/builders_test_util.h"
#include "retenciones/retenciones_complete_xml.h"
#include "retenciones/retenciones_document.h"
#include "retenciones/retenciones_lifecycle.h"
#include "retenciones_complements_test.h"
#include "stamping_pipeline/stamping_test.h"

namespace flnx::test {
namespace {

const std::string kSamples = "/samples/ret20/";
const std::string kAccount = "cuenta-retenciones";

std::string Sample(const std::string& name) { return ReadBytes(SatDir() + kSamples + name); }

// The sample with its issuer and date replaced, so that `csd` may seal it today.
std::string ForCsd(std::string xml, const TestCsd& csd) {
  // Each RfcE and FechaExp attribute in the text is rewritten, whatever its former value.
  xml = std::regex_replace(xml, std::regex("RfcE=\"[^\"]*\""), "RfcE=\"" + csd.rfc + "\"");
  return std::regex_replace(xml, std::regex("FechaExp=\"[^\"]*\""), "FechaExp=\"" + Tomorrow() + "\"");
}

// Names of the directory's entries without "." and "..". A directory that cannot be opened gives
// an empty set.
std::set<std::string> FilesIn(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

// The stamped output for the SAT's schemas: Retenciones 2.0, its complements and the stamp.
CommandResult ValidateStamped(const TempDir& dir, const std::string& file) {
  // The TFD schema lives under its own path. Ten complements follow the pattern
  // retencionpago/1/<name>/<name>.xsd. Planes de retiro 1.1 is added separately with its versioned
  // folder name.
  const std::string base = "/esquemas/retencionpago/1/";
  std::vector<std::pair<std::string, std::string>> imports = {
      {"/TimbreFiscalDigital", "/sitio_internet/cfd/TimbreFiscalDigital/TimbreFiscalDigitalv11.xsd"}};
  for (const char* c : {"arrendamientoenfideicomiso", "dividendos", "enajenaciondeacciones", "fideicomisonoempresarial",
                        "intereses", "intereseshipotecarios", "operacionesconderivados", "pagosaextranjeros",
                        "premios", "sectorfinanciero"})
    imports.push_back({base + c, base + c + "/" + c + ".xsd"});
  imports.push_back({base + "planesderetiro11", base + "planesderetiro11/planesderetiro11.xsd"});
  return Xmllint(BundleSchema(dir, imports), file);
}

class TimbraRetenciones : public StampingTest {
 protected:
  // The PAC account variable is set for every test and reset in TearDown before the base class
  // tears down, the reverse of the setup order.
  void SetUp() override {
    StampingTest::SetUp();
    account_.emplace("FLNX_TIMBRARETENCIONES_PAC_USER", kAccount);
  }
  void TearDown() override {
    account_.reset();
    StampingTest::TearDown();
  }
  // The export of the form with every argument; prodFlag 0 (demo) unless given.
  static std::int32_t Timbra(const Form& form, const TestCsd& csd, const std::string& xml, const std::string& out,
                             const std::string& log, const std::string& mode = "", std::int32_t prodFlag = 0) {
    // The first argument is a fixed placeholder string. The rest follow the export's order:
    // prodFlag, certificate, key, password, XML, output, log, mode.
    return PAC_EXPORT(form, TimbraRetenciones, std::string("ignorado"), prodFlag, csd.cer, csd.key, csd.password,
                      xml, out, log, mode);
  }
  std::optional<ScopedEnv> account_;
};

TEST_F(TimbraRetenciones, StampsTheSampleGivenAsPathOrTextOverHttpAndHttps) {
  const TestCsd csd = CsdFor(true);
  for (bool https : {false, true}) {
    for (bool asPath : {true, false}) {
      SCOPED_TRACE(std::string(https ? "https" : "http") + (asPath ? " path" : " text"));
      TempDir dir;
      UsePac(https);
      Answer({});
      const std::string xml = ForCsd(Sample("retenciones20-dividendos-sealed-unstamped.xml"), csd);
      WriteBytes(dir / "in.xml", xml);
      const std::string out = dir / "out.xml", log = dir / "doc.log";
      const Form form{.brand = asPath ? 2 : 1, .wide = !asPath, .ssl = https};
      ASSERT_EQ(Timbra(form, csd, asPath ? dir / "in.xml" : xml, out, log, "debug"), 0)
          << AnsiToUtf8(ReadBytes(log));
      const CommandResult valid = ValidateStamped(dir, out);
      EXPECT_EQ(valid.exitCode, 0) << valid.out;
      EXPECT_EQ(AttributeIn(out, "retenciones:Retenciones", "NoCertificado"), csd.serial);
      EXPECT_EQ(AttributeIn(out, "tfd:TimbreFiscalDigital", "RfcProvCertif"), kStampRfc);
      // The document's log is the call's only log; the mode names no file.
      const std::string text = AnsiToUtf8(ReadBytes(log));
      EXPECT_NE(text.find("|>|FLNXRET_SetUserInfo|" + kAccount + "|demo|<|"), std::string::npos);
      EXPECT_NE(text.find("|*|SetCompleteXML.Info|Nodo Comprobante reemplazado correctamente|*|"), std::string::npos);
      // The key's password must not be written to the log.
      EXPECT_EQ(text.find(csd.password), std::string::npos);
      // The "debug" mode creates no file of that name in the temporary directory or in the working
      // directory.
      EXPECT_FALSE(PathExists(dir / "debug"));
      EXPECT_FALSE(PathExists("debug"));
    }
  }
}

TEST_F(TimbraRetenciones, ProdFlagOneAsksForProductionAnyOtherForDemo) {
  const TestCsd csd = CsdFor(false);  // an ordinary taxpayer: the flag alone decides
  const std::string xml = ForCsd(Sample("retenciones20-dividendos-sealed-unstamped.xml"), csd);
  // Only 1 selects production. The test checks that 0, 2 and -1 all produce the _DEMO SOAP
  // operation and "demo" in the SetUserInfo trace.
  for (std::int32_t flag : {1, 0, 2, -1}) {
    SCOPED_TRACE(flag);
    TempDir dir;
    StandIn& pac = UsePac(false);
    Answer({});
    ASSERT_EQ(Timbra({}, csd, xml, dir / "o.xml", dir / "o.log", "", flag), 0) << AnsiToUtf8(ReadBytes(dir / "o.log"));
    const std::string operation = flag == 1 ? "TimbraRetenciones" : "TimbraRetenciones_DEMO";
    EXPECT_EQ(pac.LastRequest().Header("SOAPAction"), "http://tempuri.org/" + operation);
    EXPECT_NE(pac.LastRequest().body.find("<ns0:usuario>" + kAccount + "</ns0:usuario>"), std::string::npos);
    EXPECT_NE(AnsiToUtf8(ReadBytes(dir / "o.log"))
                  .find("|>|FLNXRET_SetUserInfo|" + kAccount + "|" + (flag == 1 ? "prod" : "demo") + "|<|"),
              std::string::npos);
  }
}

TEST_F(TimbraRetenciones, ModeAndLogPathDecideWhichFilesAppear) {
  const TestCsd csd = CsdFor(true);
  const std::string xml = ForCsd(Sample("retenciones20-dividendos-sealed-unstamped.xml"), csd);
  UsePac(false);
  std::set<std::string> files[2];
  int i = 0;
  for (const char* mode : {"debug", "Debug"}) {
    TempDir dir;
    Answer({});
    ASSERT_EQ(Timbra({}, csd, xml, dir / "o.xml", dir / "o.log", mode), 0);
    files[i++] = FilesIn(dir.path());
  }
  // The mode's case does not change which files appear.
  EXPECT_EQ(files[0], files[1]);
  EXPECT_EQ(files[0].count("o.log"), 1u);

  TempDir quiet;
  Answer({});
  // With an empty log path, the directory holds the same files minus o.log, so nothing else is
  // written in the log's place.
  ASSERT_EQ(Timbra({}, csd, xml, quiet / "o.xml", "", "debug"), 0);
  std::set<std::string> expected = files[0];
  expected.erase("o.log");
  EXPECT_EQ(FilesIn(quiet.path()), expected);
}

// The replacements the stamp accepts: a wrapped root, a document already stamped (its stamp gives
// way to the PAC's), an Addenda without Complemento.
TEST_F(TimbraRetenciones, AcceptedShapesOfTheXml) {
  const TestCsd csd = CsdFor(true);
  const std::string dividendos = ForCsd(Sample("retenciones20-dividendos-sealed-unstamped.xml"), csd);
  // The text from the root element on, dropping the XML declaration, so it can be wrapped or
  // edited as text.
  const std::string body = dividendos.substr(dividendos.find("<retenciones:Retenciones"));
  // The greedy [\s\S]* spans the whole Complemento, which is replaced by an Addenda holding one
  // element.
  std::string noComplemento = std::regex_replace(
      body, std::regex("<retenciones:Complemento>[\\s\\S]*</retenciones:Complemento>"), "<retenciones:Addenda><a/></retenciones:Addenda>");
  UsePac(true);
  struct Case {
    std::string what, xml;
  };
  const Case cases[] = {
      {"wrapped", "<envoltura xmlns:x=\"urn:x\"><x:antes/>" + body + "</envoltura>"},
      {"stamped", ForCsd(Sample("retenciones20-ejemplo-all-complements-tfd.xml"), csd)},
      {"addenda", noComplemento},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Answer({{"TimbraRetenciones_DEMO", {.stamp = R"({"uuid": "0E9A6B1C-2D3F-4A5B-8C7D-9E0F1A2B3C4D"})"}}});
    ASSERT_EQ(Timbra({.ssl = true}, csd, c.xml, dir / "o.xml", dir / "o.log"), 0) << AnsiToUtf8(ReadBytes(dir / "o.log"));
    const std::string stamped = ReadBytes(dir / "o.xml");
    EXPECT_EQ(Occurrences(stamped, "<tfd:TimbreFiscalDigital"), 1u) << stamped;
    EXPECT_EQ(AttributeIn(dir / "o.xml", "tfd:TimbreFiscalDigital", "UUID"), "0E9A6B1C-2D3F-4A5B-8C7D-9E0F1A2B3C4D");
    EXPECT_EQ(stamped.find("envoltura"), std::string::npos);
    const std::string log = AnsiToUtf8(ReadBytes(dir / "o.log"));
    // The log reports a removed TFD for the stamped input and for no other case.
    EXPECT_EQ(log.find("|*|SetCompleteXML.Info|Existing TFD removed|*|") != std::string::npos, c.what == "stamped");
    if (c.what == "addenda") {
      // In the output the Complemento holding the stamp comes before the Addenda.
      EXPECT_LT(stamped.find("<retenciones:Complemento>"), stamped.find("<retenciones:Addenda>"));
    } else {
      // Only the cases without an Addenda are checked against the SAT schemas. The output must at
      // least parse first.
      xml::Document addendaFree;
      ASSERT_TRUE(addendaFree.LoadBytes(stamped));
      const CommandResult valid = ValidateStamped(dir, dir / "o.xml");
      EXPECT_EQ(valid.exitCode, 0) << valid.out;
    }
  }
}

TEST_F(TimbraRetenciones, FailuresOfTheXmlAndOfTheAccount) {
  const TestCsd csd = CsdFor(true);
  const std::string good = ForCsd(Sample("retenciones20-dividendos-sealed-unstamped.xml"), csd);
  UsePac(false);
  struct Case {
    std::string what, xml;
    std::int32_t result;
    std::vector<std::string> lines;  // in the document's log
    bool account = true;
  };
  // The regex's "." matches any character, and each match in the sample is replaced.
  const std::string version =
      std::regex_replace(good, std::regex("Version=\"2.0\""), "Version=\"1.0\"");
  const std::vector<Case> cases = {
      {"version 1.0", version, -19,
       {"|*|Error.Abort|(SetCompleteXML) Operacion Descartada. Comprobante no es version 2.0|*|"}},
      {"not XML", "esto no es XML", -19,
       {"|*|ReadFileContents|Unable to Open File|*|",
        "|*|Error.Abort|(SetCompleteXML) XML invalido. No fue posible interpretar el comprobante|*|"}},
      {"a CFDI", ReadBytes(SatDir() + "/samples/cfdi40/cfdi40-discounts-sealed-unstamped.xml"), -19,
       {"|*|SetCompleteXML.Error|Nodo principal no es un comprobante|*|",
        "|*|Error.Abort|Nodo principal no es un comprobante|*|"}},
      {"empty", "", -19,
       {"|*|SetCompleteXML.Error|Operacion SetCompleteXML descartada. Error al leer el archivo de entrada|*|"}},
      {"no account", good, -16, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Answer({});
    std::optional<ScopedEnv> noAccount;
    // Removes the PAC account variable for this case only, which gives result -16.
    if (!c.account) noAccount.emplace("FLNX_TIMBRARETENCIONES_PAC_USER", std::nullopt);
    EXPECT_EQ(Timbra({}, csd, c.xml, dir / "o.xml", dir / "o.log"), c.result);
    const std::vector<std::string> log = Lines(AnsiToUtf8(ReadBytes(dir / "o.log")));
    for (const std::string& line : c.lines) EXPECT_TRUE(Contains(log, line)) << line;
    EXPECT_FALSE(PathExists(dir / "o.xml"));
    EXPECT_TRUE(HttpPac().Requests().empty());
  }
}

// The replacement itself, on a document of the stamp's kind: the first Retenciones found, the
// placeholder stamp where the Part's order puts it, the refusals leaving the former root.
TEST(RetencionesSetCompleteXML, ReplacesTheBodyAndPutsThePlaceholderStamp) {
  using retenciones::RetencionesDocument;
  const auto make = [] {
    // A withholding document created directly, outside the exports, and released with
    // ReleaseRetencionesDocument at the end of each block.
    return static_cast<RetencionesDocument*>(retenciones::CreateRetencionesDocument(2, "2.0", ""));
  };
  const std::string body = Sample("retenciones20-dividendos-sealed-unstamped.xml");
  {
    RetencionesDocument* doc = make();
    // The root is wrapped in an unknown element. SetCompleteXML takes the first Retenciones it
    // finds.
    retenciones::SetCompleteXML(*doc, "<w>" + body.substr(body.find("<retenciones:Retenciones")) + "</w>");
    ASSERT_FALSE(doc->State.Aborted) << doc->State.AbortText.Text();
    const xml::Node root = FindElementByName("retenciones:Retenciones", doc->Dom.get());
    // The found root hangs directly under the DOM's document element, with no wrapper in between.
    EXPECT_EQ(root.Parent(), doc->Dom->DocumentElement());
    const xml::Node complemento = FindChildByName(root, "retenciones:Complemento");
    // A placeholder TFD with an all-zero UUID is appended after the existing Dividendos inside the
    // Complemento.
    EXPECT_EQ(ChildNames(complemento), (std::vector<std::string>{"dividendos:Dividendos", "tfd:TimbreFiscalDigital"}));
    EXPECT_EQ(GetAttributeValue(FindChildByName(complemento, "tfd:TimbreFiscalDigital"), "UUID"),
              "00000000-0000-0000-0000-000000000000");
    const auto lines = LogLinesSince(*doc, 0);
    EXPECT_TRUE(Contains(lines, "|*|SetCompleteXML.Info|Retenciones v2.0 encontrado|*|"));
    EXPECT_EQ(lines.back(), "|*|SetCompleteXML.Info|Nodo Comprobante reemplazado correctamente|*|");
    // The complement builders go on from the new body, finding what it holds by name.
    FLNX_HANDLE h = reinterpret_cast<FLNX_HANDLE>(static_cast<timbrado::TimbradoBase*>(doc));
    // The new complement goes after the placeholder stamp, in the Complemento found by name.
    FLNXRET_SetComplementoPremios10(h, "18", "1", "1", "0");
    EXPECT_EQ(ChildNames(complemento), (std::vector<std::string>{"dividendos:Dividendos", "tfd:TimbreFiscalDigital",
                                                                  "premios:Premios"}));
    // The replaced body holds no PlataformasTecnologicas root, so the detail is refused with the
    // "call first" tip.
    FLNXRET_AddComplementoPlataformasTecnologicas10DetallesDelServicio(h, "", "", "", "", "", "", "", "", "", "", "",
                                                                       "", "", "", "", "");
    EXPECT_EQ(doc->State.AbortText.Text(),
              "(AddComplementoServiciosPlataformasTecnologicas10ServiciosDetallesDelServicio) Operacion descartada. "
              "Tip: Llamar antes SetComplementoPlataformasTecnologicas10");
    retenciones::ReleaseRetencionesDocument(*doc);
  }
  {
    // A file is decoded by its declared encoding: "ő", which Windows-1252 lacks, survives.
    TempDir dir;
    // The issuer name is set to raw UTF-8 bytes and the declaration forces UTF-8. The attribute
    // must read back as the same bytes.
    std::string text = std::regex_replace(body, std::regex("NomDenRazSocE=\"[^\"]*\""),
                                          "NomDenRazSocE=\"\xC5\x91 \xE2\x82\xAC\"");
    text = std::regex_replace(text, std::regex("<\\?xml[^>]*>"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    WriteBytes(dir / "utf8.xml", text);
    RetencionesDocument* doc = make();
    retenciones::SetCompleteXML(*doc, dir / "utf8.xml");
    EXPECT_EQ(GetAttributeValue(FindElementByName("retenciones:Emisor", doc->Dom.get()), "NomDenRazSocE"),
              "\xC5\x91 \xE2\x82\xAC");
    retenciones::ReleaseRetencionesDocument(*doc);
  }
  {
    // A refusal keeps the template body; a refused document only records the call.
    RetencionesDocument* doc = make();
    const std::string before = Markup(*doc);
    // Unclosed markup aborts the document, and the template body stays as it was.
    retenciones::SetCompleteXML(*doc, "<a>");
    EXPECT_TRUE(doc->State.Aborted);
    EXPECT_EQ(Markup(*doc), before);
    // On the aborted document, a valid body changes nothing. The check below expects only the
    // trace line, which carries the whole body followed by a newline.
    retenciones::SetCompleteXML(*doc, body);
    EXPECT_EQ(Markup(*doc), before);
    const std::string& log = doc->Log.GetLogText();
    const std::string last = "|>|FLNXRET_SetCompleteXML|" + body + "|<|\n";
    // min() keeps substr's start at zero when the log is shorter than the expected line.
    EXPECT_EQ(log.substr(log.size() - std::min(log.size(), last.size())), last);
    retenciones::ReleaseRetencionesDocument(*doc);
  }
}

}  // namespace
}  // namespace flnx::test
