// Record resolution through a per-thread cache holding a weak reference to the last model state resolved.
#include "core/detail/ResolveRecord.h"

#include <atomic>

#include "core/detail/ModelState.h"
#include "core/detail/SameOwner.h"

namespace model::detail {
namespace {

// Weak, never owning: the cache keeps the control block alive, so a newer state reusing the address cannot match,
// and it never keeps a closed model alive.
struct ResolutionCache {
  std::weak_ptr<ModelState> state;
  ModelState* pointer = nullptr;
  uint64_t ended_seen = 0;  // `ended_states` when `state` was last seen alive
};

// Counts the states destroyed so far. While it stands where a thread last saw its cached state alive, that state
// still is, and the lookup need not read the state's reference counts: a cache line the threads copying handles
// keep writing, which made every lookup on a busy pool a cache miss.
alignas(64) std::atomic<uint64_t> ended_states{0};

thread_local ResolutionCache cache;

}  // namespace

void NoteStateEnded() {
  ended_states.fetch_add(1, std::memory_order_acq_rel);
}

ModelState* ResolveState(const std::weak_ptr<ModelState>& state) {
  const uint64_t ended = ended_states.load(std::memory_order_acquire);
  if (SameOwner(state, cache.state)) {
    if (ended == cache.ended_seen) return cache.pointer;
    if (cache.state.expired()) return nullptr;
    cache.ended_seen = ended;
    return cache.pointer;
  }
  const std::shared_ptr<ModelState> locked = state.lock();
  if (locked == nullptr) return nullptr;
  cache.state = locked;
  cache.pointer = locked.get();
  cache.ended_seen = ended;
  return cache.pointer;
}

const EntityRecord* ResolveRecord(const std::weak_ptr<ModelState>& state, EntityId id, bool include_deleted) {
  const ModelState* resolved = ResolveState(state);
  if (resolved == nullptr) return nullptr;
  return include_deleted ? resolved->entities.Find(id) : resolved->entities.FindLive(id);
}

}  // namespace model::detail
