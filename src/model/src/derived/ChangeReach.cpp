// Following a change from the changed ids to the edges and faces around them. Records and the query indices are
// read directly: a large move changes hundreds of thousands of vertices, and a handle per step would cost more
// than the rebuild the answer saves.
#include "model/ChangeReach.h"

#include <algorithm>
#include <cstdint>

#include "core/detail/FaceLoops.h"
#include "core/detail/ModelState.h"
#include "core/detail/ResolveRecord.h"
#include "core/detail/SortDistinct.h"
#include "model/Model.h"

namespace model {

ChangeReach ReachedByChange(const Model& model, const Entities& context, std::span<const EntityId> changed_ids,
                            EntityIdRange created) {
  using namespace detail;
  ModelState& state = *model.GetState();
  const uint64_t context_id = context.GetContext();
  ChangeReach reached;
  std::vector<EntityId> vertices;
  // A changed face is often listed with its loops and edge uses: each face's corners are read once.
  std::vector<EntityId> changed_faces;
  const auto add_face = [&](EntityId face) {
    reached.faces.push_back(face);
    AppendFaceCorners(state, face, vertices);
  };
  const bool context_live = detail::ResolveState(context.GetState()) == &state && context_id < state.contexts.size() &&
                            state.contexts[context_id].live;
  for (const EntityId id : changed_ids) {
    const EntityRecord* record = state.entities.FindLive(id);
    if (record == nullptr || !context_live || !state.HoldsDirectly(context_id, id, record->type)) {
      reached.edges.push_back(id);
      reached.faces.push_back(id);
      continue;
    }
    const EntityPayload& payload = record->payload;
    switch (record->type) {
      case EntityType::kFace:
        changed_faces.push_back(id);
        break;
      case EntityType::kLoop:
        changed_faces.push_back(payload.Get<LoopRecord>().face);
        break;
      case EntityType::kEdgeUse:
        changed_faces.push_back(payload.Get<EdgeUseRecord>().face);
        break;
      case EntityType::kEdge: {
        const EdgeRecord& edge = payload.Get<EdgeRecord>();
        reached.edges.push_back(id);
        vertices.push_back(edge.start);
        vertices.push_back(edge.end);
        break;
      }
      case EntityType::kVertex:
        vertices.push_back(id);
        break;
      default:
        break;
    }
  }
  SortDistinct(changed_faces);
  std::ranges::for_each(changed_faces, add_face);
  SortDistinct(vertices);
  // Edges first, each once, so that an edge shared by two reached vertices looks up its faces once. A large copy
  // leaves no vertex to walk from, and then the indices the walk reads need no update.
  std::erase_if(vertices, [&](EntityId vertex) {
    return created.Contains(vertex) || state.entities.FindLive(vertex) == nullptr;
  });
  if (!vertices.empty()) {
    std::vector<EntityId> edges;
    state.AppendEdgesAtVertices(context_id, vertices, edges);
    SortDistinct(edges);
    std::vector<EntityId> uses;
    state.AppendEdgeUsesAtEdges(context_id, edges, uses);
    for (const EntityId use : uses) reached.faces.push_back(state.entities[use].payload.Get<EdgeUseRecord>().face);
    reached.edges.insert(reached.edges.end(), edges.begin(), edges.end());
  }
  SortDistinct(reached.edges);
  SortDistinct(reached.faces);
  return reached;
}

}  // namespace model
