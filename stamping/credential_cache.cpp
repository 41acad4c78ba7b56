#include "stamping/credential_cache.h"

#include <openssl/err.h>

#include <list>
#include <mutex>
#include <optional>
#include <utility>

namespace flnx {
namespace {

constexpr std::size_t kCapacity = 8;

// Least recently used entries leave first.
template <class Entry>
class Lru {
 public:
  const Entry* Find(const std::string& id) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
      if (it->first != id) continue;
      items_.splice(items_.begin(), items_, it);
      return &items_.front().second;
    }
    return nullptr;
  }
  void Put(const std::string& id, Entry entry) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
      if (it->first == id) {
        items_.erase(it);
        break;
      }
    }
    items_.emplace_front(id, std::move(entry));
    while (items_.size() > kCapacity) items_.pop_back();
  }

 private:
  std::list<std::pair<std::string, Entry>> items_;
};

struct CertEntry {
  X509Ptr cert;
  CsdInfo info;
};

struct Caches {
  std::mutex mutex;
  Lru<CertEntry> certificates;
  Lru<EvpPkeyPtr> keys;
};

// What each thread has found in the shared caches, so that its next look takes no lock. Keys are
// the thread's own copies: OpenSSL keeps an RSA key's blinding state in the key, behind the key's
// own locks, so threads signing with one shared key wait on each other.
struct ThreadCopies {
  Lru<CertEntry> certificates;
  Lru<EvpPkeyPtr> keys;
};

ThreadCopies& ThisThread() {
  thread_local ThreadCopies copies;
  return copies;
}

// This thread's entry for `id`; on its first look, what `copy` makes of the shared cache's entry,
// taken under the shared cache's lock. Null when neither has one (or the copy failed).
template <class Entry, class Copy>
const Entry* ThreadEntry(Lru<Entry>& mine, Lru<Entry>& shared, std::mutex& mutex, const std::string& id, Copy copy) {
  if (const Entry* e = mine.Find(id)) return e;
  std::optional<Entry> made;
  {
    std::lock_guard lock(mutex);
    const Entry* s = shared.Find(id);
    if (s == nullptr) return nullptr;
    made = copy(*s);
  }
  if (!made) return nullptr;
  mine.Put(id, std::move(*made));
  return mine.Find(id);
}

Caches& TheCaches() {
  // Made after OpenSSL's own initialisation, so it is destroyed before OpenSSL's exit handler runs.
  EnsureCryptoInitialized();
  static Caches caches;
  return caches;
}

}  // namespace

std::string CertificateCacheId(std::string_view fileBytes) { return ComputeDigest(DigestKind::Sha256, fileBytes); }

std::string KeyCacheId(std::string_view fileBytes, std::string_view passwordBytes) {
  std::string material = ComputeDigest(DigestKind::Sha256, fileBytes);
  material.append(passwordBytes);
  std::string id = ComputeDigest(DigestKind::Sha256, material);
  OPENSSL_cleanse(material.data(), material.size());
  return id;
}

bool FindCachedCertificate(const std::string& id, X509Ptr& cert, CsdInfo& info) {
  Caches& c = TheCaches();
  const CertEntry* e = ThreadEntry(ThisThread().certificates, c.certificates, c.mutex, id, [](const CertEntry& shared) {
    return X509_up_ref(shared.cert.get()) ? std::optional(CertEntry{X509Ptr(shared.cert.get()), shared.info})
                                          : std::nullopt;
  });
  if (!e || !X509_up_ref(e->cert.get())) return false;
  cert.reset(e->cert.get());
  info = e->info;
  return true;
}

// Threads that missed the same entry together each store what they read; the first one stays, so
// no entry another thread is using is released from under it.
void StoreCachedCertificate(const std::string& id, X509* cert, const CsdInfo& info) {
  if (!X509_up_ref(cert)) return;
  CertEntry entry{X509Ptr(cert), info};
  Caches& c = TheCaches();
  std::lock_guard lock(c.mutex);
  if (c.certificates.Find(id) == nullptr) c.certificates.Put(id, std::move(entry));
}

bool FindCachedKey(const std::string& id, EvpPkeyPtr& key) {
  Caches& c = TheCaches();
  const EvpPkeyPtr* e = ThreadEntry(ThisThread().keys, c.keys, c.mutex, id, [](const EvpPkeyPtr& shared) {
    EvpPkeyPtr copy(EVP_PKEY_dup(shared.get()));
    return copy ? std::optional(std::move(copy)) : std::nullopt;
  });
  if (!e || !EVP_PKEY_up_ref(e->get())) return false;
  key.reset(e->get());
  return true;
}

void StoreCachedKey(const std::string& id, EVP_PKEY* key) {
  if (!EVP_PKEY_up_ref(key)) return;
  EvpPkeyPtr entry(key);
  Caches& c = TheCaches();
  std::lock_guard lock(c.mutex);
  if (c.keys.Find(id) == nullptr) c.keys.Put(id, std::move(entry));
}

X509Ptr DecodeCertificate(std::string_view der) {
  thread_local Lru<X509Ptr> decoded;
  const std::string id(der);
  if (const X509Ptr* hit = decoded.Find(id); hit != nullptr && X509_up_ref(hit->get())) return X509Ptr(hit->get());
  const auto* begin = reinterpret_cast<const unsigned char*>(der.data());
  const unsigned char* p = begin;
  X509Ptr cert(d2i_X509(nullptr, &p, long(der.size())));
  ERR_clear_error();
  if (!cert || p != begin + der.size()) return nullptr;
  if (X509_up_ref(cert.get())) decoded.Put(id, X509Ptr(cert.get()));
  return cert;
}

}  // namespace flnx
