// Reading the issuer's private key: a DER PKCS#8 EncryptedPrivateKeyInfo opened with its password.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com_error.h"
#include "stamping/openssl_handles.h"

namespace flnx {

// 0 with `key` replaced, or E_FAIL with `status` and `message` set (-6 unreadable or not an
// encrypted RSA key, -7 wrong password). The password is UTF-8 and is used as its Windows-1252
// bytes. Appends its pieces to `log`; the password never reaches it.
HResult ReadKeyFile(std::string_view path, std::string_view password, EvpPkeyPtr& key, std::int32_t& status,
                    std::string& message, std::string& log);

}  // namespace flnx
