// The result codes of a document and the numbered result values with the keys that name them in
// the results dump and the result files.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "flnx/document.h"  // the codes themselves (enum flnx_result_code)

namespace flnx::timbrado {

// "FLNX_OK", "FLNX_ERROR_WS", ...; "UNK" for a code without a name. Generated from the export
// table with the codes (result_code_names.cpp in the build tree).
std::string_view ResultCodeName(std::int32_t code);

inline constexpr std::int32_t kFirstResultIndex = 1;
inline constexpr std::int32_t kLastResultIndex = 21;

// "DESCERROR" for 1 ... "SATLEYENDA" for 21; empty outside 1..21.
std::string_view ResultKey(std::int32_t index);

// The order of the results dump: the two later stamp values follow SATFECHA.
std::span<const std::int32_t> ResultsDumpOrder();

}  // namespace flnx::timbrado
