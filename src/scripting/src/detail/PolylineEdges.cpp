// Finding the edges of a context that lie along a polyline.
#include "detail/PolylineEdges.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "detail/StopPoint.h"
#include "model/EdgesInBox.h"
#include "model/OnSegment.h"

namespace scripting::detail {

// Each segment asks the context's grid for the edges near it, so a call costs what lies along the polyline rather
// than what the context holds.
std::vector<model::Edge> FindEdgesOnPolyline(const model::Entities& context,
                                             std::span<const cgmath::Point3<double>> points) {
  std::vector<model::EntityId> found;
  for (size_t i = 1; i < points.size(); ++i) {
    StopPoint();
    const cgmath::Point3<double>& a = points[i - 1];
    const cgmath::Point3<double>& b = points[i];
    for (const model::EdgeEnds& edge : model::EdgeEndsInBox(context, model::ReachOfSegment(a, b))) {
      if (model::OnSegment(edge.start_point, a, b) && model::OnSegment(edge.end_point, a, b)) {
        found.push_back(edge.edge);
      }
    }
  }
  std::ranges::sort(found);
  found.erase(std::ranges::unique(found).begin(), found.end());
  std::vector<model::Edge> edges;
  edges.reserve(found.size());
  for (const model::EntityId id : found) edges.emplace_back(context.GetState(), id);
  return edges;
}

std::vector<model::Edge> InEdgeOrder(std::vector<model::Edge> edges) {
  const auto by_id = [](const model::Edge& a, const model::Edge& b) { return a.GetId() < b.GetId(); };
  const auto same_id = [](const model::Edge& a, const model::Edge& b) { return a.GetId() == b.GetId(); };
  std::ranges::sort(edges, by_id);
  edges.erase(std::ranges::unique(edges, same_id).begin(), edges.end());
  return edges;
}

}  // namespace scripting::detail
