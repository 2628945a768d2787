// Turning an id into its record: the one way handles reach records, with a per-thread cache of the last model.
#pragma once

#include <memory>

#include "core/detail/EntityRecord.h"
#include "model/Id.h"

namespace model::detail {

class ModelState;

// Called by each model state as it is destroyed, before its memory goes.
void NoteStateEnded();

// The state behind a weak reference, or null when no owner remains. Never locks on a cache hit.
ModelState* ResolveState(const std::weak_ptr<ModelState>& state);

// The record of `id`, or null when the state is gone, the id is none or beyond the store, its chunk is missing,
// or the record is deleted and `include_deleted` is false. Takes no lock and allocates only on a thread's first call.
const EntityRecord* ResolveRecord(const std::weak_ptr<ModelState>& state, EntityId id, bool include_deleted);

// The payload of the live record of `id` when the record has `type` and holds a `Payload`; otherwise null.
template <typename Payload>
const Payload* ResolveLivePayload(const std::weak_ptr<ModelState>& state, EntityId id, EntityType type) {
  const EntityRecord* record = ResolveRecord(state, id, false);
  return record == nullptr || record->type != type ? nullptr : record->payload.GetIf<Payload>();
}

}  // namespace model::detail
