// Parsed certificates and decrypted private keys kept for reuse, so that sealing thousands of
// documents with one CSD costs one parse and one key derivation. Entries are keyed by the SHA-256
// of the file's bytes (and, for keys, of the password), so a changed file or another password
// never meets a stale entry. Memory only, a few entries, released at process exit.
#pragma once

#include <string>
#include <string_view>

#include "document/csd_info.h"
#include "stamping/openssl_handles.h"

namespace flnx {

// Identifiers of cache entries: digests, never the secret itself.
std::string CertificateCacheId(std::string_view fileBytes);
std::string KeyCacheId(std::string_view fileBytes, std::string_view passwordBytes);

// On a hit `cert` receives a new reference and `info` a copy of what the reader took from it.
bool FindCachedCertificate(const std::string& id, X509Ptr& cert, CsdInfo& info);
void StoreCachedCertificate(const std::string& id, X509* cert, const CsdInfo& info);
// On a hit `key` receives a new reference.
bool FindCachedKey(const std::string& id, EvpPkeyPtr& key);
void StoreCachedKey(const std::string& id, EVP_PKEY* key);

// The certificate in DER bytes, or null when they hold none or anything after it. Each thread
// keeps the last few it decoded: OpenSSL 3 sets up a public-key decoder under its process-wide
// locks for every certificate it decodes, and a checked document's certificate is mostly the
// one the previous document carried.
X509Ptr DecodeCertificate(std::string_view der);

}  // namespace flnx
