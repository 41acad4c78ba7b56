// The pieces of the stamping run checked on their own: the stamp's cadena against the SAT's
// samples, the request text around a document that holds a CDATA section, and a Retenciones 2.0
// document through the whole run.
#include <gtest/gtest.h>

#include "stamping/pac_answer.h"
#include "stamping/pac_request.h"
#include "stamping/stamping_pipeline.h"
#include "stamping_test.h"

namespace flnx::test {
namespace {

// The cadena of each sample's stamp equals the one the SAT's stylesheet gave for it.
TEST(TfdCadena, EqualsTheSatStylesheetsForTheSamples) {
  int checked = 0;
  for (const std::string& sample : Samples("cfdi40")) {
    const std::string expectedPath = sample.substr(0, sample.size() - 4) + ".tfd-cadena.txt";
    if (!PathExists(expectedPath)) continue;
    SCOPED_TRACE(BaseName(sample));
    const auto a = [&](const char* name) { return AttributeIn(sample, "tfd:TimbreFiscalDigital", name); };
    EXPECT_EQ(timbrado::TfdCadena(a("UUID"), a("FechaTimbrado"), a("RfcProvCertif"), a("Leyenda"), a("SelloCFD"),
                                  a("NoCertificadoSAT")),
              ReadBytes(expectedPath));
    ++checked;
  }
  EXPECT_GE(checked, 5);
  EXPECT_EQ(timbrado::TfdCadena("U", "F", "R", "L & l", "S", "N"), "||1.1|U|F|R|L & l|S|N||");
}

// A CDATA section in the document ends with "]]>": the request splits it so that the PAC reads the
// document back unchanged.
TEST(TimbraSoapText, ThePacReadsTheDocumentBackUnchanged) {
  TempDir dir;
  const std::string document =
      "<r:Doc xmlns:r=\"urn:r\" a=\"x &amp; &lt;y&gt; \xC3\x91\"><r:t><![CDATA[dato ]] > <b>]]></r:t>"
      "<r:u><![CDATA[]]]]></r:u></r:Doc>";
  const std::string request = timbrado::TimbraSoapText("urn:ns/", "TimbraCFDI", "a&b<c>", document);
  EXPECT_EQ(request.rfind("<SOAP-ENV:Envelope ", 0), 0u);
  EXPECT_NE(request.find("<ns0:usuario>a&amp;b&lt;c&gt;</ns0:usuario>"), std::string::npos);
  WriteBytes(dir / "request.xml", request);
  const CommandResult read =
      test::Run("xmllint --nonet --xpath \"string(//*[local-name()='xml'])\" " + ShellQuote(dir / "request.xml"));
  ASSERT_EQ(read.exitCode, 0);
  EXPECT_EQ(read.out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + document + "\n");
  const CommandResult user =
      test::Run("xmllint --nonet --xpath \"string(//*[local-name()='usuario'])\" " + ShellQuote(dir / "request.xml"));
  EXPECT_EQ(user.out, "a&b<c>\n");
}

std::string Retenciones(const std::string& rfc, const std::string& fecha) {
  return "<retenciones:Retenciones xmlns:retenciones=\"http://www.sat.gob.mx/esquemas/retencionpago/2\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xsi:schemaLocation=\"http://www.sat.gob.mx/esquemas/retencionpago/2 "
         "http://www.sat.gob.mx/esquemas/retencionpago/2/retencionpagov2.xsd\" Version=\"2.0\" "
         "NoCertificado=\"12345678901234567890\" Certificado=\"x\" Sello=\"x\" CveRetenc=\"14\" FechaExp=\"" +
         fecha +
         "\" LugarExpRetenc=\"91778\">"
         "<retenciones:Emisor RfcE=\"" +
         rfc +
         "\" NomDenRazSocE=\"ESCUELA KEMPER URGATE\" RegimenFiscalE=\"601\"/>"
         "<retenciones:Receptor NacionalidadR=\"Extranjero\"><retenciones:Extranjero "
         "NumRegIdTribR=\"998877665544332211\" NomDenRazSocR=\"WORLD &amp; WIDE\"/></retenciones:Receptor>"
         "<retenciones:Periodo MesIni=\"05\" MesFin=\"05\" Ejercicio=\"2024\"/>"
         "<retenciones:Totales MontoTotOperacion=\"1000.00\" MontoTotGrav=\"0\" MontoTotExent=\"1000.00\" "
         "MontoTotRet=\"0\"/><retenciones:Complemento/></retenciones:Retenciones>";
}

class RetencionesRun : public StampingTest {};

// The withholding kind reads RfcE and FechaExp, validates and seals with its own schemas and
// stylesheet, and asks for TimbraRetenciones; the stamp lands in its Complemento.
TEST_F(RetencionesRun, StampsAWithholdingDocument) {
  const TestCsd csd = CsdFor(true);
  const std::string fecha = Tomorrow();
  const std::string out = Path("r.xml");
  TestDocument doc(2, Retenciones(csd.rfc, fecha), Path("r.log"));
  doc.Dom->DocumentElement().SetAttribute("usuario", "demo-user");
  ASSERT_EQ(timbrado::ProcesaDocumento(doc, false, csd.cer, csd.key, csd.password, out), 0)
      << doc.State.StatusText.Text();
  EXPECT_EQ(doc.State.EmisorRfc, csd.rfc);
  EXPECT_EQ(doc.State.Fecha, fecha);
  const RecordedRequest request = Pac(false).LastRequest();
  EXPECT_EQ(request.Header("SOAPAction"), "http://tempuri.org/TimbraRetenciones_DEMO");
  EXPECT_EQ(request.target, "/timbrado/FLNXWS.asmx");
  EXPECT_EQ(Xsltproc(2, out), doc.State.CadenaOriginal.Text());
  xml::Document stamped;
  ASSERT_TRUE(stamped.LoadBytes(ReadBytes(out)));
  EXPECT_EQ(FindElementByName("retenciones:Complemento", &stamped).FirstChild().Name(), "tfd:TimbreFiscalDigital");
  EXPECT_EQ(AttributeIn(out, "tfd:TimbreFiscalDigital", "UUID"), doc.State.Uuid.Text());
  EXPECT_TRUE(HasLine(doc.LogText(), "|>|FLNXRET_ProcesaDocumento|" + csd.cer + "|" + csd.key + "|*****|" + out + "|<|"));
}

}  // namespace
}  // namespace flnx::test
