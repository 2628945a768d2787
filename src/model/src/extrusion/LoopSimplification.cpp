// Snapping and reshaping can leave new loops with spikes (out along a line and straight back) and with existing
// vertices they merely pass through while every face of those vertices goes. Both come out of the loops; the joined
// edge is planned like an edge it replaces.
#include <set>
#include <vector>

#include "core/detail/ModelState.h"
#include "extrusion/detail/ExtrudeFacesPlanner.h"

namespace model::detail::extrusion {

namespace {

// Loops shorter than this are never tested for spikes: a triangle stays, however thin.
constexpr size_t kSpikeLoopSize = 4;

bool Collinear(const Vector3& a, const Vector3& b) {
  return Length(Cross(a, b)) <= kPlanarTolerance * Length(a) * Length(b);
}

// Erases the earlier of every two equal neighbours, the last key against the first included, until none is left.
void RemoveAdjacentDuplicates(KeyLoop& loop) {
  bool erased = true;
  while (erased && loop.size() >= 2) {
    erased = false;
    for (size_t j = 0; j < loop.size(); ++j) {
      if (loop[j] == loop[(j + 1) % loop.size()]) {
        loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(j));
        erased = true;
      }
    }
  }
}

}  // namespace

void ExtrudeFacesPlanner::SimplifyLoops() {
  const std::set<EntityId> removed = RemovedFaces();
  const auto spike_at = [&](const KeyLoop& loop, size_t i) {
    const size_t n = loop.size();
    const Vector3 a = KeyPosition(loop[(i + n - 1) % n]) - KeyPosition(loop[i]);
    const Vector3 b = KeyPosition(loop[(i + 1) % n]) - KeyPosition(loop[i]);
    return Dot(a, b) > 0 && Collinear(a, b);
  };
  // Every face at the vertex goes, and every edge at it has a face.
  const auto only_removed_faces = [&](EntityId vertex) {
    // Copied: the next query may move the index's views.
    const std::span<const EntityId> at_vertex = state.EdgesAtVertex(context, vertex);
    for (const EntityId edge : std::vector<EntityId>(at_vertex.begin(), at_vertex.end())) {
      const std::span<const EntityId> uses = state.EdgeUsesAtEdge(context, edge);
      if (uses.empty()) return false;
      for (const EntityId use : uses) {
        if (!removed.contains(state.entities[use].payload.Get<EdgeUseRecord>().face)) return false;
      }
    }
    return true;
  };

  bool changed = true;
  while (changed) {
    changed = false;
    for (NewFace& face : new_faces) {
      for (KeyLoop& loop : face.loops) {
        while (loop.size() >= kSpikeLoopSize) {
          size_t i = 0;
          while (i < loop.size() && !spike_at(loop, i)) ++i;
          if (i == loop.size()) break;
          const size_t n = loop.size();
          const VertexKey prev = loop[(i + n - 1) % n];
          const VertexKey cur = loop[i];
          const VertexKey next = loop[(i + 1) % n];
          const VertexKey far =
              Distance(KeyPosition(prev), KeyPosition(cur)) >= Distance(KeyPosition(next), KeyPosition(cur)) ? prev
                                                                                                             : next;
          edge_origins[MakeEdgeKey(prev, next)] = MakeEdgeKey(cur, far);
          loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(i));
          RemoveAdjacentDuplicates(loop);
          changed = true;
        }
      }
    }

    for (const EntityId detour : detour_vertices) {
      const VertexKey vertex{detour, -1};
      std::set<VertexKey> neighbours;
      bool occurs = false;
      for (const NewFace& face : new_faces) {
        for (const KeyLoop& loop : face.loops) {
          for (size_t i = 0; i < loop.size(); ++i) {
            if (loop[i] != vertex) continue;
            occurs = true;
            neighbours.insert(loop[(i + loop.size() - 1) % loop.size()]);
            neighbours.insert(loop[(i + 1) % loop.size()]);
          }
        }
      }
      if (!occurs || neighbours.size() >= 3) continue;
      if (neighbours.size() == 2) {
        const VertexKey& a = *neighbours.begin();
        const VertexKey& b = *neighbours.rbegin();
        const Point3 at = KeyPosition(vertex);
        if (!only_removed_faces(detour) || !Collinear(KeyPosition(a) - at, KeyPosition(b) - at)) continue;
        edge_origins[MakeEdgeKey(a, b)] = MakeEdgeKey(vertex, a);
      }
      for (NewFace& face : new_faces) {
        for (KeyLoop& loop : face.loops) {
          std::erase(loop, vertex);
          RemoveAdjacentDuplicates(loop);
        }
      }
      changed = true;
    }
  }
}

}  // namespace model::detail::extrusion
