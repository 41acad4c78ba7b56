// A withholding document built through the FLNXRET_ exports, as a C caller builds it: narrow
// (Windows-1252) and wide (UTF-16) entries give the same document, which FLNX_SaveCadena writes
// as xmllint accepts it against the SAT's Retenciones 2.0 schema, with the cadena xsltproc makes;
// FLNXRET_ProcesaDocumento stamps it at the stand-in PAC; its log replays through flnx to the
// same document, except a log holding the date keyword's extra line, which fails validation.
#include <gtest/gtest.h>

#include <cstdio>

#include "flnx/retenciones.h"
#include "stamping_test.h"

namespace flnx::test {
namespace {

// Seven calls with their arguments in UTF-8; the related documents come after the Emisor.
void BuildWithholding(FLNX_HANDLE h, bool wide, const std::string& rfc, const std::string& fecha) {
  // The narrow branch converts only the arguments that may hold non-ASCII text to Windows-1252;
  // plain ASCII literals go in as they are. It mixes FLNXRET_ and Retenciones_ entries, so the
  // byte comparison in the first test covers both kinds of entry.
  if (!wide) {
    const auto a = [](const std::string& s) { return Utf8ToAnsi(s); };
    FLNXRET_SetRetencionesInfo(h, "R17", a(fecha).c_str(), "52000", "14", "");
    FLNXRET_SetRetencionesEmisor(h, a(rfc).c_str(), "ESCUELA KEMPER URGATE", "601");
    Retenciones_SetRetencionesCfdiRetenRelacionados_sc(h, "01", "5FB2822E-396D-4725-8521-CDC4BDD20CCF");
    // Both branches pass nullptr as the fourth Receptor argument, so the narrow and wide entries
    // are also compared on a null argument.
    FLNXRET_SetRetencionesReceptor(h, "Nacional", "COSC8001137NA", a("CARLOS OSORIO PE\xC3\x91" "A").c_str(),
                                   nullptr, "52000", "", "");
    FLNXRET_SetRetencionesPeriodo(h, "01", "12", "2024");
    FLNXRET_SetRetencionesTotales(h, "1000.00", "1000.00", "0.00", "250.00", "", "");
    FLNXRET_AddRetencionesTotalesImpRetenidos(h, "1000.00", "001", "100.00", "01");
    Retenciones_AddRetencionesTotalesImpRetenidos(h, "1000.00", "002", "150.00", "01");
    return;
  }
  const auto w = [](const std::string& s) { return Utf8ToUtf16(s); };
  FLNXRET_SetRetencionesInfoW(h, w("R17").c_str(), w(fecha).c_str(), w("52000").c_str(), w("14").c_str(), u"");
  FLNXRET_SetRetencionesEmisorW(h, w(rfc).c_str(), u"ESCUELA KEMPER URGATE", u"601");
  Retenciones_SetRetencionesCfdiRetenRelacionadosW(h, u"01", u"5FB2822E-396D-4725-8521-CDC4BDD20CCF");
  FLNXRET_SetRetencionesReceptorW(h, u"Nacional", u"COSC8001137NA", u"CARLOS OSORIO PE\u00D1A", nullptr, u"52000",
                                  u"", u"");
  FLNXRET_SetRetencionesPeriodoW(h, u"01", u"12", u"2024");
  FLNXRET_SetRetencionesTotalesW(h, u"1000.00", u"1000.00", u"0.00", u"250.00", u"", u"");
  FLNXRET_AddRetencionesTotalesImpRetenidosW(h, u"1000.00", u"001", u"100.00", u"01");
  Retenciones_AddRetencionesTotalesImpRetenidosW(h, u"1000.00", u"002", u"150.00", u"01");
}

TEST(WithholdingBuilt, NarrowAndWideSaveTheSameDocumentTheSatToolsAccept) {
  TempDir dir;
  // The Certificado attribute is the SAT certificate file as base64 on one line (-A), so no line
  // breaks end up inside the attribute.
  const std::string certificado = test::Run("openssl base64 -A -in " + ShellQuote(SatCer())).out;
  std::vector<std::string> saved;
  for (bool wide : {false, true}) {
    FLNX_HANDLE h = FLNXRET_NewWithLog("2.0", "");
    BuildWithholding(h, wide, "EKU9003173C9", "2024-05-10T10:00:00");
    const std::string p = dir / (wide ? "wide.xml" : "narrow.xml");
    // FLNX_SaveCadena writes the document to p and its cadena to p + ".cadena", which the next
    // lines read.
    FLNX_SaveCadena(h, p.c_str(), kSatNoCertificado.c_str(), certificado.c_str());
    // Value 1 is the status and value 2 the message shown when the status is not FLNX_OK.
    EXPECT_STREQ(FLNXRET_GetValue(h, 1), "FLNX_OK") << FLNXRET_GetValue(h, 2);
    EXPECT_EQ(ReadBytes(p + ".cadena"), Xsltproc(2, p));
    // The related-document pair appearing in the cadena shows it was written even though it was
    // set after the Emisor.
    EXPECT_NE(ReadBytes(p + ".cadena").find("|01|5FB2822E-396D-4725-8521-CDC4BDD20CCF|"), std::string::npos);
    EXPECT_NE(ReadBytes(p).find("CARLOS OSORIO PE\xC3\x91" "A"), std::string::npos);
    saved.push_back(p);
    FLNXRET_Free(h);
  }
  // Byte equality of the narrow and wide files is what proves the two entry kinds give the same
  // document.
  EXPECT_EQ(ReadBytes(saved[0]), ReadBytes(saved[1]));
  EXPECT_EQ(XmllintVerdicts(2, dir.path(), saved), std::vector<bool>(saved.size(), true));
}

class WithholdingStamp : public StampingTest {};

// The SAT's test CSD makes the run ask for the demo action, which is checked against the
// SOAPAction header.
TEST_F(WithholdingStamp, TheBuiltDocumentIsStampedAndValidatesWithItsStamp) {
  const TestCsd csd = CsdFor(true);
  TempDir dir;
  const std::string out = dir / "r.xml";
  FLNX_HANDLE h = FLNXRET_NewWithLog("2.0", Utf8ToAnsi(dir / "r.log").c_str());
  BuildWithholding(h, false, csd.rfc, Tomorrow());
  FLNXRET_SetUserInfo(h, Utf8ToAnsi(kPacUser).c_str(), "");
  EXPECT_EQ(FLNXRET_ProcesaDocumento(h, csd.cer.c_str(), csd.key.c_str(), csd.password.c_str(), out.c_str()), 0)
      << FLNXRET_GetValue(h, 2);
  EXPECT_EQ(HttpPac().LastRequest().Header("SOAPAction"), "http://tempuri.org/TimbraRetenciones_DEMO");
  // Value 9 holds the UUID of the stamp, and value 5 holds the cadena that xsltproc must reproduce
  // from the output.
  EXPECT_EQ(AttributeIn(out, "tfd:TimbreFiscalDigital", "UUID"), FLNXRET_GetValue(h, 9));
  EXPECT_EQ(Xsltproc(2, out), Value(h, 5));
  EXPECT_EQ(XmllintVerdicts(2, dir.path(), {out}), std::vector<bool>{true});
  Retenciones_Free(h);
}

TEST(WithholdingReplay, TheLogRebuildsTheDocumentUnlessItHoldsTheDateLine) {
  // "%zt_date" is the date keyword; a log holding its extra line must stop the replay at the date
  // call.
  for (const std::string fecha : {"2024-05-10T10:00:00", "%zt_date"}) {
    SCOPED_TRACE(fecha);
    TempDir dir;
    const std::string log = dir / "r.log", xml = dir / "r.xml";
    FLNX_HANDLE h = FLNXRET_NewWithLog("2.0", log.c_str());
    BuildWithholding(h, false, "EKU9003173C9", fecha);
    FLNXRET_SaveCurrentXML(h, xml.c_str());
    FLNXRET_Free(h);
    const std::string first = ReadBytes(xml);
    ASSERT_FALSE(first.empty());
    // The built XML is removed, so its presence after the replay proves flnx wrote it again.
    WriteBytes(dir / "replay.txt", ReadBytes(log));
    std::remove(xml.c_str());
    const CommandResult run =
        test::Run("cd " + ShellQuote(dir.path()) + " && " + ShellQuote(BinaryDir() + "/flnx") + " replay.txt");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const std::string runner = ReadBytes(dir / "FLNX_script.log");
    // flnx still exits 0 for the keyword case; the failure shows only as a missing XML and an
    // error line in FLNX_script.log.
    if (fecha == "%zt_date") {
      EXPECT_FALSE(PathExists(xml));
      EXPECT_NE(runner.find("[Error] - Function:FLNXRET_SetComprobanteFecha"), std::string::npos) << runner;
    } else {
      ASSERT_TRUE(PathExists(xml)) << runner;
      // Canonical forms are compared, so differences in serialization that C14N removes do not
      // count against the replay.
      EXPECT_EQ(Canonical(ReadBytes(xml), dir.path()), Canonical(first, dir.path()));
    }
  }
}

}  // namespace
}  // namespace flnx::test
