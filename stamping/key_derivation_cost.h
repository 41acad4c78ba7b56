// The cost an encrypted key file asks of its password derivation, checked before any derivation
// runs: the file chooses its own iteration count, and a corrupt or hostile one asking for
// billions of rounds would hold the caller for hours.
#pragma once

#include <openssl/x509.h>

#include <cstdint>

namespace flnx {

// Over a thousand times what real key files use (2048 rounds is the common choice).
inline constexpr std::uint64_t kMaxKeyDerivationRounds = 10'000'000;
// scrypt's N * r * p; OpenSSL's default key files use 16384 * 8 * 1.
inline constexpr std::uint64_t kMaxScryptWork = std::uint64_t(1) << 24;

// True when the PBKDF2 or PKCS#12 iteration count, or the scrypt work, is above those limits
// or unreadable. Schemes it does not know are left to the decryption to judge.
bool KeyDerivationTooCostly(const X509_SIG* encrypted);

}  // namespace flnx
