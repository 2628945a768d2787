// Following a change from the changed ids to the edges and faces around them. Records and the query indices are
// read directly: a large move changes hundreds of thousands of vertices, and a handle per step would cost more
// than the rebuild the answer saves.
#include "model/ChangeReach.h"

#include <algorithm>

#include "core/detail/ModelState.h"
#include "model/Model.h"

namespace model {
namespace {

void SortDistinct(std::vector<EntityId>& ids) {
  std::ranges::sort(ids);
  const auto repeated = std::ranges::unique(ids);
  ids.erase(repeated.begin(), repeated.end());
}

}  // namespace

ChangeReach ReachedByChange(const Model& model, const Entities& context, std::span<const EntityId> changed_ids) {
  using namespace detail;
  ModelState& state = *model.GetState();
  const uint64_t context_id = context.GetContext();
  ChangeReach reached;
  std::vector<EntityId> vertices;
  const auto add_face = [&](EntityId face) {
    reached.faces.push_back(face);
    for (const EntityId loop : state.entities[face].payload.Get<FaceRecord>().loops) {
      for (const EntityId use : state.entities[loop].payload.Get<LoopRecord>().edge_uses) {
        const EdgeUseRecord& record = state.entities[use].payload.Get<EdgeUseRecord>();
        const EdgeRecord& edge = state.entities[record.edge].payload.Get<EdgeRecord>();
        vertices.push_back(record.reversed ? edge.end : edge.start);
      }
    }
  };
  for (const EntityId id : changed_ids) {
    const std::optional<Entity> entity = model.FindEntity(id);
    if (!entity || !context.Contains(*entity)) {
      reached.edges.push_back(id);
      reached.faces.push_back(id);
      continue;
    }
    const EntityPayload& payload = state.entities[id].payload;
    switch (entity->GetType()) {
      case EntityType::kFace:
        add_face(id);
        break;
      case EntityType::kLoop:
        add_face(payload.Get<LoopRecord>().face);
        break;
      case EntityType::kEdgeUse:
        add_face(payload.Get<EdgeUseRecord>().face);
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
  SortDistinct(vertices);
  // Edges first, each once, so that an edge shared by two reached vertices looks up its faces once.
  std::erase_if(vertices, [&](EntityId vertex) { return state.entities.FindLive(vertex) == nullptr; });
  std::vector<EntityId> edges;
  state.AppendEdgesAtVertices(context_id, vertices, edges);
  SortDistinct(edges);
  std::vector<EntityId> uses;
  state.AppendEdgeUsesAtEdges(context_id, edges, uses);
  for (const EntityId use : uses) reached.faces.push_back(state.entities[use].payload.Get<EdgeUseRecord>().face);
  reached.edges.insert(reached.edges.end(), edges.begin(), edges.end());
  SortDistinct(reached.edges);
  SortDistinct(reached.faces);
  return reached;
}

}  // namespace model
