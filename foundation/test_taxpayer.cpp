/*
 * Decides whether a call is a test call. It converts the RFC to Windows-1252 and compares it with
 * each ";"-separated entry of one list, and otherwise checks the mode word.
 */
#include "foundation/test_taxpayer.h"

#include "platform/text.h"

namespace flnx {

const std::string_view kSatTestRfcList =
    "AAA010101AAA;RAQ\xD1" "7701212M3;XIQB891116QE4;CACX7605101P8;KICR630120NX3;WATM640917J45;"
    "MISC491214B86;JUFA7608212V6;XOJI740919U48;KAHO641101B39;IA\xD1L750210963;CA\xD1" "F770131PA3;"
    "XAMA620210DQ5;WERX631016S30;FUNK671228PH6;LI\xD1I920228KS8;EKU9003173C9;H&E951128469;"
    "JES900109Q90;IVD920810GU2;HA\xD1" "930228SM9;L&O950913MSA;KIJ0906199R1;ZU\xD1" "920208KL4;"
    "XIA190128J61;URE180429TM6;IXS7607092R5;S&S051221SE2;IIA040805DZ4;O\xD1O120726RX3;EWE1709045U0";

bool IsTestTaxpayer(std::string_view rfc, std::string_view mode) {
  const std::string ansi = Utf8ToAnsi(rfc);
  // An RFC that converts to empty text skips the list and goes straight to the mode check.
  if (!ansi.empty()) {
    std::string_view list = kSatTestRfcList;
    while (!list.empty()) {
      const auto sep = list.find(';');
      if (list.substr(0, sep) == ansi) return true;
      // The last entry has no ";" after it; substr with npos has already compared it whole before
      // this stops the loop.
      if (sep == std::string_view::npos) break;
      list.remove_prefix(sep + 1);
    }
  }
  return EqualsNoCase(Utf8ToAnsi(mode), "demo");
}

}  // namespace flnx
