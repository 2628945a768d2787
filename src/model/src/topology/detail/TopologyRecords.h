// Record reads shared by the topology steps: edge and vertex payloads, and whether an id is a live edge of a context.
#pragma once

#include <cstdint>
#include <utility>

#include "core/detail/ModelState.h"

namespace model::detail {

// The edge payload of a record below the record count, deleted or not; a record of another kind throws
// std::bad_variant_access, which unwinds the caller's writer scope.
inline const EdgeRecord& StoredEdge(const ModelState& state, EntityId edge) {
  return std::as_const(state.entities)[edge].payload.Get<EdgeRecord>();
}

// The position of a vertex record below the record count, deleted or not.
inline const Point3& StoredPosition(const ModelState& state, EntityId vertex) {
  return std::as_const(state.entities)[vertex].payload.Get<VertexRecord>().position;
}

// Not the none id, below the record count, not deleted, and owned by `context`.
inline bool IsLiveEdgeOf(const ModelState& state, uint64_t context, EntityId edge) {
  const EntityRecord* record = state.entities.FindLive(edge);
  return record != nullptr && record->type == EntityType::kEdge && state.FindOwnerContext(edge) == context;
}

}  // namespace model::detail
