// Joining two coplanar faces that share part of their boundary into one face.
#pragma once

#include <array>
#include <expected>
#include <optional>
#include <vector>

#include "core/detail/PlanarPolygon.h"
#include "model/ModelError.h"

namespace model::detail::extrusion {

// A stretch of boundary, from its first point to its second.
using BoundarySegment = std::array<cgmath::Point3<double>, 2>;

// For every edge of `a` longer than kPlanarTolerance (loop by loop) and every edge of `b` whose both ends lie within
// kPlanarTolerance of that edge's line, the part of the `b` edge that lies along the `a` edge, when it is longer than
// kPlanarTolerance. Nothing is joined or deduplicated.
[[nodiscard]] std::vector<BoundarySegment> SharedBoundarySegments(const PolygonSet& a, const PolygonSet& b);

// The one face covering both polygons, or nothing when they are not to be merged: a polygon without loops or without
// an outer normal, planes that do not coincide or face opposite ways, no shared boundary, overlapping interiors, or
// a union with a point off its own plane (LeavesOuterLoopPlane). A union that fails polygon validation otherwise
// returns that error; one that is not exactly one region fails with "extrusion
// cannot reconstruct a connected coplanar face".
[[nodiscard]] std::expected<std::optional<PolygonSet>, ModelError> MergeCoplanar(const PolygonSet& a,
                                                                                 const PolygonSet& b);

}  // namespace model::detail::extrusion
