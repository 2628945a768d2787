// A face's loop corners and whether the face lies in the plane of its outer loop.
#pragma once

#include <utility>
#include <vector>

#include "model/Id.h"

namespace model::detail {

class ModelState;

// One edge use of a loop: its edge and the vertex at which the use starts (the edge's end for a reversed use).
struct LoopCorner {
  EntityId edge;
  EntityId vertex;
  friend bool operator==(const LoopCorner&, const LoopCorner&) = default;
};

// The corners of every loop of the face, outer loop first, each loop in edge-use order. Unlike LoopVertices,
// nothing is dropped: corner k and corner k+1 bound the loop's position k. Expects `face` to name a face record.
[[nodiscard]] std::vector<std::vector<LoopCorner>> FaceLoopCorners(const ModelState& state, EntityId face);

// Every corner of every loop within the planar tolerance of the plane through the outer loop's first corner,
// normal to the outer loop's Newell normal. A face without loops or without an outer-loop normal is not planar.
[[nodiscard]] bool IsFacePlanar(const ModelState& state, EntityId face);

}  // namespace model::detail
