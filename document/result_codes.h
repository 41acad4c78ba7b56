// The result codes of a document and the numbered result values with the keys that name them in
// the results dump and the result files.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace flnx::timbrado {

enum ResultCode : std::int32_t {
  FLNX_OK = 0,
  FLNX_ERROR_UNKVER = -1,
  FLNX_ERROR_VALIDA = -2,
  FLNX_ERROR_CSDOPEN = -3,
  FLNX_ERROR_CSDRFC = -4,
  FLNX_ERROR_CSDFECHA = -5,
  FLNX_ERROR_KEYOPEN = -6,
  FLNX_ERROR_KEYPWD = -7,
  FLNX_ERROR_CSDKEYMATCH = -8,
  FLNX_ERROR_CADENAPIPA = -9,
  FLNX_ERROR_WS = -10,
  FLNX_ERROR_NET = -11,
  FLNX_ERROR_SERVER = -12,
  FLNX_ERROR_MSXML = -14,
  FLNX_ERROR_GENSOAP = -15,
  FLNX_ERROR_SETPAC = -16,
  FLNX_ERROR_NOFILE = -17,
  FLNX_ERROR_MAXFILESIZE = -18,
  FLNX_ERROR_FILLABORT = -19,
  FLNX_ERROR_UNPROCESSED = -20,
  FLNX_ERROR_FIRMASELLO = -21,
  FLNX_ERROR_LOCALOTRO = -22,
  FLNX_ERROR_INVALIDRESPONSE = -23,
};

// "FLNX_OK", "FLNX_ERROR_WS", ...; "UNK" for a code without a name.
std::string_view ResultCodeName(std::int32_t code);

inline constexpr std::int32_t kFirstResultIndex = 1;
inline constexpr std::int32_t kLastResultIndex = 21;

// "DESCERROR" for 1 ... "SATLEYENDA" for 21; empty outside 1..21.
std::string_view ResultKey(std::int32_t index);

// The order of the results dump: the two later stamp values follow SATFECHA.
std::span<const std::int32_t> ResultsDumpOrder();

}  // namespace flnx::timbrado
