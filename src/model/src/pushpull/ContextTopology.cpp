// Edge and face queries of one drawing context, shell collection and the incremental shell walk.
#include "pushpull/detail/ContextTopology.h"

#include <algorithm>

#include "core/detail/ModelState.h"

namespace model::detail {

// Finds which faces and edges of one context touch, and walks from face to face across shared
// edges. Both walks step by asking FaceEdges for a face's edges and EdgeFaces for the faces at
// those edges. CollectShell gathers a shell in one call, while ShellWalk numbers faces as they are
// asked for and keeps its place between calls. EdgeFaces sorts its result but keeps repeats, so a
// face using an edge twice is listed twice.
std::vector<EntityId> ContextTopology::EdgeFaces(EntityId edge) const {
  std::vector<EntityId> faces;
  for (const EntityId use : state_->EdgeUsesAtEdge(context_, edge)) {
    faces.push_back(state_->entities[use].payload.Get<EdgeUseRecord>().face);
  }
  std::ranges::sort(faces);
  return faces;
}

std::vector<EntityId> ContextTopology::FaceEdges(EntityId face) const {
  std::vector<EntityId> edges;
  for (const EntityId loop : state_->entities[face].payload.Get<FaceRecord>().loops) {
    for (const EntityId use : state_->entities[loop].payload.Get<LoopRecord>().edge_uses) {
      edges.push_back(state_->entities[use].payload.Get<EdgeUseRecord>().edge);
    }
  }
  return edges;
}

std::expected<std::vector<EntityId>, ModelError> CollectShell(const ContextTopology& topology,
                                                              const std::set<EntityId>& seeds,
                                                              const std::set<EntityId>& excluded, bool require_closed) {
  std::vector<EntityId> collected(seeds.begin(), seeds.end());
  std::set<EntityId> visited(seeds.begin(), seeds.end());
  // The list is both the result and the queue of the walk. It is indexed because push_back may
  // move its storage.
  for (size_t i = 0; i < collected.size(); ++i) {
    for (const EntityId edge : topology.FaceEdges(collected[i])) {
      const std::vector<EntityId> faces = topology.EdgeFaces(edge);
      if (require_closed) {
        // An edge with three faces, one of them excluded, leaves 2 and passes; an edge with a
        // single face leaves 1 and fails.
        const auto kept = std::ranges::count_if(faces, [&](EntityId f) { return !excluded.contains(f); });
        if (faces.empty() || kept != 2)
          return std::unexpected(ModelError::Geometry("extrusion requires a closed shell"));
      }
      for (const EntityId face : faces) {
        if (excluded.contains(face) || !visited.insert(face).second) continue;
        collected.push_back(face);
      }
    }
  }
  return collected;
}

void ShellWalk::AddSeed(EntityId seed) {
  if (!order_.contains(seed)) Enter(seed);
}

std::optional<uint64_t> ShellWalk::OrderOf(EntityId face) {
  // The neighbours of a face are all numbered before the next check, so stopping early does not
  // change the numbers that follow.
  while (!order_.contains(face) && next_ < queue_.size()) {
    const EntityId current = queue_[next_++];
    for (const EntityId edge : topology_.FaceEdges(current)) {
      for (const EntityId neighbour : topology_.EdgeFaces(edge)) {
        if (!order_.contains(neighbour)) Enter(neighbour);
      }
    }
  }
  const auto found = order_.find(face);
  if (found == order_.end()) return std::nullopt;
  return found->second;
}

void ShellWalk::Enter(EntityId face) {
  // The size is taken before the insertion, so the first face gets 0. Callers check order_ first,
  // as a face entered twice would be queued twice.
  order_.emplace(face, order_.size());
  queue_.push_back(face);
}

}  // namespace model::detail
