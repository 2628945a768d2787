// Finding the edges at a chord's ends that the arc tool can draw tangent to or fillet against.
#include "tools/ArcTangents.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "model/Vertex.h"

namespace tools {

// Turns the edges around a chord's end into unit directions lying in the arc's plane, and orients
// them when the end sits on a vertex. Edge ends go through the input point's reference transform
// before they are compared with the plane. The other two functions relate two ends: whether both
// were reached through the same instance steps, and where two edges meet.
std::vector<TangentCandidate> TangentCandidatesAt(const viewport::InputPoint& point, bool at_start,
                                                  const ArcPlane& plane) {
  const std::optional<model::Vertex> vertex = point.EndpointElement();
  const cgmath::Affine3<double> transform = point.ReferenceTransform();
  std::vector<TangentCandidate> candidates;
  for (model::Edge& edge : EdgesAtInputPoint(point)) {
    cgmath::Vector3<double> d =
        transform.TransformPoint(edge.GetEnd().GetPosition()) - transform.TransformPoint(edge.GetStart().GetPosition());
    if (cgmath::LengthSquared(d) <= 1e-18) continue;
    d = cgmath::Normalized(d);
    if (std::abs(cgmath::Dot(plane.normal, d)) > 1e-9) continue;
    if (vertex) {
      // Arriving into the vertex; the chord's end leaves it again along the edge.
      if (edge.GetStart() == *vertex) d = -d;
      // For an edge from the vertex at (0,0,0) to (1,0,0), the line above gives (-1,0,0), which a
      // chord's start keeps and a chord's end turns back to (1,0,0).
      if (!at_start) d = -d;
    }
    candidates.push_back({d, std::move(edge), at_start, vertex.has_value()});
  }
  return candidates;
}

bool SameReferencePath(const viewport::InputPoint& a, const viewport::InputPoint& b) {
  const std::optional<model::InstancePath> first = a.ReferenceElement();
  const std::optional<model::InstancePath> second = b.ReferenceElement();
  // Two missing paths do not count as the same path.
  return first && second && std::ranges::equal(first->GetSteps(), second->GetSteps());
}

std::optional<cgmath::Point3<double>> SharedCorner(const model::Edge& a, const model::Edge& b,
                                                   const cgmath::Affine3<double>& transform) {
  // An edge shares both vertices with itself, so it has no single corner.
  if (a == b) return std::nullopt;
  const std::array others{b.GetStart(), b.GetEnd()};
  for (const model::Vertex& vertex : {a.GetStart(), a.GetEnd()}) {
    if (std::ranges::find(others, vertex) != others.end()) return transform.TransformPoint(vertex.GetPosition());
  }
  return std::nullopt;
}

}  // namespace tools
