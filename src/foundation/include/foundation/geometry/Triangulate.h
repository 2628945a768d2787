// Triangulation of planar polygons with holes by ear clipping.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "foundation/cgmath/Point.h"

namespace geometry {

// One closed ring of a polygon: the last point joins the first without being repeated (a repeated one is dropped).
using Ring = std::vector<cgmath::Point2<double>>;

// Splits the polygon whose first ring is the outer boundary and whose other rings are holes into triangles. The rings
// may turn either way. Returns indices into the rings' points concatenated in ring order, three per triangle, every
// triangle counter-clockwise: (b - a) x (c - a) > 0 for its corners a, b, c, whatever the winding of the input.
//
// Repeated and collinear points are left out of the triangles, and so are slivers thinner than rounding between nearly
// collinear points (computed ones, say). A hole whose leftmost point lies outside the outer ring is ignored. Holes may
// touch the outer ring and each other at points. Self-intersecting rings give what triangles the fallbacks for
// degenerate input find: they may overlap, miss parts or be none. The result is empty when no triangle was found: an
// outer ring of fewer than three points or of no area, a non-finite coordinate anywhere, or more than 2^29 points in
// all.
//
// Never asks the run's stop: for callers outside a run, or whose polygons are small.
[[nodiscard]] std::vector<uint32_t> TriangulatePolygon(std::span<const Ring> rings);

// A triangulation the run's stop cut short: no triangles, and not the empty result of a polygon without any.
struct TriangulationStopped {
  friend bool operator==(TriangulationStopped, TriangulationStopped) = default;
};

// As TriangulatePolygon, asking the thread's stop (parallel::StopRequested) between its steps: every few thousand
// points of a ring added or simplified, a hole bridged, an ear tested.
[[nodiscard]] std::expected<std::vector<uint32_t>, TriangulationStopped> TriangulatePolygonUnlessStopped(
    std::span<const Ring> rings);

}  // namespace geometry
