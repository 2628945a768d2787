// Leader texts and linear dimensions that follow the vertices an edit moved.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "core/detail/EntityRecord.h"

namespace model::detail {

class ModelState;
class MutationWriter;

// One moved vertex: where it was and where it is now.
struct VertexMove {
  Point3 from;
  Point3 to;
};

// In `context`, every leader text whose point and every dimension end that lies within 1e-9 of a moved vertex's old
// position takes the vertex's new position; a dimension's offset is made perpendicular to its new ends, and a
// dimension whose ends would come within 1e-9 of each other stays as it was. Screen texts, section planes and the
// annotations in `skip` (those the caller carried itself) are left alone. Edits go through `writer`; the new
// positions must be finite.
void FollowMovedVertices(MutationWriter& writer, const ModelState& state, uint64_t context,
                         std::vector<VertexMove> moves, const std::set<EntityId>& skip);

}  // namespace model::detail
