// Finding the edges of a drawing context that lie along a polyline: what drawing a polyline or an outline left in
// the context, old edges it ran along included.
#pragma once

#include <span>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "model/Edge.h"
#include "model/Entities.h"

namespace scripting::detail {

// Whether `point` lies on the segment from `a` to `b`, ends included, within a nanometre; a segment of length zero
// holds no point.
bool OnSegment(const cgmath::Point3<double>& point, const cgmath::Point3<double>& a, const cgmath::Point3<double>& b);

// The edges of `context` whose two ends lie on one and the same segment of `points`, in the context's edge order.
std::vector<model::Edge> FindEdgesOnPolyline(const model::Entities& context,
                                             std::span<const cgmath::Point3<double>> points);

// What FindEdgesOnPolyline finds for the one segment from `a` to `b` right after it was drawn, read from the edges
// the drawing reported instead of searched for: the insertion lists every edge that lies along its segment.
std::vector<model::Edge> EdgesOnDrawnSegment(std::span<const model::Edge> drawn, const cgmath::Point3<double>& a,
                                             const cgmath::Point3<double>& b);

}  // namespace scripting::detail
