/*
 * Maps result indexes 1 to 21 to their key names and supplies the order in which the results dump
 * visits them.
 */
#include "document/result_codes.h"

#include <array>

namespace flnx::timbrado {
namespace {

// Slot 0 is padding so an index reads its own position; ResultKey's range check keeps 0 and 22
// out.
constexpr std::array<std::string_view, 22> kKeys = {
    "",          "DESCERROR",    "ERROR",     "CSDNUMBER", "SELLO",  "CADENA",
    "SATCSDNUMBER", "SATSELLO",  "SATCADENA", "SATUUID",   "SATFECHA", "CSDINI",
    "CSDFIN",    "SNID",         "DISP",      "DLLVERSION", "FECHAXML", "WARN",
    "PAC",       "REVISION",     "SATRFCPROVCERTIF", "SATLEYENDA",
};

// All 21 indexes appear once, with 20 and 21 moved right after 10.
constexpr std::int32_t kDumpOrder[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 21, 11, 12, 13, 14, 15, 16, 17, 18, 19};

}  // namespace

std::string_view ResultKey(std::int32_t index) {
  if (index < kFirstResultIndex || index > kLastResultIndex) return {};
  return kKeys[static_cast<std::size_t>(index)];
}

std::span<const std::int32_t> ResultsDumpOrder() { return kDumpOrder; }

}  // namespace flnx::timbrado
