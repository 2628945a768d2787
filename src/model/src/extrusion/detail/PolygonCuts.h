// Where planar polygons meet: the crossings of a boundary with a plane, the cut segments two polygons share, and
// whether they meet other than along their boundaries.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "core/detail/PlanarPolygon.h"

namespace model::detail::extrusion {

// A cut segment is exactly two points; a list of them is a list of two-point loops.
using CutSegments = std::vector<std::vector<cgmath::Point3<double>>>;

// MakePolygonFrame of the polygon, or nothing when it has no outer loop with a normal.
[[nodiscard]] std::optional<Plane> FaceFrame(const PolygonSet& polygon);

// The box of a face's points and of their drops onto its frame's plane: a point that PointOnBoundary or the in-face
// test (in that frame) accepts lies in it grown by kPlanarTolerance, even for a face that is not quite flat.
[[nodiscard]] cgmath::BBox3<double> FaceReach(const PolygonSet& polygon, const Plane& frame);

// Appends, loop by loop and edge by edge, every loop point within kPlanarTolerance of the plane and every point where
// an edge passes from one side of the plane to the other (both ends farther than kPlanarTolerance from it). An edge
// lying in the plane adds no crossing of its own.
void PlaneCrossings(std::vector<cgmath::Point3<double>>& points,
                    std::span<const std::vector<cgmath::Point3<double>>> loops, const Plane& plane);

// The pieces of the line where the two (non-parallel) planes meet that lie on or inside both polygons, ordered along
// the line; pieces no longer than kPlanarTolerance are dropped. Parallel planes give none.
[[nodiscard]] CutSegments IntersectionSegments(const PolygonSet& a, const Plane& frame_a, const PolygonSet& b,
                                               const Plane& frame_b);
// IntersectionSegments with both frames built from the outer loops; none when either outer loop has no normal.
[[nodiscard]] CutSegments PolygonIntersectionSegments(const PolygonSet& a, const PolygonSet& b);

// Within kPlanarTolerance of an edge of any loop; edges no longer than kPlanarTolerance are skipped.
[[nodiscard]] bool PointOnBoundary(std::span<const std::vector<cgmath::Point3<double>>> loops,
                                   const cgmath::Point3<double>& point);

// The polygons share area (coplanar) or a cut segment that is not on both boundaries (crossing planes); faces that
// only touch along their edges do not intersect.
[[nodiscard]] bool PolygonsIntersect(const PolygonSet& a, const PolygonSet& b);

}  // namespace model::detail::extrusion
