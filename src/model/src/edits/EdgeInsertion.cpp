// Drawing one straight edge into a context: the checks in front of the face split and the curve repair after it.
#include <set>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/ResolveRecord.h"
#include "edits/detail/EdgeMaterial.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/FaceFill.h"
#include "model/Material.h"
#include "model/ModelOperation.h"
#include "model/Vertex.h"
#include "topology/detail/CurveChains.h"
#include "topology/detail/FaceFillPolicy.h"
#include "topology/detail/SplitFacesByEdges.h"

namespace model {

namespace detail {

std::expected<std::optional<EntityId>, ModelError> EdgeMaterialIn(const ModelState& state, uint64_t context,
                                                                  const std::optional<Material>& material) {
  if (!material) return std::nullopt;
  if (ResolveState(material->GetState()) != &state || !material->IsValid()) {
    return std::unexpected(ModelError(ModelError::kInvalidEntity,
                                      "edge material belongs to another model or is deleted",
                                      {material->GetId().GetValue()}, {context}));
  }
  return material->GetId();
}

}  // namespace detail

std::expected<EdgeInsertionResult, ModelError> Entities::InsertEdgeKeepingCurves(
    const ModelOperation& operation, const cgmath::Point3<double>& start, const cgmath::Point3<double>& end,
    std::optional<Material> material, const FaceFill& fill, CrossingLog& log) const {
  auto locked = detail::LockActiveContext(state_, operation,
                                          "edge insertion requires the active operation for this model", context_);
  if (!locked) return std::unexpected(std::move(locked.error()));
  detail::ModelState& state = **locked;
  if (std::optional<ModelError> refused = detail::SegmentEndsError(state, context_, start, end)) {
    return std::unexpected(std::move(*refused));
  }
  auto material_id = detail::EdgeMaterialIn(state, context_, material);
  if (!material_id) return std::unexpected(std::move(material_id.error()));
  auto split = detail::SplitFacesByEdges(state, context_, start, end, *material_id, false, false, false, std::nullopt,
                                         detail::MakeFaceFillPolicy(fill, state_));
  if (!split) return std::unexpected(std::move(split.error()));

  EdgeInsertionResult result;
  result.edges.reserve(split->segment_edges.size());
  for (const EntityId edge : split->segment_edges) result.edges.emplace_back(state_, edge);
  result.made_faces = split->faces_added;
  for (const EntityId vertex : split->crossing_vertices) log.vertices.emplace_back(state_, vertex);
  log.starts_new = split->first_piece_new;
  log.ends_new = split->last_piece_new;
  return result;
}

std::expected<EdgeInsertionResult, ModelError> Entities::AddEdge(const ModelOperation& operation,
                                                                 const cgmath::Point3<double>& start,
                                                                 const cgmath::Point3<double>& end,
                                                                 std::optional<Material> material,
                                                                 const FaceFill& fill) const {
  CrossingLog log;
  auto inserted = InsertEdgeKeepingCurves(operation, start, end, std::move(material), fill, log);
  if (!inserted) return inserted;
  std::set<EntityId> crossings;
  for (const Vertex& vertex : log.vertices) crossings.insert(vertex.GetId());
  const std::vector<EntityId> crossing_list(crossings.begin(), crossings.end());
  const std::shared_ptr<detail::ModelState> state = state_.lock();
  detail::MutationWriter writer(*state);
  detail::RestoreCurveChains(writer, *state, context_, crossing_list);
  writer.Finish();
  return inserted;
}

}  // namespace model
