// The call frame's pure parts: the code reading, values kept on one line, the request pieces and
// the addresses by brand.
#include <gtest/gtest.h>

#include "foundation/pac_endpoints.h"
#include "foundation/soap_envelope.h"
#include "services/pac_call_frame.h"

namespace flnx::misc {
namespace {

// Cases cover whitespace, signs, trailing text and overflow: values past the int32 range saturate,
// so "99999999999" reads as 2147483647, and a sign followed by a space reads as 0.
TEST(PacFrame, CodesReadAsAtoiDoes) {
  const struct {
    std::string_view text;
    std::int32_t value;
  } cases[] = {
      {"0", 0},
      {"-5abc", -5},
      {" 7", 7},
      {"\t\r\n-12x", -12},
      {"", 0},
      {"00", 0},
      {"abc", 0},
      {"+3", 3},
      {"- 3", 0},
      {"2147483647", 2147483647},
      {"99999999999", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-99999999999", -2147483647 - 1},
  };
  for (const auto& c : cases) EXPECT_EQ(LeadingInteger(c.text), c.value) << c.text;
}

TEST(PacFrame, ResultValuesStayOnOneLine) {
  // CR, LF, tab, DEL and 0x01 each become one space, so "\r\n" leaves two spaces between a and b.
  EXPECT_EQ(OneLineValue("a\r\nb\tc\x7F"
                         "d\x01"),
            "a  b c d ");
  // Multi-byte UTF-8 sequences pass through untouched.
  EXPECT_EQ(OneLineValue("Cancelaci\xC3\xB3n \xE2\x82\xAC"), "Cancelaci\xC3\xB3n \xE2\x82\xAC");
}

TEST(PacFrame, CDataKeepsEveryValueAndPlainTextIsEscaped) {
  EXPECT_EQ(CDataSection(""), "<![CDATA[]]>");
  // Each "]]>" is cut after "]]", closing the section and opening a new one before ">", so no
  // section holds the terminator.
  EXPECT_EQ(CDataSection("a]]>b"), "<![CDATA[a]]]]><![CDATA[>b]]>");
  EXPECT_EQ(CDataSection("]]>]]>"), "<![CDATA[]]]]><![CDATA[>]]]]><![CDATA[>]]>");
  EXPECT_EQ(CDataSection("]]]>"), "<![CDATA[]]]]]><![CDATA[>]]>");
  // Only &, < and > are escaped; quotes stay as they are.
  EXPECT_EQ(EscapeCharacterData("a&b<c>d\"e'"), "a&amp;b&lt;c&gt;d\"e'");
}

TEST(PacFrame, AddressesByBrandAndService) {
  const struct {
    std::int32_t brand;
    PacService service;
    std::string path;
    std::string_view ns;
  } cases[] = {
      {1, PacService::Cancelaciones, "/timbrado/CancelacionesWS.asmx", SelvanixServiceNamespace()},
      {1, PacService::SatSelfService, "/timbrado/SatSelfService.asmx", SelvanixSelfServiceNamespace()},
      {1, PacService::WebService1, "/timbrado/WebService1.asmx", SelvanixServiceNamespace()},
      {2, PacService::Cancelaciones, "/timbrado/FLNXWS.asmx", kDotNetDefaultNamespace},
      {2, PacService::SatSelfService, "/timbrado/FLNXWS.asmx", kDotNetDefaultNamespace},
      {7, PacService::WebService1, "/timbrado/FLNXWS.asmx", kDotNetDefaultNamespace},
  };
  for (const auto& c : cases) {
    // Brand 1 gets a path and namespace per service, while brands 2 and 7 share one path and the
    // default namespace.
    const PacAddress a = PacAddressFor(c.brand, c.service, "Op_DEMO");
    EXPECT_EQ(a.path, c.path);
    EXPECT_EQ(a.ns, c.ns);
    EXPECT_EQ(a.ns.back(), '/');
    EXPECT_EQ(a.operation, "Op_DEMO");
    // The action joins namespace and operation with no separator, which relies on the trailing
    // slash checked above.
    EXPECT_EQ(a.action, std::string(c.ns) + "Op_DEMO");
  }
  EXPECT_NE(SelvanixServiceNamespace(), SelvanixSelfServiceNamespace());
  EXPECT_EQ(DemoBanner(true).size(), 116u);
  // Only the opening of the production banner is compared.
  EXPECT_EQ(DemoBanner(false).substr(0, 22), "##### PROD ##### PROD ");
}

}  // namespace
}  // namespace flnx::misc
