#include "document/document_registry.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_set>

namespace flnx::timbrado {
namespace {

// Documents are used by one thread each, but different threads create and release their own.
struct Registry {
  std::shared_mutex mutex;
  std::unordered_set<const void*> live;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // outlives every static destructor that may free
  return *registry;
}

}  // namespace

void RegisterDocument(TimbradoBase* doc) {
  Registry& r = TheRegistry();
  std::unique_lock lock(r.mutex);
  r.live.insert(doc);
}

void UnregisterDocument(TimbradoBase* doc) {
  Registry& r = TheRegistry();
  std::unique_lock lock(r.mutex);
  r.live.erase(doc);
}

TimbradoBase* FindDocument(const void* handle) {
  if (!handle) return nullptr;
  Registry& r = TheRegistry();
  std::shared_lock lock(r.mutex);
  if (!r.live.contains(handle)) return nullptr;
  return static_cast<TimbradoBase*>(const_cast<void*>(handle));
}

}  // namespace flnx::timbrado
