// Moved copies that land on a vertex of an unselected face become that vertex, so the apply reuses it instead of
// creating a coincident second one.
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "core/detail/ModelState.h"
#include "extrusion/detail/ExtrudeFacesPlanner.h"

namespace model::detail::extrusion {

namespace {

// The first vertex of the unselected candidate faces within kPlanarTolerance of the point: lowest face first, then
// loop, edge-use order, and an edge's start before its end.
std::optional<VertexKey> FindSnapTarget(const ExtrudeFacesPlanner& planner, const Point3& point) {
  for (const EntityId face : planner.FacesNear(point)) {
    if (planner.faces.contains(face)) continue;
    for (const std::vector<EdgeUseRecord>& loop : planner.FaceUses(face)) {
      for (const EdgeUseRecord& use : loop) {
        const EdgeRecord& edge = planner.state.entities[use.edge].payload.Get<EdgeRecord>();
        for (const EntityId vertex : {edge.start, edge.end}) {
          if (Distance(planner.KeyPosition({vertex, -1}), point) <= kPlanarTolerance) return VertexKey{vertex, -1};
        }
      }
    }
  }
  return std::nullopt;
}

}  // namespace

void ExtrudeFacesPlanner::SnapMovedVertices() {
  std::map<VertexKey, VertexKey> targets;
  for (const NewFace& face : new_faces) {
    for (const KeyLoop& loop : face.loops) {
      for (const VertexKey& key : loop) {
        if (!key.IsMoved() || targets.contains(key)) continue;
        if (const std::optional<VertexKey> target = FindSnapTarget(*this, KeyPosition(key)))
          targets.emplace(key, *target);
      }
    }
  }
  if (targets.empty()) return;

  const auto snapped = [&](const VertexKey& key) {
    const auto found = targets.find(key);
    return found == targets.end() ? key : found->second;
  };
  for (NewFace& face : new_faces) {
    for (KeyLoop& loop : face.loops) {
      for (size_t j = 0; j < loop.size(); ++j) {
        const VertexKey& a = loop[j];
        const VertexKey& b = loop[(j + 1) % loop.size()];
        const VertexKey snapped_a = snapped(a);
        const VertexKey snapped_b = snapped(b);
        const bool changed = snapped_a != a || snapped_b != b;
        if (changed && snapped_a != snapped_b && (snapped_a.IsMoved() || snapped_b.IsMoved())) {
          edge_origins.try_emplace(MakeEdgeKey(snapped_a, snapped_b), MakeEdgeKey(a, b));
        }
      }
      KeyLoop rewritten;
      rewritten.reserve(loop.size());
      for (const VertexKey& key : loop) {
        const VertexKey target = snapped(key);
        if (rewritten.empty() || rewritten.back() != target) rewritten.push_back(target);
      }
      while (rewritten.size() > 1 && rewritten.back() == rewritten.front()) rewritten.pop_back();
      loop = std::move(rewritten);
    }
  }

  std::set<EdgeKey> soft;
  for (const EdgeKey& edge : soft_edges) soft.insert(MakeEdgeKey(snapped(edge.first), snapped(edge.second)));
  soft_edges = std::move(soft);
  for (const auto& [key, target] : targets) detour_vertices.insert(target.vertex);
}

}  // namespace model::detail::extrusion
