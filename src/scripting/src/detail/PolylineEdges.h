// Finding the edges of a drawing context that lie along a polyline: what drawing a polyline or an outline left in
// the context, old edges it ran along included.
#pragma once

#include <span>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "model/Edge.h"
#include "model/Entities.h"

namespace scripting::detail {

// The edges of `context` whose two ends lie on one and the same segment of `points` (model::OnSegment), in the
// context's edge order.
std::vector<model::Edge> FindEdgesOnPolyline(const model::Entities& context,
                                             std::span<const cgmath::Point3<double>> points);

// The edges in the context's edge order, each once: what FindEdgesOnPolyline gives for a polyline right after
// drawing it, from the edges the drawing reported, since that report holds the edges by the same rule.
std::vector<model::Edge> InEdgeOrder(std::vector<model::Edge> edges);

}  // namespace scripting::detail
