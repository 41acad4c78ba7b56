#include "document/document_registry.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <unordered_set>

namespace flnx::timbrado {
namespace {

// Documents are used by one thread each, but different threads create and release their own and
// every call looks its handle up. The set is split by address into shards, each with its own lock
// on a cache line of its own, so threads working on different documents seldom meet on one lock.
constexpr std::size_t kShardBits = 6;

struct alignas(64) Shard {
  std::shared_mutex mutex;
  std::unordered_set<const void*> live;
};

Shard& ShardOf(const void* handle) {
  static Shard* shards = new Shard[std::size_t{1} << kShardBits];  // outlives every static destructor that may free
  const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle));
  return shards[(bits * 0x9E3779B97F4A7C15ull) >> (64 - kShardBits)];
}

}  // namespace

void RegisterDocument(TimbradoBase* doc) {
  Shard& s = ShardOf(doc);
  std::unique_lock lock(s.mutex);
  s.live.insert(doc);
}

void UnregisterDocument(TimbradoBase* doc) {
  Shard& s = ShardOf(doc);
  std::unique_lock lock(s.mutex);
  s.live.erase(doc);
}

TimbradoBase* FindDocument(const void* handle) {
  if (!handle) return nullptr;
  Shard& s = ShardOf(handle);
  std::shared_lock lock(s.mutex);
  if (!s.live.contains(handle)) return nullptr;
  return static_cast<TimbradoBase*>(const_cast<void*>(handle));
}

}  // namespace flnx::timbrado
