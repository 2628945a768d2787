// The geometry behind the arc tool: the points of an arc through three points, the planes an arc through a snapped
// point may lie in, the directions of the edges at a snapped point, and plane and circle tests. All values are in
// world coordinates; nothing here edits the model.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "foundation/cgmath/Plane3.h"
#include "foundation/cgmath/Point.h"
#include "model/Edge.h"
#include "model/InstancePath.h"
#include "tools/ShapeFault.h"
#include "viewport/InputPoint.h"

namespace tools {

using ArcPlane = cgmath::Plane3<double>;

// `segments` + 1 points from `start` to `end` on the circle through `bulge`, running on the side of the chord where
// `bulge` lies; `normal` is the unit normal of the arc's plane. Degenerate when the chord is at most 1e-9 long, the
// bulge lies on the chord's line (or the normal runs along the chord), or a point comes out within 1e-9 of its
// predecessor; outside the range when a point comes out outside the model's coordinate range.
std::expected<std::vector<cgmath::Point3<double>>, ShapeFault> ArcPolyline(const cgmath::Point3<double>& start,
                                                                           const cgmath::Point3<double>& end,
                                                                           const cgmath::Vector3<double>& normal,
                                                                           const cgmath::Point3<double>& bulge,
                                                                           int32_t segments);

// Nothing for (nearly) collinear points.
std::optional<ArcPlane> PlaneThroughPoints(const cgmath::Point3<double>& p0, const cgmath::Point3<double>& p1,
                                           const cgmath::Point3<double>& p2);

// A plane through the chord from `from` to `to` that contains an axis of `path`'s frame, tried blue, red, green.
std::optional<ArcPlane> ChordPlane(const viewport::InputPoint& from, const viewport::InputPoint& to,
                                   const model::InstancePath& path);

// The tolerance is relative to the point's distance from the plane's point once that exceeds 1.
bool IsPointOnPlane(const ArcPlane& plane, const cgmath::Point3<double>& point, double tolerance);

std::optional<double> Circumradius(const cgmath::Point3<double>& a, const cgmath::Point3<double>& b,
                                   const cgmath::Point3<double>& c);

// The edges of the vertex the point snapped to, else the one edge it lies on, else none.
std::vector<model::Edge> EdgesAtInputPoint(const viewport::InputPoint& point);
// Unit directions, start to end in world space, of those edges; zero-length edges are left out.
std::vector<cgmath::Vector3<double>> EdgeDirectionsAt(const viewport::InputPoint& point);
// The plane of the face under the point, then the planes of the faces of the edges at the point; repeats possible.
std::vector<ArcPlane> CandidatePlanesAt(const viewport::InputPoint& point);

// The arc rounding the corner `corner` between the straight edges towards `first` and `second` with `radius`.
struct CornerFilletArc {
  std::vector<cgmath::Point3<double>> points;
  // The arc's middle.
  cgmath::Point3<double> middle;
};
// Nothing when the fillet does not fit: a degenerate or straight corner, no positive radius, or tangent points
// beyond an edge's far end.
std::optional<CornerFilletArc> CornerFillet(const cgmath::Point3<double>& corner, const cgmath::Point3<double>& first,
                                            const cgmath::Point3<double>& second, double radius, int32_t segments);

// Snapped to a point, an edge or a line: faces, axes, directions and shapes do not count.
bool SnapsToPointOrEdge(const viewport::InputPoint& point);

}  // namespace tools
