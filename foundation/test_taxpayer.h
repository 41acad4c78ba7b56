// Whether a call goes to the PAC's demo operations: the SAT's published test taxpayers, or the
// mode word "demo".
#pragma once

#include <string_view>

namespace flnx {

// The 31 RFCs joined by ";", in Windows-1252 ("Ñ" is 0xD1).
extern const std::string_view kSatTestRfcList;

// True when the RFC equals one of the listed RFCs exactly, or the mode is "demo" in any letter
// case. An empty RFC is no test taxpayer. Texts are UTF-8.
bool IsTestTaxpayer(std::string_view rfc, std::string_view mode);

}  // namespace flnx
