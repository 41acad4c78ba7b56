/*
 * Builds OpenSSL certificate stores from the CA bundle and directory that libcurl reports, plus an
 * optional extra CA file, and caches one store per extra-file path for the whole process.
 * SharedTrustStore looks the entry up under a mutex and rebuilds it when the stat stamp of the
 * bundle or the extra file differs from the one taken at build time. The directory is not stamped.
 * A failed build is cached as well, with a null store and its failure, until a stamp changes. Each
 * caller receives its own reference, taken with X509_STORE_up_ref.
 */
#include "platform/http/trust_store.h"

#include <curl/curl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <tuple>

namespace flnx::http {
namespace {

// Where libcurl was built to look for the system's CAs.
struct SystemLocations {
  // Empty when libcurl reports no bundle; Build then skips loading it, and StampOf gives the
  // default stamp.
  std::string bundle;
  std::string directory;
};

// The lambda runs once, on first use; C++ makes that static initialisation thread-safe. It asks a
// fresh easy handle for its built-in CAINFO and CAPATH defaults and copies them into strings
// before the handle is cleaned up.
const SystemLocations& SystemCaLocations() {
  static const SystemLocations locations = [] {
    SystemLocations l;
    if (CURL* h = curl_easy_init()) {
      char* value = nullptr;
      if (curl_easy_getinfo(h, CURLINFO_CAINFO, &value) == CURLE_OK && value != nullptr) l.bundle = value;
      value = nullptr;
      if (curl_easy_getinfo(h, CURLINFO_CAPATH, &value) == CURLE_OK && value != nullptr) l.directory = value;
      curl_easy_cleanup(h);
    }
    return l;
  }();
  return locations;
}

// What identifies a file's content without reading it: a rewritten file gets a new stamp.
using FileStamp = std::tuple<bool, dev_t, ino_t, off_t, long long, long long, long long, long long>;

// An empty path or a failed stat yields the default stamp with false first. A file that stays
// missing therefore compares equal on every call, while one that appears, or is replaced (new
// inode), resized or touched (mtime or ctime down to the nanosecond), compares unequal.
FileStamp StampOf(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
  return {true,
          st.st_dev,
          st.st_ino,
          st.st_size,
          static_cast<long long>(st.st_mtim.tv_sec),
          static_cast<long long>(st.st_mtim.tv_nsec),
          static_cast<long long>(st.st_ctim.tv_sec),
          static_cast<long long>(st.st_ctim.tv_nsec)};
}

// In a built entry, store is non-null exactly when failure is kNone. The stamps record the files
// as they were just before loading.
struct Entry {
  FileStamp bundle;
  FileStamp extra;
  X509_STORE* store = nullptr;
  TrustStoreFailure failure = TrustStoreFailure::kNone;
};

// Fills a store as libcurl fills its own for a verifying exchange, flags included.
Entry Build(const SystemLocations& system, const std::string& extraCaFile) {
  Entry e;
  // Stamping before the load means a file rewritten during the load has a newer stamp than the one
  // recorded, so the next call rebuilds the store.
  e.bundle = StampOf(system.bundle);
  e.extra = StampOf(extraCaFile);
  X509_STORE* store = X509_STORE_new();
  if (store == nullptr) {
    e.failure = TrustStoreFailure::kSystemStore;
    return e;
  }
  // Both system sources are tried, and either one failing marks the store kSystemStore. The extra
  // file is read only once the system CAs have loaded.
  bool systemLoaded = true;
  if (!system.bundle.empty() && X509_STORE_load_file(store, system.bundle.c_str()) != 1) systemLoaded = false;
  if (!system.directory.empty() && X509_STORE_load_path(store, system.directory.c_str()) != 1) systemLoaded = false;
  if (!systemLoaded) {
    e.failure = TrustStoreFailure::kSystemStore;
  } else if (!extraCaFile.empty() && X509_STORE_load_file(store, extraCaFile.c_str()) != 1) {
    e.failure = TrustStoreFailure::kExtraCaFile;
  }
  if (e.failure != TrustStoreFailure::kNone) {
    X509_STORE_free(store);
    return e;
  }
  // PARTIAL_CHAIN lets any certificate in the store, not only a self-signed root, end a chain.
  X509_STORE_set_flags(store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
  e.store = store;
  return e;
}

}  // namespace

X509_STORE* SharedTrustStore(const std::string& extraCaFile, TrustStoreFailure& failure) {
  static std::mutex mutex;
  static auto* stores = new std::map<std::string, Entry>;  // lives as long as the process
  const SystemLocations& system = SystemCaLocations();
  std::lock_guard<std::mutex> lock(mutex);
  auto it = stores->find(extraCaFile);
  // Every call stats both files under the lock, so a change is picked up by the first exchange
  // that follows it.
  if (it == stores->end() || it->second.bundle != StampOf(system.bundle) || it->second.extra != StampOf(extraCaFile)) {
    Entry fresh = Build(system, extraCaFile);
    if (it != stores->end()) {
      X509_STORE_free(it->second.store);  // exchanges under way keep their own references
      // The entry is copied by value, so the map now owns the new store pointer, or a null one
      // after a failed build.
      it->second = fresh;
    } else {
      it = stores->emplace(extraCaFile, fresh).first;
    }
  }
  failure = it->second.failure;
  // A failed up_ref is reported as kSystemStore unless the build already recorded a more specific
  // failure.
  if (it->second.store == nullptr || X509_STORE_up_ref(it->second.store) != 1) {
    if (failure == TrustStoreFailure::kNone) failure = TrustStoreFailure::kSystemStore;
    return nullptr;
  }
  return it->second.store;
}

}  // namespace flnx::http
