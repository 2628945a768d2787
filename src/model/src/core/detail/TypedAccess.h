// Typed access for handle accessors: resolve a live record of the handle's type and kind, or fail the CHECK.
#pragma once

#include "core/detail/EntityRecord.h"
#include "core/detail/ResolveRecord.h"
#include "model/Entity.h"

namespace model::detail {

// Fails the CHECK "entity {} does not resolve as its requested type" when `resolved` is false.
void CheckEntityResolves(bool resolved, EntityId id);

// The live record of the handle's id; expects that it exists and has the handle's type.
const EntityRecord& ResolveTyped(const Entity& handle);

// The payload of the handle's record; expects a live record of the handle's type holding `Payload`.
template <typename Payload>
const Payload& ResolvePayload(const Entity& handle) {
  const EntityRecord* record = ResolveRecord(handle.GetState(), handle.GetId(), false);
  const Payload* payload = record == nullptr ? nullptr : record->payload.GetIf<Payload>();
  CheckEntityResolves(payload != nullptr && record->type == handle.GetType() && record->HoldsKindOfType(),
                      handle.GetId());
  return *payload;
}

}  // namespace model::detail
