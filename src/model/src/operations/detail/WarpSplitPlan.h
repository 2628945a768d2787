// The planar faces that replace a face a vertex move has bent, as planned before anything is written.
#pragma once

#include <map>
#include <vector>

#include "core/detail/EntityRecord.h"
#include "model/Id.h"

namespace model::detail {

// Every vertex the current operation moved, with its position before the move.
using OldPositions = std::map<EntityId, Point3>;

// New faces in creation order; each is its loops (outer loop first), each loop its vertex ids, closed implicitly.
// Loops run in the rotational sense of the old face's loops, so every new face keeps the old front side.
struct WarpSplitPlan {
  std::vector<std::vector<std::vector<EntityId>>> faces;
  friend bool operator==(const WarpSplitPlan&, const WarpSplitPlan&) = default;
};

}  // namespace model::detail
