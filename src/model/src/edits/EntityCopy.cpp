// Copying elements of a context by one or more transformations, and copying guides and annotations.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/validation/detail/FiniteInvertible.h"
#include "core/validation/detail/ValidateModel.h"
#include "model/DrawingElement.h"
#include "model/Entities.h"
#include "model/ModelOperation.h"
#include "operations/detail/AnnotationTransform.h"
#include "operations/detail/ContextCopy.h"
#include "operations/detail/TransformEntities.h"
#include "topology/detail/IntegrateGeometry.h"

namespace model {
namespace {

using CopyMap = std::map<EntityId, EntityId>;

bool IsAnnotationCopyKind(EntityType type) {
  return type == EntityType::kGuide || type == EntityType::kText || type == EntityType::kLinearDimension ||
         type == EntityType::kSectionPlane;
}

bool IsGeometryCopyKind(EntityType type) {
  return type == EntityType::kEdge || type == EntityType::kFace || type == EntityType::kGroup ||
         type == EntityType::kComponentInstance;
}

using detail::ContextContents;
using detail::kContextLists;

// A copy array writes every record of the copy set once per copy; past this many in one call the memory runs out
// long before the history's own budget could refuse the operation.
constexpr uint64_t kCopyRecordBudget = 5'000'000;

std::optional<ModelError> ExceedsCopyBudget(uint64_t records_per_copy, uint64_t copies) {
  if (records_per_copy == 0 || copies <= kCopyRecordBudget / records_per_copy) return std::nullopt;
  return ModelError(ModelError::kInvalidArgument,
                    "copies would create more than 5000000 records; make fewer copies or copy less");
}

// Every record the copy duplicates: the elements, face boundaries, the edges' vertices and whole curves.
std::set<EntityId> CompleteCopySet(const detail::MutationWriter& writer, const ContextContents& lists,
                                   std::set<EntityId> set) {
  for (const EntityId edge : lists.edges) {
    if (!set.contains(edge)) continue;
    const auto& record = writer.Read(edge).payload.Get<detail::EdgeRecord>();
    set.insert(record.start);
    set.insert(record.end);
  }
  for (const EntityId curve : lists.curves) {
    const detail::EntityRecord& record = writer.Read(curve);
    if (record.deleted) continue;
    const auto* arc = record.payload.GetIf<detail::ArcCurveRecord>();
    const std::vector<EntityId>& edges = arc ? arc->edges : record.payload.Get<detail::CurveRecord>().edges;
    if (std::ranges::all_of(edges, [&](EntityId edge) { return set.contains(edge); })) set.insert(curve);
  }
  return set;
}

// One copy of the set's records, references rewritten and members entered; returns the map from source to copy.
CopyMap WriteOneCopy(detail::MutationWriter& writer, uint64_t context, const std::set<EntityId>& set,
                     const std::array<std::vector<EntityId>, kContextLists.size()>& members) {
  CopyMap map;
  for (const EntityId id : set) {
    const detail::EntityRecord& record = writer.Read(id);
    const EntityType type = record.type;
    detail::EntityPayload payload = record.payload;
    map.emplace(id, writer.Create(type, std::move(payload)));
  }
  for (const auto& [source, copy] : map) detail::RewriteCopiedReferences(map, writer.Edit(copy).payload);
  for (size_t list = 0; list < kContextLists.size(); ++list) {
    for (const EntityId id : members[list]) writer.SetMember(context, kContextLists[list].list, map.at(id), true);
  }
  return map;
}

}  // namespace

std::expected<std::vector<DrawingElement>, ModelError> Entities::CopyEntities(
    const ModelOperation& operation, std::span<const DrawingElement> elements,
    std::span<const cgmath::Affine3<double>> transformations) const {
  auto locked = detail::LockActiveState(state_, operation, "copy requires the active operation for this model", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  const std::shared_ptr<detail::ModelState>& state = *locked;
  if (elements.empty() || transformations.empty() ||
      !std::ranges::all_of(transformations, [](const auto& t) { return detail::IsFiniteInvertible(t); })) {
    return std::unexpected(
        ModelError(ModelError::kInvalidArgument, "copy requires entities and a finite invertible transform"));
  }
  if (std::ranges::any_of(elements, [](const DrawingElement& e) { return IsAnnotationCopyKind(e.GetType()); })) {
    return CopyAnnotations(operation, elements, transformations);
  }

  std::set<EntityId> chosen;
  for (const DrawingElement& element : elements) {
    if (!Contains(element)) {
      return std::unexpected(ModelError(ModelError::kInvalidEntity, "copy entity is outside the drawing context"));
    }
    if (!IsGeometryCopyKind(element.GetType())) {
      return std::unexpected(ModelError(ModelError::kInvalidArgument, "unsupported copy element"));
    }
    chosen.insert(element.GetId());
    if (element.GetType() != EntityType::kFace) continue;
    for (const EntityId loop : state->entities[element.GetId()].payload.Get<detail::FaceRecord>().loops) {
      chosen.insert(loop);
      for (const EntityId use : state->entities[loop].payload.Get<detail::LoopRecord>().edge_uses) {
        chosen.insert(use);
        chosen.insert(state->entities[use].payload.Get<detail::EdgeUseRecord>().edge);
      }
    }
  }

  const ContextContents lists = state->contexts[context_];
  detail::MutationWriter writer(*state);
  const std::set<EntityId> set = CompleteCopySet(writer, lists, std::move(chosen));
  if (std::optional<ModelError> error = ExceedsCopyBudget(set.size(), transformations.size())) {
    return std::unexpected(std::move(*error));
  }
  std::array<std::vector<EntityId>, kContextLists.size()> members;
  for (size_t list = 0; list < kContextLists.size(); ++list) {
    for (const EntityId id : lists.*kContextLists[list].member) {
      if (set.contains(id)) members[list].push_back(id);
    }
  }

  std::vector<DrawingElement> copies;
  for (const cgmath::Affine3<double>& transformation : transformations) {
    const CopyMap map = WriteOneCopy(writer, context_, set, members);
    std::vector<Entity> listed;
    std::set<EntityId> sources_listed;
    for (const DrawingElement& element : elements) {
      if (sources_listed.insert(element.GetId()).second) {
        listed.emplace_back(state_, map.at(element.GetId()), element.GetType());
      }
    }
    for (const EntityId id : members[0]) {
      if (sources_listed.insert(id).second) listed.emplace_back(state_, map.at(id), writer.Read(id).type);
    }
    if (auto moved = detail::TransformOrCopyEntities(*this, operation, listed, transformation, true); !moved) {
      return std::unexpected(std::move(moved.error()));
    }
    for (const Entity& entity : listed) copies.emplace_back(state_, entity.GetId(), entity.GetType());
  }

  auto integrated = detail::IntegrateGeometry(state, context_, copies, detail::IntegrationMode::kCopy);
  if (!integrated) return std::unexpected(std::move(integrated.error()));
  const std::array<uint64_t, 1> touched{context_};
  if (std::optional<ModelError> error = detail::ValidateEntities(*state, touched, 1)) {
    return std::unexpected(std::move(*error));
  }
  writer.Finish();
  state->NoteContextChange(operation.GetToken(), context_,
                           ChangeCategory::kGeometry | ChangeCategory::kContents | ChangeCategory::kTopology);
  return std::move(*integrated);
}

std::expected<std::vector<DrawingElement>, ModelError> Entities::CopyEntities(
    const ModelOperation& operation, std::span<const DrawingElement> elements,
    const cgmath::Affine3<double>& transformation) const {
  return CopyEntities(operation, elements, std::span(&transformation, 1));
}

std::expected<std::vector<DrawingElement>, ModelError> Entities::CopyAnnotations(
    const ModelOperation& operation, std::span<const DrawingElement> elements,
    std::span<const cgmath::Affine3<double>> transformations) const {
  const std::shared_ptr<detail::ModelState> state = state_.lock();
  std::vector<DrawingElement> annotations;
  std::vector<DrawingElement> others;
  for (const DrawingElement& element : elements) {
    if (!Contains(element)) {
      return std::unexpected(ModelError(ModelError::kInvalidEntity, "copy entity is outside the drawing context"));
    }
    if (!IsAnnotationCopyKind(element.GetType())) {
      others.push_back(element);
    } else if (std::ranges::find(annotations, element) == annotations.end()) {
      annotations.push_back(element);
    }
  }

  if (std::optional<ModelError> error = ExceedsCopyBudget(annotations.size(), transformations.size())) {
    return std::unexpected(std::move(*error));
  }
  std::vector<detail::EntityRecord> pending;
  for (const cgmath::Affine3<double>& transformation : transformations) {
    for (const DrawingElement& annotation : annotations) {
      detail::EntityRecord record = state->entities[annotation.GetId()];
      const uint64_t id = annotation.GetId().GetValue();
      if (auto* guide = record.payload.GetIf<detail::GuideRecord>()) {
        guide->position = transformation.TransformPoint(guide->position);
        guide->direction = transformation.TransformVector(guide->direction);
        const double length = cgmath::LengthSquared(guide->direction);
        if (!cgmath::IsFinite(guide->position) || !std::isfinite(length) || (length > 0 && length < 1e-24)) {
          return std::unexpected(
              ModelError(ModelError::kInvalidArgument, "copy transform produces invalid guide geometry", {id}));
        }
      } else {
        if (!detail::TransformAnnotation(record.payload, transformation)) {
          return std::unexpected(
              ModelError(ModelError::kInvalidArgument, "copy transform produces invalid annotation geometry", {id}));
        }
        // A copy is never the context's active section.
        if (auto* plane = record.payload.GetIf<detail::SectionPlaneRecord>()) plane->active = false;
      }
      pending.push_back(std::move(record));
    }
  }

  std::vector<DrawingElement> result;
  if (!others.empty()) {
    auto copied = CopyEntities(operation, others, transformations);
    if (!copied) return std::unexpected(std::move(copied.error()));
    result = std::move(*copied);
  }
  detail::MutationWriter writer(*state);
  for (detail::EntityRecord& record : pending) {
    const EntityId id = writer.Create(record.type, std::move(record.payload));
    writer.AddToContext(context_, id);
    result.emplace_back(state_, id, record.type);
  }
  writer.Finish();
  state->NoteContextChange(operation.GetToken(), context_, ChangeCategory::kGeometry);
  return result;
}

}  // namespace model
