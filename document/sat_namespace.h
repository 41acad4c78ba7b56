// The scheme and host that begin every SAT namespace URI and schema location a builder declares.
// The SAT's schemas fix it; the templates carry the same text.
#pragma once

#include <string_view>

namespace flnx::timbrado {

inline constexpr std::string_view kSatNamespaceBase = "http://www.sat.gob.mx";

}  // namespace flnx::timbrado
