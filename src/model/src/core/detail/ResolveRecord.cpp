// Record resolution through a per-thread cache holding a weak reference to the last model state resolved.
#include "core/detail/ResolveRecord.h"

#include "core/detail/ModelState.h"
#include "core/detail/SameOwner.h"

namespace model::detail {
namespace {

// Weak, never owning: the cache keeps the control block alive, so a newer state reusing the address cannot match,
// and it never keeps a closed model alive.
struct ResolutionCache {
  std::weak_ptr<ModelState> state;
  ModelState* pointer = nullptr;
};

thread_local ResolutionCache cache;

}  // namespace

ModelState* ResolveState(const std::weak_ptr<ModelState>& state) {
  if (SameOwner(state, cache.state)) return cache.state.expired() ? nullptr : cache.pointer;
  const std::shared_ptr<ModelState> locked = state.lock();
  if (locked == nullptr) return nullptr;
  cache.state = locked;
  cache.pointer = locked.get();
  return cache.pointer;
}

const EntityRecord* ResolveRecord(const std::weak_ptr<ModelState>& state, EntityId id, bool include_deleted) {
  const ModelState* resolved = ResolveState(state);
  if (resolved == nullptr) return nullptr;
  return include_deleted ? resolved->entities.Find(id) : resolved->entities.FindLive(id);
}

}  // namespace model::detail
