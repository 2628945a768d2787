// Following a change from the changed ids to the edges and faces around them.
#include "model/ChangeReach.h"

#include <algorithm>
#include <unordered_set>

#include "model/Edge.h"
#include "model/EdgeUse.h"
#include "model/Face.h"
#include "model/Loop.h"
#include "model/Model.h"
#include "model/Vertex.h"

namespace model {
namespace {

void SortDistinct(std::vector<EntityId>& ids) {
  std::ranges::sort(ids);
  const auto repeated = std::ranges::unique(ids);
  ids.erase(repeated.begin(), repeated.end());
}

}  // namespace

ChangeReach ReachedByChange(const Model& model, const Entities& context, std::span<const EntityId> changed_ids) {
  ChangeReach reached;
  std::vector<Vertex> vertices;
  const auto add_face = [&](const Face& face) {
    reached.faces.push_back(face.GetId());
    for (const Loop& loop : face.GetLoops()) {
      for (const EdgeUse& use : loop.GetEdgeUses()) vertices.push_back(use.GetStart());
    }
  };
  for (const EntityId id : changed_ids) {
    const std::optional<Entity> entity = model.FindEntity(id);
    if (!entity || !entity->IsValid() || !context.Contains(*entity)) {
      reached.edges.push_back(id);
      reached.faces.push_back(id);
      continue;
    }
    const auto& state = entity->GetState();
    switch (entity->GetType()) {
      case EntityType::kFace:
        add_face(Face(state, id));
        break;
      case EntityType::kLoop:
        add_face(Loop(state, id).GetFace());
        break;
      case EntityType::kEdgeUse:
        add_face(EdgeUse(state, id).GetFace());
        break;
      case EntityType::kEdge: {
        const Edge edge(state, id);
        reached.edges.push_back(id);
        vertices.push_back(edge.GetStart());
        vertices.push_back(edge.GetEnd());
        break;
      }
      case EntityType::kVertex:
        vertices.emplace_back(state, id);
        break;
      default:
        break;
    }
  }
  std::unordered_set<uint64_t> seen;
  for (const Vertex& vertex : vertices) {
    if (!seen.insert(vertex.GetId().GetValue()).second || !vertex.IsValid()) continue;
    for (const Edge& edge : vertex.GetEdges()) {
      reached.edges.push_back(edge.GetId());
      for (const Face& face : edge.GetFaces()) reached.faces.push_back(face.GetId());
    }
  }
  SortDistinct(reached.edges);
  SortDistinct(reached.faces);
  return reached;
}

}  // namespace model
