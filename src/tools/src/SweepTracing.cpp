// Tracing a sweep path: the path follows the pointer along connected edges of the active context. Hovering an edge
// further along a chain without forks takes the whole chain up to it; hovering an edge of the path cuts the path
// back to it. Each step looks only at the edges meeting the path's end, so the cost does not grow with the context.
#include <algorithm>
#include <cstddef>
#include <set>

#include "detail/ElementHandles.h"
#include "tools/SweepTool.h"

namespace tools {
namespace {

constexpr size_t kMaxPathEdges = 4095;
constexpr std::string_view kTraceRefusal = "Touch the next connected edge; choose branches explicitly.";

bool Touches(const model::Edge& edge, const model::Vertex& vertex) {
  return edge.GetStart() == vertex || edge.GetEnd() == vertex;
}

model::Vertex FarEnd(const model::Edge& edge, const model::Vertex& near) {
  return edge.GetStart() == near ? edge.GetEnd() : edge.GetStart();
}

std::vector<cgmath::Point3<double>> PositionsOf(const std::vector<model::Vertex>& vertices) {
  std::vector<cgmath::Point3<double>> points;
  points.reserve(vertices.size());
  for (const model::Vertex& vertex : vertices) points.push_back(vertex.GetPosition());
  return points;
}

}  // namespace

ToolVoidResult SweepTool::TraceToPointer(ToolContext& context, cgmath::Point2<float> position) {
  auto picked = PickUnderPointer(context, position, false);
  if (!picked) return std::unexpected(picked.error());
  if (!*picked) return {};
  const auto target = detail::As<model::Edge>(**picked);

  if (const auto at = std::ranges::find(path_edges_, target); at != path_edges_.end()) {
    const auto keep = static_cast<size_t>(at - path_edges_.begin()) + 1;
    path_edges_.erase(path_edges_.begin() + static_cast<std::ptrdiff_t>(keep), path_edges_.end());
    path_vertices_.erase(path_vertices_.begin() + static_cast<std::ptrdiff_t>(keep + 1), path_vertices_.end());
    path_points_.resize(keep + 1);
    RefreshPreview();
    return {};
  }

  if (path_edges_.empty()) {
    model::Vertex first = target.GetStart();
    model::Vertex second = target.GetEnd();
    if (StartKeyOf(second.GetPosition()) < StartKeyOf(first.GetPosition())) std::swap(first, second);
    path_points_ = {first.GetPosition(), second.GetPosition()};
    RefreshPreview();
    if (preview_) {
      path_edges_ = {target};
      path_vertices_ = {first, second};
    } else {
      path_points_.clear();
    }
    return {};
  }

  if (path_vertices_.front() == path_vertices_.back()) {
    message_ = kClosedPathNotice;
    return {};
  }
  ExtendTowards(target);
  return {};
}

void SweepTool::ExtendTowards(const model::Edge& target) {
  std::vector<model::Edge> edges = path_edges_;
  std::vector<model::Vertex> vertices = path_vertices_;
  std::set<model::EntityId> used_edges;
  for (const model::Edge& edge : edges) used_edges.insert(edge.GetId());
  std::set<model::EntityId> used_vertices;
  for (const model::Vertex& vertex : vertices) used_vertices.insert(vertex.GetId());

  while (edges.size() < kMaxPathEdges) {
    const model::Vertex end = vertices.back();
    std::vector<model::Edge> candidates;
    if (Touches(target, end)) {
      candidates.push_back(target);
    } else {
      for (const model::Edge& edge : end.GetEdges()) {
        if (!used_edges.contains(edge.GetId())) candidates.push_back(edge);
      }
    }
    // A fork or a dead end is never crossed on its own: the user touches the edge to take.
    if (candidates.size() != 1) break;
    const model::Edge next = candidates.front();
    const model::Vertex far = FarEnd(next, end);
    const bool closes = far == vertices.front();
    if (used_vertices.contains(far.GetId()) && !closes) break;
    edges.push_back(next);
    vertices.push_back(far);
    used_edges.insert(next.GetId());
    used_vertices.insert(far.GetId());
    if (next == target) {
      std::vector<cgmath::Point3<double>> points = PositionsOf(vertices);
      auto planned = profile_->PrepareSweep(points);
      if (planned) {
        path_edges_ = std::move(edges);
        path_vertices_ = std::move(vertices);
        path_points_ = std::move(points);
        preview_ = std::move(*planned);
        message_.clear();
      } else {
        message_ = std::move(planned.error().message);
        preview_.reset();
      }
      return;
    }
    if (closes) break;
  }
  message_ = kTraceRefusal;
}

}  // namespace tools
