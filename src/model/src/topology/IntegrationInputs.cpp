// Geometry integration: gathering the input, the pieces of it that stay as they are, and the result.
#include <algorithm>
#include <unordered_set>
#include <utility>

#include "core/detail/FaceLoops.h"
#include "core/detail/ModelState.h"
#include "extrusion/detail/PolygonValidation.h"
#include "foundation/geometry/SearchBox.h"
#include "topology/detail/CurveChains.h"
#include "topology/detail/IntegrationContext.h"

namespace model::detail {
namespace {

constexpr double kComponentSearchGrowth = 2e-9;

const Point3& GatheredPosition(const MutationWriter& writer, EntityId vertex) {
  return writer.Read(vertex).payload.Get<VertexRecord>().position;
}

}  // namespace

IntegrationContext::IntegrationContext(const std::shared_ptr<ModelState>& model_state, uint64_t context_index,
                                       IntegrationMode run_mode)
    : state(model_state), context(context_index), mode(run_mode), writer(*model_state) {}

void IntegrationContext::GatherInputs(std::span<const DrawingElement> elements) {
  for (const DrawingElement& element : elements) {
    const EntityId id = element.GetId();
    const EntityRecord& record = writer.Read(id);
    if (record.type == EntityType::kFace) {
      face_copies.push_back({id, record.payload.Get<FaceRecord>(), FaceLoopPolygons(*state, id, {})});
      input_faces.insert(id);
    } else if (record.type == EntityType::kEdge) {
      const EdgeRecord& edge = record.payload.Get<EdgeRecord>();
      edge_copies.push_back({id, edge, GatheredPosition(writer, edge.start), GatheredPosition(writer, edge.end)});
      input_vertices.insert(edge.start);
      input_vertices.insert(edge.end);
      if (edge.curve && !curve_copies.contains(*edge.curve))
        curve_copies.emplace(*edge.curve, writer.Read(*edge.curve));
    }
  }
}

void IntegrationContext::FindUntouchedComponents() {
  for (const InputEdgeCopy& copy : edge_copies) {
    vertex_graph[copy.record.start].push_back(copy.record.end);
    vertex_graph[copy.record.end].push_back(copy.record.start);
  }
  std::vector<EntityId> work;
  for (const InputFaceCopy& copy : face_copies) {
    const std::vector<std::vector<EntityId>> loops = FaceLoopVertices(*state, copy.face);
    if (loops.empty() || loops[0].empty()) continue;
    const EntityId first = loops[0][0];
    first_vertex.try_emplace(copy.face, first);
    for (const auto& loop : loops) {
      for (const EntityId vertex : loop) {
        vertex_graph[first].push_back(vertex);
        vertex_graph[vertex].push_back(first);
      }
    }
    if (!extrusion::ValidatePolygon(copy.polygons) && untouched_vertices.insert(first).second) work.push_back(first);
  }
  // Everything joined to a face with an invalid polygon stays as it is.
  for (size_t i = 0; i < work.size(); ++i) {
    for (const EntityId next : vertex_graph[work[i]]) {
      if (untouched_vertices.insert(next).second) work.push_back(next);
    }
  }

  for (const InputEdgeCopy& copy : edge_copies) input_edge_ids.insert(copy.edge);
  for (const InputFaceCopy& copy : face_copies) {
    for (const EntityId loop : copy.record.loops) {
      for (const EntityId use : writer.Read(loop).payload.Get<LoopRecord>().edge_uses) {
        boundary_edges.insert(writer.Read(use).payload.Get<EdgeUseRecord>().edge);
      }
    }
  }

  processed_vertices = untouched_vertices;
  for (const EntityId seed : input_vertices) {
    if (!processed_vertices.insert(seed).second) continue;
    std::unordered_set<EntityId> component{seed};
    std::vector<EntityId> members{seed};
    cgmath::BBox3<double> box;
    for (size_t i = 0; i < members.size(); ++i) {
      box.Grow(GatheredPosition(writer, members[i]));
      for (const EntityId next : vertex_graph[members[i]]) {
        if (!processed_vertices.insert(next).second) continue;
        component.insert(next);
        members.push_back(next);
      }
    }
    box = geometry::GrowSearchBox(box, kComponentSearchGrowth);

    // Isolated: nothing near it but its own face-bounding edges and its own faces.
    const bool edges_alone = std::ranges::all_of(state->EdgesInBox(context, box), [&](EntityId edge) {
      return input_edge_ids.contains(edge) && boundary_edges.contains(edge) &&
             component.contains(writer.Read(edge).payload.Get<EdgeRecord>().start);
    });
    if (!edges_alone) continue;
    const bool faces_alone =
        std::ranges::all_of(state->GetFaceIndex(context).FindFacesInBox(box, {}), [&](EntityId face) {
          const auto first = first_vertex.find(face);
          return input_faces.contains(face) && first != first_vertex.end() && component.contains(first->second);
        });
    if (faces_alone) untouched_vertices.insert(component.begin(), component.end());
  }
}

void IntegrationContext::DropUntouchedGeometry() {
  std::erase_if(edge_copies, [&](const InputEdgeCopy& copy) {
    if (!untouched_vertices.contains(copy.record.start)) return false;
    skipped_edges.insert(copy.edge);
    return true;
  });
  std::erase_if(face_copies, [&](const InputFaceCopy& copy) {
    const auto first = first_vertex.find(copy.face);
    return first != first_vertex.end() && untouched_vertices.contains(first->second);
  });
  for (const EntityId vertex : untouched_vertices) input_vertices.erase(vertex);
  std::erase_if(curve_copies, [&](const auto& entry) {
    return std::ranges::any_of(CurveEdgeList(entry.second),
                               [&](EntityId edge) { return skipped_edges.contains(edge); });
  });
}

std::expected<void, ModelError> IntegrationContext::CheckWholeComponents() const {
  std::set<EntityId> remaining_edges;
  std::set<EntityId> remaining_faces;
  for (const InputEdgeCopy& copy : edge_copies) remaining_edges.insert(copy.edge);
  for (const InputFaceCopy& copy : face_copies) remaining_faces.insert(copy.face);

  std::set<uint64_t> outside;
  for (const EntityId vertex : input_vertices) {
    const std::span<const EntityId> at = state->EdgesAtVertex(context, vertex);
    for (const EntityId edge : std::vector<EntityId>(at.begin(), at.end())) {
      if (!writer.Read(edge).deleted && !remaining_edges.contains(edge)) outside.insert(edge.GetValue());
    }
  }
  for (const EntityId edge : remaining_edges) {
    const std::span<const EntityId> uses = state->EdgeUsesAtEdge(context, edge);
    for (const EntityId use : std::vector<EntityId>(uses.begin(), uses.end())) {
      const EntityRecord& record = writer.Read(use);
      const EntityId face = record.payload.Get<EdgeUseRecord>().face;
      if (!record.deleted && !remaining_faces.contains(face)) outside.insert(face.GetValue());
    }
  }
  if (outside.empty()) return {};
  return std::unexpected(ModelError(ModelError::kInvalidArgument,
                                    "geometry to integrate must include every edge and face connected to it",
                                    {outside.begin(), outside.end()}, {context}));
}

std::vector<DrawingElement> IntegrationContext::CollectResult(std::span<const DrawingElement> elements) const {
  std::vector<DrawingElement> result;
  std::set<EntityId> listed;
  for (const DrawingElement& element : elements) {
    const auto replaced = replacements.find(element.GetId());
    if (replaced != replacements.end()) {
      for (const EntityId id : replaced->second) {
        if (listed.insert(id).second) result.emplace_back(state, id, writer.Read(id).type);
      }
    } else if (element.IsValid() && listed.insert(element.GetId()).second) {
      result.push_back(element);
    }
  }
  return result;
}

}  // namespace model::detail
