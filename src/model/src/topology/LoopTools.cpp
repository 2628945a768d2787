// Loops of the topology in a plane: their projected outline, whether a face's loops hold a point, and the canonical
// forms that tell whether two loops are the same closed sequence of edge uses.
#include "topology/detail/LoopTools.h"

#include <algorithm>

#include "topology/detail/TopologyRecords.h"

namespace model::detail {

std::vector<cgmath::Point2<double>> ProjectLoopEdges(const ModelState& state, const Plane& plane,
                                                     const LoopEdges& loop) {
  std::vector<cgmath::Point2<double>> polygon;
  polygon.reserve(loop.edges.size());
  for (size_t i = 0; i < loop.edges.size(); ++i) {
    const EdgeRecord& edge = StoredEdge(state, loop.edges[i]);
    polygon.push_back(plane.Project(StoredPosition(state, loop.reversed[i] ? edge.end : edge.start)));
  }
  return polygon;
}

bool CapturedFaceContains(const ModelState& state, const Plane& plane, std::span<const LoopEdges> loops,
                          const cgmath::Point2<double>& point) {
  if (loops.empty() || !PointInPolygon2D(ProjectLoopEdges(state, plane, loops.front()), point)) return false;
  return std::ranges::none_of(loops.subspan(1), [&](const LoopEdges& hole) {
    return PointInPolygon2D(ProjectLoopEdges(state, plane, hole), point);
  });
}

CanonicalEdgeUses CanonicalLoop(const LoopEdges& loop) {
  CanonicalEdgeUses uses;
  uses.reserve(loop.edges.size());
  for (size_t i = 0; i < loop.edges.size(); ++i) uses.emplace_back(loop.edges[i], loop.reversed[i]);
  if (uses.empty()) return uses;

  // Only rotations that start at the least pair can be least; a well-formed loop holds it once.
  const auto least = *std::ranges::min_element(uses);
  CanonicalEdgeUses best;
  CanonicalEdgeUses rotation(uses.size());
  for (size_t start = 0; start < uses.size(); ++start) {
    if (uses[start] != least) continue;
    std::ranges::rotate_copy(uses, uses.begin() + static_cast<std::ptrdiff_t>(start), rotation.begin());
    if (best.empty() || rotation < best) best = rotation;
  }
  return best;
}

std::vector<CanonicalEdgeUses> CanonicalHoles(std::span<const LoopEdges> loops) {
  std::vector<CanonicalEdgeUses> holes;
  if (loops.size() > 1) {
    for (const LoopEdges& hole : loops.subspan(1)) holes.push_back(CanonicalLoop(hole));
  }
  std::ranges::sort(holes);
  return holes;
}

}  // namespace model::detail
