// The geometric stage of hole normalisation: whether a face's holes need merging, and the outlines of their union
// in the face's plane.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "core/detail/PlanarPolygon.h"
#include "model/Id.h"
#include "model/ModelError.h"

namespace model::detail {

class ModelState;

// The union of a face's holes.
struct HoleUnion {
  // The face's frame (MakePolygonFrame of its loops); all 2D work is in it.
  Plane frame;
  // Per hole, in hole order, the simple polygons it is cut into where it touches itself at a vertex.
  std::vector<PolygonSet> hole_pieces;
  // One simple polygon per connected union of the holes' interiors, in region order.
  PolygonSet outlines;

  // True when, for some hole, an odd number of its pieces holds the point (even-odd each).
  [[nodiscard]] bool Covers(const cgmath::Point2<double>& point) const;
  // Some outline holds the point.
  [[nodiscard]] bool OutlinesCover(const cgmath::Point2<double>& point) const;
};

// Nothing when the face passes the strict hole check. Otherwise the union of its holes, or a geometry error (code 1,
// naming the face) when the face is not planar within 1e-9 ("hole normalization requires a planar face"), a hole
// piece or union region is not a valid polygon (the polygon validation's error), the union would leave part of the
// face enclosed inside a hole ("hole normalization would create unsupported islands"), or its outlines miss part
// of the union along the holes' boundaries ("hole normalization cannot trace a hole that pinches at a vertex").
// Reads the model only. Expects a live face of `context` that passes the lenient hole check.
[[nodiscard]] std::expected<std::optional<HoleUnion>, ModelError> UniteFaceHoles(const ModelState& state, EntityId face,
                                                                                 uint64_t context);

}  // namespace model::detail
