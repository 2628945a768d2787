// The coplanar merge, shared and crossing segments and the swept-overlap test the planner asks of the planar
// region machinery. They stand here until the extrusion folder carries its own forms, which then replace them.
#pragma once

#include <expected>
#include <optional>
#include <vector>

#include "core/detail/PlanarPolygon.h"
#include "model/ModelError.h"
#include "topology/detail/PlannedFace.h"

namespace model::detail::pushpull {

// For every edge of `a` longer than kPlanarTolerance and every edge of `b` whose ends both lie on its line, the
// overlap of the two along that line when it is longer than kPlanarTolerance; in that nested order.
[[nodiscard]] std::vector<PlannedSegment> SharedBoundarySegments(const PolygonSet& a, const PolygonSet& b);

// Within kPlanarTolerance of an edge of some loop.
[[nodiscard]] bool PointOnBoundary(const PolygonSet& polygon, const cgmath::Point3<double>& point);

// The single region covered by two coplanar polygons facing the same way that share a boundary piece and no
// area; nothing when they are not mergeable; "extrusion cannot reconstruct a connected coplanar face" when the
// union is not one region.
[[nodiscard]] std::expected<std::optional<PolygonSet>, ModelError> MergeCoplanar(const PolygonSet& a,
                                                                                 const PolygonSet& b);

// The stretches of the line where the planes of `a` and `b` meet along which both are present (inside or on the
// boundary), sorted along the line; none for parallel planes.
[[nodiscard]] std::vector<PlannedSegment> IntersectionSegments(const PolygonSet& a, const PolygonSet& b);

// Whether `moving`, swept along its outer normal from 0 to `distance`, shares volume with the area of `other`;
// the validation error of `other` when it is unusable.
[[nodiscard]] std::expected<bool, ModelError> SweptOverlap(const PolygonSet& other, const PolygonSet& moving,
                                                           double distance);

// What remains of a closed shell once one face moves: per input face the pieces left of it, the regions of the
// moved face, and the new wall pieces.
struct TrimmedShell {
  std::vector<std::vector<PolygonSet>> pieces;
  std::vector<PolygonSet> cap;
  std::vector<PolygonSet> walls;
};

// Moves face `moving` of the closed shell `faces` by `distance` along its normal and trims the shell around it.
// Not available yet: refuses with "extrusion cannot trim a closed shell yet" until the extrusion folder's shell
// trim takes its place.
[[nodiscard]] std::expected<TrimmedShell, ModelError> Trim(const std::vector<PolygonSet>& faces, size_t moving,
                                                           double distance);

}  // namespace model::detail::pushpull
