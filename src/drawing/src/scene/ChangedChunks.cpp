// Which chunks of a large context a change reached: the changed ids' own, and those of the edges and faces met at
// the vertices of the changed entities.
#include <unordered_set>

#include "drawing/scene/RenderScene.h"
#include "model/Edge.h"
#include "model/EdgeUse.h"
#include "model/Face.h"
#include "model/Loop.h"
#include "model/Model.h"
#include "model/Vertex.h"
#include "scene/detail/ContextMeshes.h"

namespace drawing::detail {
namespace {

uint64_t ChunkOf(const model::Entity& entity) {
  return entity.GetId().GetValue() >> kChunkShift;
}

// The face's chunk, and its loops' vertices to follow.
void AddChangedFace(const model::Face& face, std::set<uint64_t>& chunks, std::vector<model::Vertex>& vertices) {
  chunks.insert(ChunkOf(face));
  for (const model::Loop& loop : face.GetLoops()) {
    for (const model::EdgeUse& use : loop.GetEdgeUses()) vertices.push_back(use.GetStart());
  }
}

}  // namespace

std::set<uint64_t> ChangedChunks(const model::Model& model, const model::Entities& context,
                                 std::span<const model::EntityId> changed_ids) {
  std::set<uint64_t> chunks;
  std::vector<model::Vertex> vertices;
  for (const model::EntityId id : changed_ids) {
    chunks.insert(id.GetValue() >> kChunkShift);
    const std::optional<model::Entity> entity = model.FindEntity(id);
    if (!entity || !entity->IsValid() || !context.Contains(*entity)) continue;
    const auto& state = entity->GetState();
    switch (entity->GetType()) {
      case model::EntityType::kFace:
        AddChangedFace(model::Face(state, id), chunks, vertices);
        break;
      case model::EntityType::kLoop:
        AddChangedFace(model::Loop(state, id).GetFace(), chunks, vertices);
        break;
      case model::EntityType::kEdgeUse:
        AddChangedFace(model::EdgeUse(state, id).GetFace(), chunks, vertices);
        break;
      case model::EntityType::kEdge: {
        const model::Edge edge(state, id);
        vertices.push_back(edge.GetStart());
        vertices.push_back(edge.GetEnd());
        break;
      }
      case model::EntityType::kVertex:
        vertices.emplace_back(state, id);
        break;
      default:
        break;
    }
  }
  std::unordered_set<uint64_t> seen;
  for (const model::Vertex& vertex : vertices) {
    if (!seen.insert(vertex.GetId().GetValue()).second || !vertex.IsValid()) continue;
    for (const model::Edge& edge : vertex.GetEdges()) {
      chunks.insert(ChunkOf(edge));
      for (const model::Face& face : edge.GetFaces()) chunks.insert(ChunkOf(face));
    }
  }
  return chunks;
}

}  // namespace drawing::detail
