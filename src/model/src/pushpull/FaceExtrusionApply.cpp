// Applying a multi-face extrusion plan. It lives above the topology because the faces it deletes may leave edges and
// vertices without any use, which the topology's orphan clean-up removes.
#include <expected>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "core/detail/Check.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "extrusion/detail/FaceExtrusionPlan.h"
#include "model/ChangeCategory.h"
#include "model/Entities.h"
#include "model/ModelOperation.h"
#include "model/MultiFaceExtrusion.h"
#include "topology/detail/OrphanCleanup.h"

namespace model {
namespace {

constexpr std::string_view kSource = "src\\model\\src\\pushpull\\FaceExtrusionApply";

using detail::EdgeKey;
using detail::ExtrudeFacesPlanData;
using detail::VertexKey;

// Creates the plan's vertices, edges and faces through one writer, each vertex and edge once, in order of need.
class PlannedFaceWriter {
 public:
  PlannedFaceWriter(detail::MutationWriter& writer, const ExtrudeFacesPlanData& plan) : writer_(writer), plan_(plan) {}

  EntityId CreateFace(const detail::NewFace& face) {
    std::vector<detail::LoopEdges> loops;
    loops.reserve(face.loops.size());
    for (const std::vector<VertexKey>& keys : face.loops) {
      detail::LoopEdges& loop = loops.emplace_back();
      for (size_t j = 0; j < keys.size(); ++j) {
        const EntityId from = VertexOf(keys[j]);
        const EntityId edge = EdgeOf(detail::MakeEdgeKey(keys[j], keys[(j + 1) % keys.size()]));
        loop.edges.push_back(edge);
        loop.reversed.push_back(writer_.Read(edge).payload.Get<detail::EdgeRecord>().start != from);
      }
    }
    const detail::FaceRecord& record = face.record;
    return writer_.CreateFace(plan_.context, loops, *record.attributes, record.hidden);
  }

 private:
  // An existing vertex stays where it is; a moved copy is made at its planned position the first time it is needed.
  EntityId VertexOf(const VertexKey& key) {
    if (!key.IsMoved()) return key.vertex;
    if (const auto made = vertices_.find(key); made != vertices_.end()) return made->second;
    const auto position = plan_.vertex_positions.find(key);
    // The planner positions every moved copy that enters a new loop.
    QUARVEL_CHECK(position != plan_.vertex_positions.end(), kSource, "moved copy of vertex {} has no position",
                  key.vertex.GetValue());
    const EntityId vertex = writer_.Create(EntityType::kVertex, detail::VertexRecord{position->second});
    writer_.AddToContext(plan_.context, vertex);
    vertices_.emplace(key, vertex);
    return vertex;
  }

  EntityId EdgeOf(const EdgeKey& key) {
    if (const auto made = edges_.find(key); made != edges_.end()) return made->second;
    const auto plan = plan_.edge_plans.find(key);
    // The planner plans every edge of every loop of its new faces.
    QUARVEL_CHECK(plan != plan_.edge_plans.end(), kSource, "planned edge at vertex {} has no edge plan",
                  key.first.vertex.GetValue());
    EntityId edge = plan->second.existing_edge;
    if (!plan->second.use_existing) {
      detail::EdgeRecord record = plan->second.record;
      record.start = VertexOf(key.first);
      record.end = VertexOf(key.second);
      edge = writer_.Create(EntityType::kEdge, std::move(record));
      writer_.AddToContext(plan_.context, edge);
    }
    edges_.emplace(key, edge);
    return edge;
  }

  detail::MutationWriter& writer_;
  const ExtrudeFacesPlanData& plan_;
  std::map<VertexKey, EntityId> vertices_;
  std::map<EdgeKey, EntityId> edges_;
};

// Every edge the faces' loops run along, each once.
std::vector<EntityId> LoopEdgesOf(const detail::ModelState& state, const std::set<EntityId>& faces) {
  std::set<EntityId> edges;
  for (const EntityId face : faces) {
    for (const EntityId loop : state.entities[face].payload.Get<detail::FaceRecord>().loops) {
      for (const EntityId use : state.entities[loop].payload.Get<detail::LoopRecord>().edge_uses) {
        edges.insert(state.entities[use].payload.Get<detail::EdgeUseRecord>().edge);
      }
    }
  }
  return {edges.begin(), edges.end()};
}

}  // namespace

std::expected<std::vector<Face>, ModelError> ApplyFaceExtrusionPlan(const Entities& context,
                                                                    const ModelOperation& operation,
                                                                    const FaceExtrusionPlan& plan) {
  auto locked =
      detail::LockActiveState(context.GetState(), operation, "Extrude requires the active model operation.", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;
  if (!plan || plan->model.lock() != *locked || plan->revision != state.revision ||
      plan->edit_stamp != state.edit_stamp || plan->context != context.GetContext()) {
    return std::unexpected(ModelError(ModelError::kInvalidState, "extrusion plan is expired, foreign or stale"));
  }
  // A plan that moves nothing, the zero distance's, writes nothing and stays applicable.
  if (plan->deleted_faces.empty()) return std::vector<Face>{};

  detail::MutationWriter writer(state);
  const std::vector<EntityId> touched_edges = LoopEdgesOf(state, plan->deleted_faces);
  const std::vector<EntityId> deleted(plan->deleted_faces.begin(), plan->deleted_faces.end());
  writer.DeleteFacesWithLoops(deleted);

  PlannedFaceWriter faces(writer, *plan);
  std::vector<Face> reported;
  for (const detail::NewFace& face : plan->new_faces) {
    const EntityId made = faces.CreateFace(face);
    if (face.reported) reported.emplace_back(context.GetState(), made);
  }
  detail::DeleteOrphanedTopology(writer, state, plan->context, touched_edges);
  state.NoteContextChange(operation.GetToken(), plan->context, ChangeCategory::kGeometry | ChangeCategory::kTopology);
  writer.Finish();
  return reported;
}

}  // namespace model
