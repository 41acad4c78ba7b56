// The check that a certificate and a private key form a CSD pair, shared by the PAC services and
// offered to the host program as FLNX_CerKeyMatch.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace flnx {

// 0 for a pair; the reader's status (-3, -4, -6, -7) when a file could not be read; -8 when they
// are no pair. `status` starts at -20 and `message` empty; only a reader failure changes them.
// Texts are UTF-8; with a non-empty `rfc` the certificate's RFC must equal it.
std::int32_t CerKeyMatch(std::string_view rfc, std::string_view certificatePath, std::string_view keyPath,
                         std::string_view password, std::int32_t& status, std::string& message, std::string& log);

// What the exports do: a fresh status, message and log, all discarded.
std::int32_t CerKeyMatchResult(std::string_view rfc, std::string_view certificatePath, std::string_view keyPath,
                               std::string_view password);

}  // namespace flnx
