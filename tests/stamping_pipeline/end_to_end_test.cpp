// A document stamped through the exports against the stand-in PAC, over HTTP and HTTPS: the
// stamped XML against the SAT's schemas, its seal and the stand-in's stamp against openssl and the
// SAT's stylesheets, the result values, the QR images, and the request the PAC received byte for
// byte for both brands in demo and production.
#include <gtest/gtest.h>

#include "foundation/pac_endpoints.h"
#include "platform/settings.h"
#include "stamping_test.h"

namespace flnx::test {
namespace {

const std::string kTfdXslt =
    "/www.sat.gob.mx/sitio_internet/cfd/TimbreFiscalDigital/cadenaoriginal_TFD_1_1.xslt";

// The stamp the stand-in answers with; its "SAT" seal is made over the document's own Sello.
const std::string kStampOptions =
    R"({"uuid": "6F0A9C52-1D4E-4C8B-9E3A-2B7D5F1C0A11", "fecha": "2025-03-01T10:20:30",
        "leyenda": "Leyenda & prueba"})";

class EndToEnd : public StampingTest {};

TEST_F(EndToEnd, StampsOverHttpAndHttps) {
  TempDir schemaDir;
  std::vector<std::string> fiscalParts;
  for (bool https : {false, true}) {
    SCOPED_TRACE(https ? "https" : "http");
    TempDir dir;
    const std::string out = dir / "factura.xml", log = dir / "factura.log";
    StandIn& pac = UsePac(https);
    Answer({{"TimbraCFDI", {.stamp = kStampOptions}}});
    const TestCsd csd = CsdFor(false);
    {
      Doc doc(2, log);
      Fill(doc, csd);
      ASSERT_EQ(Stamp(doc, csd, out, {.ssl = https}), 0) << Value(doc, 2);

      // The stamped XML: its fiscal part (all but the Addenda, which the schema leaves to each
      // receiver) for the SAT's schemas with the TimbreFiscalDigital, and the seal over the cadena
      // the SAT's stylesheet makes of it.
      xml::Document stamped;
      ASSERT_TRUE(stamped.LoadBytes(ReadBytes(out)));
      xml::Node addenda = FindElementByName("cfdi:Addenda", &stamped);
      ASSERT_TRUE(addenda);
      fiscalParts.push_back(schemaDir / (https ? "https.xml" : "http.xml"));
      addenda.Parent().RemoveChild(addenda);
      WriteBytes(fiscalParts.back(), stamped.Xml());
      const std::string cadena = Xsltproc(1, out);
      EXPECT_EQ(Value(doc, 5), cadena);
      EXPECT_TRUE(VerifiesWith(csd.cer, AttributeIn(out, "cfdi:Comprobante", "Sello"), cadena, dir.path()));
      EXPECT_EQ(AttributeIn(out, "cfdi:Comprobante", "NoCertificado"), csd.serial);
      EXPECT_EQ(Value(doc, 3), csd.serial);

      // The stamp: the values the stand-in gave, its cadena by the SAT's stylesheet, its seal by
      // the "SAT" certificate.
      EXPECT_EQ(Value(doc, 9), "6F0A9C52-1D4E-4C8B-9E3A-2B7D5F1C0A11");
      EXPECT_EQ(Value(doc, 10), "2025-03-01T10:20:30");
      EXPECT_EQ(Value(doc, 20), kStampRfc);
      EXPECT_EQ(Value(doc, 21), "Leyenda & prueba");
      EXPECT_EQ(Value(doc, 6), kStampSerial);
      EXPECT_EQ(Value(doc, 7), AttributeIn(out, "tfd:TimbreFiscalDigital", "SelloSAT"));
      WriteBytes(dir / "tfd.xml", FindElementByName("tfd:TimbreFiscalDigital", &stamped).Xml());
      const CommandResult tfdCadena =
          test::Run(CatalogEnv() + "xsltproc --nonet " + ShellQuote(SatDir() + kTfdXslt) + " " + ShellQuote(dir / "tfd.xml") + " 2>/dev/null");
      EXPECT_EQ(Value(doc, 8), tfdCadena.out);
      EXPECT_TRUE(VerifiesWith(StampCsd().cer, Value(doc, 7), Value(doc, 8), dir.path()));
      EXPECT_EQ(Value(doc, 1), "FLNX_OK");
      EXPECT_EQ(Value(doc, 2), "Comprobante timbrado satisfactoriamente");
      EXPECT_EQ(Value(doc, 18), "Stand-in PAC");
      EXPECT_EQ(Value(doc, 14), "999");
      EXPECT_EQ(Value(doc, 16), AttributeIn(out, "cfdi:Comprobante", "Fecha"));

      // Exactly one stamp, the Complemento's last child; the Addenda stays in the saved XML.
      EXPECT_EQ(CountElements("tfd:TimbreFiscalDigital", &stamped), 1);
      EXPECT_EQ(FindElementByName("cfdi:Complemento", &stamped).LastChild().Name(), "tfd:TimbreFiscalDigital");
      EXPECT_EQ(AttributeIn(out, "pedido:Pedido", "Numero"), "7 & 8");
      EXPECT_EQ(ReadBytes(out).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<cfdi:Comprobante ", 0), 0u);

      // The pictures: the PAC's PNG, and the QR of the verification address as BMP and JPEG.
      EXPECT_EQ(ReadBytes(out + ".png").substr(0, 8), "\x89PNG\r\n\x1a\n");
      const std::string address = CfdiVerificationPage() + "?id=6F0A9C52-1D4E-4C8B-9E3A-2B7D5F1C0A11&re=" +
                                  csd.rfc + "&rr=COSC8001137NA&tt=116.000000&fe=" + Value(doc, 4).substr(336);
      EXPECT_EQ(test::Run("zbarimg --quiet --raw " + ShellQuote(out + ".bmp") + " 2>/dev/null").out, address + "\n");
      EXPECT_EQ(ReadBytes(out + ".jpg").substr(0, 2), "\xFF\xD8");

      const RecordedRequest request = pac.LastRequest();
      EXPECT_EQ(request.tls, https);
      EXPECT_EQ(request.target, "/timbrado/FLNXWS.asmx");
    }
    const std::string text = AnsiToUtf8(ReadBytes(log));
    for (const char* line : {"|*|Timbra.Invoke|Passed|*|", "|*|Timbra.Response|Passed|*|",
                             "|*|Timbra|Completed|*|", "|*|Process|Result|FLNX_OK|*|", "|*|Protocol|http|*|"}) {
      const std::string expected = https && std::string(line) == "|*|Protocol|http|*|" ? "|*|Protocol|https|*|" : line;
      EXPECT_NE(text.find(expected + "\r\n"), std::string::npos) << expected;
    }
    EXPECT_NE(text.find("|>|FLNX_" + std::string(https ? "ProcesaDocumentoSSL" : "ProcesaDocumento") + "|" +
                        csd.cer + "|" + csd.key + "|*****|" + out + "|<|"),
              std::string::npos);
  }
  // One run of xmllint for both: compiling the SAT's catalogues is the slow part.
  EXPECT_EQ(XmllintVerdicts(1, schemaDir.path(), fiscalParts), std::vector<bool>(2, true));
}

// The request of each brand in demo and production: what PrepareTimbraSoap writes around the
// document, the document as the working document holds it minus the stamp and the Addenda.
TEST_F(EndToEnd, TheRequestIsTheExpectedText) {
  struct Case {
    int brand;
    bool demoCsd;
    std::string server;
    bool demo;
    Call call;
  };
  const Case cases[] = {
      {2, false, "", false, {.brand = 2}},
      {2, true, "", true, {.brand = 2, .wide = true}},
      {1, false, "", false, {.brand = 1, .wide = true}},
      {1, true, "prod", true, {.brand = 1}},
      {2, false, "DeMo", true, {.brand = 2, .ssl = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("brand " + std::to_string(c.brand) + (c.demo ? " demo" : " prod") + " server " + c.server);
    TempDir dir;
    const std::string out = dir / "f.xml";
    StandIn& pac = UsePac(c.call.ssl);
    Answer({});
    const TestCsd csd = CsdFor(c.demoCsd);
    Doc doc(c.brand, dir / "f.log");
    Fill(doc, csd, c.server);
    ASSERT_EQ(Stamp(doc, csd, out, c.call), 0) << Value(doc, 2);

    const std::string ns = c.brand == 1 ? std::string(SelvanixServiceNamespace()) : "http://tempuri.org/";
    const std::string operation = std::string("TimbraCFDI") + (c.demo ? "_DEMO" : "");
    const RecordedRequest request = pac.LastRequest();
    EXPECT_EQ(request.target, c.brand == 1 ? "/timbrado/WebService1.asmx" : "/timbrado/FLNXWS.asmx");
    EXPECT_EQ(request.Header("SOAPAction"), ns + operation);
    EXPECT_EQ(request.Header("Content-Type"), "text/xml; charset=utf-8");

    const std::string head =
        "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns0=\"" + ns +
        "\"> <SOAP-ENV:Header/> <SOAP-ENV:Body> <ns0:" + operation +
        "> <ns0:usuario>us&amp;er&lt;\xC3\x91&gt;</ns0:usuario> <ns0:DllVersion>flnx250215v2.0.0.2</ns0:DllVersion>"
        " <ns0:xml><![CDATA[<?xml version=\"1.0\" encoding=\"UTF-8\"?><cfdi:Comprobante ";
    const std::string tail = "]]></ns0:xml> </ns0:" + operation + "> </SOAP-ENV:Body> </SOAP-ENV:Envelope>";
    const std::string& body = request.body;
    ASSERT_GT(body.size(), head.size() + tail.size());
    EXPECT_EQ(body.substr(0, head.size()), head);
    EXPECT_EQ(body.substr(body.size() - tail.size()), tail);
    const std::string sent = body.substr(head.size() - 18, body.size() - tail.size() - head.size() + 18);

    // What was sent is the stamped document without its stamp and its Addenda.
    xml::Document expected;
    ASSERT_TRUE(expected.LoadBytes(ReadBytes(out)));
    for (const char* name : {"tfd:TimbreFiscalDigital", "cfdi:Addenda"}) {
      const xml::Node n = FindElementByName(name, &expected);
      n.Parent().RemoveChild(n);
    }
    EXPECT_EQ(Canonical(sent, dir.path()), Canonical(expected.DocumentElement().Xml(), dir.path()));
    EXPECT_EQ(sent.find("Addenda"), std::string::npos);
    EXPECT_NE(sent.find("Nombre=\"MU\xC3\x91OZ &amp; HIJOS\""), std::string::npos);
    EXPECT_NE(sent.find("pera ]]&gt; fin"), std::string::npos);
    EXPECT_EQ(Value(doc, 2), "Comprobante timbrado satisfactoriamente");
    const std::string log = AnsiToUtf8(ReadBytes(dir / "f.log"));
    EXPECT_NE(log.find(c.demo ? "|*|MODE|##### DEMO ##### DEMO" : "|*|MODE|##### PROD ##### PROD"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace flnx::test
