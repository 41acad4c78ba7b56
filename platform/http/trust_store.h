// The certificates HTTPS exchanges trust: the system's CA bundle and directory, as libcurl itself
// would load them, plus the extra CA file named by FLNX_CA_FILE. Loading the system bundle costs
// tens of milliseconds, so each store is built once per process and shared, read-only, by every
// exchange on any thread; a store is built again when one of its files changes.
#pragma once

#include <openssl/types.h>

#include <string>

namespace flnx::http {

enum class TrustStoreFailure { kNone, kSystemStore, kExtraCaFile };

// A new reference to the shared store for `extraCaFile` (empty: none), for SSL_CTX_set1_cert_store
// or X509_STORE_free; nullptr with the failure when a file does not load.
X509_STORE* SharedTrustStore(const std::string& extraCaFile, TrustStoreFailure& failure);

}  // namespace flnx::http
