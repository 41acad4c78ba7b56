#include "document/result_codes.h"

#include <array>
#include <utility>

namespace flnx::timbrado {
namespace {

constexpr std::pair<std::int32_t, std::string_view> kCodeNames[] = {
    {FLNX_OK, "FLNX_OK"},
    {FLNX_ERROR_UNKVER, "FLNX_ERROR_UNKVER"},
    {FLNX_ERROR_VALIDA, "FLNX_ERROR_VALIDA"},
    {FLNX_ERROR_CSDOPEN, "FLNX_ERROR_CSDOPEN"},
    {FLNX_ERROR_CSDRFC, "FLNX_ERROR_CSDRFC"},
    {FLNX_ERROR_CSDFECHA, "FLNX_ERROR_CSDFECHA"},
    {FLNX_ERROR_KEYOPEN, "FLNX_ERROR_KEYOPEN"},
    {FLNX_ERROR_KEYPWD, "FLNX_ERROR_KEYPWD"},
    {FLNX_ERROR_CSDKEYMATCH, "FLNX_ERROR_CSDKEYMATCH"},
    {FLNX_ERROR_CADENAPIPA, "FLNX_ERROR_CADENAPIPA"},
    {FLNX_ERROR_WS, "FLNX_ERROR_WS"},
    {FLNX_ERROR_NET, "FLNX_ERROR_NET"},
    {FLNX_ERROR_SERVER, "FLNX_ERROR_SERVER"},
    {FLNX_ERROR_MSXML, "FLNX_ERROR_MSXML"},
    {FLNX_ERROR_GENSOAP, "FLNX_ERROR_GENSOAP"},
    {FLNX_ERROR_SETPAC, "FLNX_ERROR_SETPAC"},
    {FLNX_ERROR_NOFILE, "FLNX_ERROR_NOFILE"},
    {FLNX_ERROR_MAXFILESIZE, "FLNX_ERROR_MAXFILESIZE"},
    {FLNX_ERROR_FILLABORT, "FLNX_ERROR_FILLABORT"},
    {FLNX_ERROR_UNPROCESSED, "FLNX_ERROR_UNPROCESSED"},
    {FLNX_ERROR_FIRMASELLO, "FLNX_ERROR_FIRMASELLO"},
    {FLNX_ERROR_LOCALOTRO, "FLNX_ERROR_LOCALOTRO"},
    {FLNX_ERROR_INVALIDRESPONSE, "FLNX_ERROR_INVALIDRESPONSE"},
};

constexpr std::array<std::string_view, 22> kKeys = {
    "",          "DESCERROR",    "ERROR",     "CSDNUMBER", "SELLO",  "CADENA",
    "SATCSDNUMBER", "SATSELLO",  "SATCADENA", "SATUUID",   "SATFECHA", "CSDINI",
    "CSDFIN",    "SNID",         "DISP",      "DLLVERSION", "FECHAXML", "WARN",
    "PAC",       "REVISION",     "SATRFCPROVCERTIF", "SATLEYENDA",
};

constexpr std::int32_t kDumpOrder[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 21, 11, 12, 13, 14, 15, 16, 17, 18, 19};

}  // namespace

std::string_view ResultCodeName(std::int32_t code) {
  for (const auto& [value, name] : kCodeNames)
    if (value == code) return name;
  return "UNK";
}

std::string_view ResultKey(std::int32_t index) {
  if (index < kFirstResultIndex || index > kLastResultIndex) return {};
  return kKeys[static_cast<std::size_t>(index)];
}

std::span<const std::int32_t> ResultsDumpOrder() { return kDumpOrder; }

}  // namespace flnx::timbrado
