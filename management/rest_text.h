// The texts of the PAC's REST requests: both the account-management client and the taxpayer-data
// lookup build their addresses and bodies from what Windows-1252 can hold, and put the caller's
// values into the address one segment each.
#pragma once

#include <string>
#include <string_view>

namespace flnx {

// The UTF-8 text as it comes back from Windows-1252: characters the code page lacks become "?".
std::string AnsiForm(std::string_view utf8);

// One address segment from a caller's value (its Windows-1252 form, written as UTF-8): every byte
// outside the RFC 3986 unreserved set becomes "%XX", and a segment of dots only is encoded whole,
// so that no value can add a segment, a query or a fragment, or climb the path. "&" gives "%26"
// and "Ñ" "%C3%91"; an empty value gives an empty segment.
std::string PathSegment(std::string_view utf8);

}  // namespace flnx
