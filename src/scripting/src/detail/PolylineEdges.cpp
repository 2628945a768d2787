// Finding the edges of a context that lie along a polyline.
#include "detail/PolylineEdges.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "detail/StopPoint.h"
#include "model/EdgesInBox.h"
#include "model/Vertex.h"

namespace scripting::detail {
namespace {

constexpr double kPointTolerance = 1e-9;
constexpr double kParameterTolerance = 1e-9;

double Dot(const cgmath::Vector3<double>& a, const cgmath::Vector3<double>& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Every point OnSegment accepts lies in this box: the parameter reaches past the ends by a fraction of the length
// and the point sits off the line by at most the tolerance; twice both leaves room for rounding.
cgmath::BBox3<double> ReachOfSegment(const cgmath::Point3<double>& a, const cgmath::Point3<double>& b) {
  const double length = std::sqrt(Dot(b - a, b - a));
  const double reach = 2 * (kParameterTolerance * length + kPointTolerance);
  cgmath::BBox3<double> box;
  box.min = {std::min(a.x, b.x) - reach, std::min(a.y, b.y) - reach, std::min(a.z, b.z) - reach};
  box.max = {std::max(a.x, b.x) + reach, std::max(a.y, b.y) + reach, std::max(a.z, b.z) + reach};
  return box;
}

// Ids ascend in the context's edge list; an edge found more than once is listed once.
std::vector<model::Edge> InEdgeOrder(const std::weak_ptr<model::detail::ModelState>& state,
                                     std::vector<model::EntityId> found) {
  std::ranges::sort(found);
  const auto [first, last] = std::ranges::unique(found);
  found.erase(first, last);
  std::vector<model::Edge> edges;
  edges.reserve(found.size());
  for (const model::EntityId id : found) edges.emplace_back(state, id);
  return edges;
}

}  // namespace

bool OnSegment(const cgmath::Point3<double>& point, const cgmath::Point3<double>& a, const cgmath::Point3<double>& b) {
  const cgmath::Vector3<double> along = b - a;
  const double squared = Dot(along, along);
  if (squared == 0) return false;
  const double t = Dot(point - a, along) / squared;
  if (t < -kParameterTolerance || t > 1 + kParameterTolerance) return false;
  const cgmath::Point3<double> foot = a + along * t;
  const cgmath::Vector3<double> off = point - foot;
  return std::sqrt(Dot(off, off)) <= kPointTolerance;
}

// Each segment asks the context's grid for the edges near it, so a call costs what lies along the polyline rather
// than what the context holds.
std::vector<model::Edge> FindEdgesOnPolyline(const model::Entities& context,
                                             std::span<const cgmath::Point3<double>> points) {
  std::vector<model::EntityId> found;
  for (size_t i = 1; i < points.size(); ++i) {
    StopPoint();
    const cgmath::Point3<double>& a = points[i - 1];
    const cgmath::Point3<double>& b = points[i];
    for (const model::EdgeEnds& edge : model::EdgeEndsInBox(context, ReachOfSegment(a, b))) {
      if (OnSegment(edge.start_point, a, b) && OnSegment(edge.end_point, a, b)) found.push_back(edge.edge);
    }
  }
  return InEdgeOrder(context.GetState(), std::move(found));
}

std::vector<model::Edge> EdgesOnDrawnSegment(std::span<const model::Edge> drawn, const cgmath::Point3<double>& a,
                                             const cgmath::Point3<double>& b) {
  if (drawn.empty()) return {};
  std::vector<model::EntityId> found;
  for (const model::Edge& edge : drawn) {
    if (OnSegment(edge.GetStart().GetPosition(), a, b) && OnSegment(edge.GetEnd().GetPosition(), a, b)) {
      found.push_back(edge.GetId());
    }
  }
  return InEdgeOrder(drawn.front().GetState(), std::move(found));
}

}  // namespace scripting::detail
