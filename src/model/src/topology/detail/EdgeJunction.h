// How the faces around one edge meet: the classification publication and the extrusion planner share.
#pragma once

#include <cstdint>
#include <span>

#include "core/detail/EntityRecord.h"

namespace model::detail {

enum class EdgeJunction : int32_t {
  kUnclassified = 0,  // fewer than three faces
  kBranch = 1,        // one straight sheet through the edge with one branch off it
  kCrossing = 2,      // two sheets crossing, with balanced orientation
  kOther = 3,
};

// Classifies the unit side vectors of the faces at an edge (each face's normal crossed with the edge's direction
// as the face runs it), in edge-use order, with the sum of the uses' orientations (+1 forward, -1 reversed).
[[nodiscard]] EdgeJunction ClassifyEdgeJunction(std::span<const Vector3> sides, int64_t orientation_sum);

}  // namespace model::detail
