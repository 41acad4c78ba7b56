// The QR verification address of a stamped document, in the CFDI 4.0 and Retenciones 2.0 forms.
#include <gtest/gtest.h>

#include <string>

#include "document/complete_xml.h"
#include "document/qr_address.h"
#include "ops_test_util.h"
#include "platform/settings.h"

namespace flnx::timbrado {
namespace {

using test::Fixture;
using test::NewDocument;
using test::RootOf;

// The mixed-case UUID appears in the address character for character, with no case change.
constexpr const char* kUuid = "6128396f-C09B-4EC6-8699-43C5D7E3E7AF";

// Loads the complete 4.0 fixture and sets the UUID and seal straight into State, as if the
// document had been stamped.
test::DocumentPtr StampedCfdi() {
  auto doc = NewDocument("4.0", "");
  SetCompleteXML(*doc, Fixture("complete_cfdi40.xml"));
  doc->State.Uuid = kUuid;
  doc->State.Sello = "QUJDREVGR0hJSktMTU5PUA1234567==";
  return doc;
}

TEST(QrAddress, CfdiForm) {
  auto doc = StampedCfdi();
  std::string address;
  ASSERT_EQ(BuildQrVerificationUrl(*doc, address), kS_OK);
  // The receiver's ampersand is written as %26. The total of the fixture appears with six
  // decimals. fe carries the last eight characters of the seal: "234567==".
  EXPECT_EQ(address, CfdiVerificationPage() + "?id=" + kUuid +
                         "&re=EKU9003173C9&rr=H%26E951128469&tt=1160.000000&fe=234567==");
  // The page can be replaced through the environment variable. The default page is checked only
  // when that variable is absent.
  if (!std::getenv("FLNX_CFDI_VERIFICATION_PAGE"))
    EXPECT_EQ(address.substr(0, address.find('?')),
              "https://verificacfdi.facturaelectronica.sat.gob.mx/default.aspx");
}

TEST(QrAddress, TotalsWithSixDecimals) {
  // Each total is written with six decimals and rounded: 12.3456789 becomes 12.345679. The
  // 24-digit value comes out as 10^18, so digits beyond what the conversion keeps are lost.
  const std::pair<const char*, const char*> cases[] = {
      {"1000", "1000.000000"}, {"0.5", "0.500000"}, {"123.45", "123.450000"}, {"0", "0.000000"},
      {"999999999999999999.999999", "1000000000000000000.000000"}, {"12.3456789", "12.345679"}};
  auto doc = StampedCfdi();
  for (const auto& [total, written] : cases) {
    RootOf(*doc).SetAttribute("Total", total);
    std::string address;
    ASSERT_EQ(BuildQrVerificationUrl(*doc, address), kS_OK) << total;
    // Cuts the text between "&tt=" and "&fe="; the 4 skips the length of "&tt=".
    EXPECT_EQ(address.substr(address.find("&tt=") + 4, address.find("&fe=") - address.find("&tt=") - 4), written);
  }
}

TEST(QrAddress, ValuesGoInAsTheyStandButTheAmpersand) {
  auto doc = StampedCfdi();
  // The non-ASCII character in the issuer's Rfc goes in unescaped. Only the receiver's ampersand
  // becomes %26.
  FindElementByName("cfdi:Emisor", doc->Dom.get()).SetAttribute("Rfc", "CAÑF770131PA3");
  FindElementByName("cfdi:Receptor", doc->Dom.get()).SetAttribute("Rfc", "S&S051221SE2");
  std::string address;
  ASSERT_EQ(BuildQrVerificationUrl(*doc, address), kS_OK);
  EXPECT_NE(address.find("&re=CAÑF770131PA3&rr=S%26S051221SE2&tt="), std::string::npos) << address;
}

// Each case spoils one input on a fresh stamped document. The call must return kE_FAIL and leave
// the caller's string as it was, so a partly built address never leaks out.
TEST(QrAddress, FailuresLeaveTheAddressAlone) {
  struct Case {
    const char* name;
    void (*spoil)(CfdiDocument&);
  };
  const Case cases[] = {
      {"other version", [](CfdiDocument& d) { d.State.Version = "3.3"; }},
      {"seal shorter than 8", [](CfdiDocument& d) { d.State.Sello = "1234567"; }},
      {"total not a number", [](CfdiDocument& d) { RootOf(d).SetAttribute("Total", "12,50"); }},
      {"total infinite", [](CfdiDocument& d) { RootOf(d).SetAttribute("Total", "inf"); }},
      {"no receiver", [](CfdiDocument& d) {
         const xml::Node r = FindElementByName("cfdi:Receptor", d.Dom.get());
         RootOf(d).RemoveChild(r);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = StampedCfdi();
    c.spoil(*doc);
    std::string address = "untouched";
    EXPECT_EQ(BuildQrVerificationUrl(*doc, address), kE_FAIL);
    EXPECT_EQ(address, "untouched");
  }
}

// Builds a Retenciones 2.0 document by hand. Construct gives it the withholding kind, and the DOM
// holds the Retenciones element under a TemplateRoot wrapper. The caller supplies the receiver's
// inner element. The issuer Rfc holds an ampersand, written as &amp; in the XML.
struct Withholding : TimbradoBase {
  explicit Withholding(const std::string& receptor, const std::string& version = "2.0") {
    Construct(2, version, "", kKindRetenciones);
    Dom = std::make_unique<xml::Document>();
    EXPECT_TRUE(Dom->LoadXml(
        R"(<TemplateRoot><retenciones:Retenciones xmlns:retenciones="http://www.sat.gob.mx/esquemas/retencionpago/2" Version="2.0">)"
        R"(<retenciones:Emisor RfcE="L&amp;O950913MSA"/><retenciones:Receptor>)" + receptor +
        R"(</retenciones:Receptor><retenciones:Totales MontoTotOperacion="2500.5"/></retenciones:Retenciones></TemplateRoot>)"));
    State.Uuid = "AAAA0000-1111-2222-3333-444455556666";
    State.Sello = "c2VsbG8gZGUgcHJ1ZWJh";
  }
};

TEST(QrAddress, RetencionesForm) {
  std::string address;
  Withholding national(R"(<retenciones:Nacional RfcR="XAXX010101000"/>)");
  ASSERT_EQ(BuildQrVerificationUrl(national, address), kS_OK);
  // This form starts with re, rr and tt and puts id after them, unlike the CFDI form, which starts
  // with id. tt is 2500.5 with six decimals, and fe is the last eight characters of the seal.
  EXPECT_EQ(address, RetencionesVerificationPage() +
                         "?re=L%26O950913MSA&rr=XAXX010101000&tt=2500.500000&id=AAAA0000-1111-2222-3333-444455556666"
                         "&fe=cHJ1ZWJh");

  // A foreign receiver gives nr with its tax id, and no rr part appears.
  Withholding foreign(R"(<retenciones:Extranjero NumRegIdTribR="TAX-123"/>)");
  ASSERT_EQ(BuildQrVerificationUrl(foreign, address), kS_OK);
  EXPECT_NE(address.find("?re=L%26O950913MSA&nr=TAX-123&tt=2500.500000&id="), std::string::npos) << address;
  EXPECT_EQ(address.find("&rr="), std::string::npos);

  // Any version other than 2.0 fails the same way and leaves the address untouched.
  Withholding otherVersion(R"(<retenciones:Nacional RfcR="XAXX010101000"/>)", "1.0");
  address = "untouched";
  EXPECT_EQ(BuildQrVerificationUrl(otherVersion, address), kE_FAIL);
  EXPECT_EQ(address, "untouched");
}

}  // namespace
}  // namespace flnx::timbrado
