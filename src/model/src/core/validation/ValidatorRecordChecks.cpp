// The per-kind record checks of the model validator: layer references, edges, edge uses, loops, faces, curves and
// containers.
#include <algorithm>
#include <vector>

#include "core/detail/ElementAttributes.h"
#include "core/detail/InlineIds.h"
#include "core/detail/ModelState.h"
#include "core/detail/PlanarPolygon.h"
#include "core/validation/detail/FaceHoles.h"
#include "core/validation/detail/ModelValidator.h"
#include "foundation/text/Utf8.h"
#include "model/ValueChecks.h"

namespace model::detail {
namespace {
namespace validator_records {

// Checks one record at a time and returns the first problem found, so the order of tests decides
// which error is reported. References are checked before the records they name are read. The
// passes build on one another: loops read edges that the edge-use pass has accepted, and faces
// hand loops that the loop pass has accepted to the hole check. Structural faults are built here
// as geometry errors that carry the ids involved and the context.
ModelError Defect(std::string message, std::vector<uint64_t> ids, uint64_t context) {
  return ModelError(ModelError::kGeometry, std::move(message), std::move(ids), {context});
}

}  // namespace validator_records
}  // namespace

// The element list is not covered by the membership pass, so its ids are checked here before they are read.
std::optional<ModelError> ModelValidator::CheckLayers(EntityId id, uint64_t c, bool element_list) const {
  const EntityRecord* record = state_.entities.Find(id);
  if (record == nullptr || !record->HoldsKindOfType() || (element_list && !IsElementType(record->type))) {
    return ModelError(ModelError::kInvalidEntity, "drawing context contains an invalid " + EntityLabel(id),
                      {id.GetValue()}, {c});
  }
  // A record without a layer slot and one whose slot is empty both pass; a layer is optional.
  const OptionalId* layer = LayerSlot(*record);
  if (layer == nullptr || !layer->has_value()) return std::nullopt;
  return CheckReference(**layer, EntityType::kLayer, id, c);
}

std::optional<ModelError> ModelValidator::CheckEdges(EntityId id, uint64_t c) const {
  const EdgeRecord& edge = Read<EdgeRecord>(id);
  if (auto error = CheckBuiltGeometry(edge.start, EntityType::kVertex, id, c)) return error;
  if (auto error = CheckBuiltGeometry(edge.end, EntityType::kVertex, id, c)) return error;
  // Comes before the distance test, which would also catch a shared vertex but with a less exact
  // message.
  if (edge.start == edge.end) {
    return validator_records::Defect(EntityLabel(id) + " has identical endpoints",
                                     {id.GetValue(), edge.start.GetValue()}, c);
  }
  // Editing merges points this close, and a project file holds no edge between them.
  if (SamePoint(Read<VertexRecord>(edge.start).position, Read<VertexRecord>(edge.end).position)) {
    return validator_records::Defect(EntityLabel(id) + " is shorter than the model's point tolerance", {id.GetValue()},
                                     c);
  }
  if (edge.attributes->material) return CheckReference(*edge.attributes->material, EntityType::kMaterial, id, c);
  return std::nullopt;
}

// Tests only that the three references hold. Whether the use and its loop name each other and the
// same face is left to CheckLoops.
std::optional<ModelError> ModelValidator::CheckEdgeUses(EntityId id, uint64_t c) const {
  const EdgeUseRecord& use = Read<EdgeUseRecord>(id);
  if (auto error = CheckBuiltGeometry(use.edge, EntityType::kEdge, id, c)) return error;
  if (auto error = CheckBuiltGeometry(use.loop, EntityType::kLoop, id, c)) return error;
  return CheckBuiltGeometry(use.face, EntityType::kFace, id, c);
}

std::optional<ModelError> ModelValidator::CheckLoops(EntityId id, uint64_t c) const {
  const LoopRecord& loop = Read<LoopRecord>(id);
  // Also ensures that starts is not empty when its front is read after the walk.
  if (loop.edge_uses.size() < 3) {
    return validator_records::Defect(EntityLabel(id) + " has fewer than three edge uses", {id.GetValue()}, c);
  }
  if (auto error = CheckBuiltGeometry(loop.face, EntityType::kFace, id, c)) return error;
  // Most loops have a few uses: their starts are sorted without a heap allocation.
  InlineIds<8> starts;
  starts.reserve(loop.edge_uses.size());
  EntityId previous_end;
  for (const EntityId use_id : loop.edge_uses) {
    if (auto error = CheckBuiltGeometry(use_id, EntityType::kEdgeUse, id, c)) return error;
    const EdgeUseRecord& use = Read<EdgeUseRecord>(use_id);
    if (use.loop != id || use.face != loop.face) {
      return validator_records::Defect(EntityLabel(use_id) + " has inconsistent loop or face ownership",
                                       {id.GetValue(), use_id.GetValue()}, c);
    }
    // The use's edge passed the edge-use pass of this context.
    const EdgeRecord& edge = Read<EdgeRecord>(use.edge);
    // A reversed use runs its edge backwards: for an edge from A to B it starts at B and ends at
    // A.
    const EntityId start = use.reversed ? edge.end : edge.start;
    // The first use has no predecessor; its start is compared with the last end once the walk is
    // done.
    if (!starts.empty() && start != previous_end) {
      return validator_records::Defect(EntityLabel(id) + " is disconnected", {id.GetValue(), use_id.GetValue()}, c);
    }
    previous_end = use.reversed ? edge.start : edge.end;
    starts.push_back(start);
  }
  if (previous_end != starts.front())
    return validator_records::Defect(EntityLabel(id) + " is open", {id.GetValue()}, c);
  // Sorting brings equal starts together, as unique drops only adjacent repeats. It must follow
  // the closing test, which needs the first use's start in front. Uses running A to B, B to A, A
  // to B, B to A are connected and closed, yet have only two distinct starts and are refused.
  std::ranges::sort(starts);
  if (std::ranges::unique(starts).begin() - starts.begin() < 3) {
    return validator_records::Defect(EntityLabel(id) + " is degenerate", {id.GetValue()}, c);
  }
  return std::nullopt;
}

std::optional<ModelError> ModelValidator::CheckFaces(EntityId id, uint64_t c) const {
  const FaceRecord& face = Read<FaceRecord>(id);
  if (face.loops.empty()) return validator_records::Defect(EntityLabel(id) + " has no outer loop", {id.GetValue()}, c);
  for (const EntityId loop_id : face.loops) {
    if (auto error = CheckBuiltGeometry(loop_id, EntityType::kLoop, id, c)) return error;
    // The link must hold both ways: a loop listed by this face but naming another one is refused.
    if (Read<LoopRecord>(loop_id).face != id) {
      return validator_records::Defect(EntityLabel(loop_id) + " has an inconsistent parent face",
                                       {id.GetValue(), loop_id.GetValue()}, c);
    }
  }
  if (face.attributes->material) {
    if (auto error = CheckReference(*face.attributes->material, EntityType::kMaterial, id, c)) return error;
  }
  // The loop pass has found every loop of this context closed and sound.
  return CheckFaceHoles(state_, id, c, hole_mode_);
}

std::optional<ModelError> ModelValidator::CheckCurves(EntityId id, uint64_t c) const {
  // Arcs and other curves keep their edges in different record types, but the same rules apply to
  // both lists.
  const std::vector<EntityId>& edges =
      state_.entities[id].type == EntityType::kArcCurve ? Read<ArcCurveRecord>(id).edges : Read<CurveRecord>(id).edges;
  EntityId previous_end;
  for (size_t i = 0; i < edges.size(); ++i) {
    if (auto error = CheckGeometry(edges[i], EntityType::kEdge, id, c)) return error;
    const EdgeRecord& edge = Read<EdgeRecord>(edges[i]);
    if (edge.curve != id) {
      return validator_records::Defect(EntityLabel(edges[i]) + " has inconsistent curve membership",
                                       {id.GetValue(), edges[i].GetValue()}, c);
    }
    // Edges are followed from start to end as stored, with no reversal: A to B followed by C to B
    // fails although they share B. The last end is not compared with the first start, so an open
    // curve passes.
    if (i > 0 && edge.start != previous_end) {
      return validator_records::Defect(EntityLabel(id) + " has disconnected edges",
                                       {id.GetValue(), edges[i].GetValue()}, c);
    }
    previous_end = edge.end;
  }
  return std::nullopt;
}

std::optional<ModelError> ModelValidator::CheckContainer(EntityId id, uint64_t c) const {
  const ContainerRecord& container = Read<ContainerRecord>(id);
  // The definition and material are tested for being live and of the right kind; the context
  // serves only to fill in the errors.
  if (Live(container.definition, EntityType::kComponentDefinition) == nullptr) {
    return ModelError(ModelError::kInvalidEntity, EntityLabel(id) + " references an invalid component definition",
                      {id.GetValue(), container.definition.GetValue()}, {c});
  }
  if (container.material && Live(*container.material, EntityType::kMaterial) == nullptr) {
    return ModelError(ModelError::kInvalidEntity, EntityLabel(id) + " references an invalid material",
                      {id.GetValue(), container.material->GetValue()}, {c});
  }
  if (!IsValidUtf8(container.name)) {
    return ModelError(ModelError::kInvalidArgument, EntityLabel(id) + " has a name that is not UTF-8", {id.GetValue()},
                      {c});
  }
  // Runs before the range test, so a non-finite transform is reported as such and not as a
  // placement out of range.
  if (!IsFiniteInvertible(container.transformation)) {
    return ModelError(ModelError::kInvalidArgument, EntityLabel(id) + " has a non-finite or singular transform",
                      {id.GetValue(), container.definition.GetValue()}, {c});
  }
  if (!IsInCoordinateRange(container.transformation)) {
    return ModelError(ModelError::kInvalidArgument, CoordinateRangeMessage("component placement"),
                      {id.GetValue(), container.definition.GetValue()}, {c});
  }
  return std::nullopt;
}

}  // namespace model::detail
