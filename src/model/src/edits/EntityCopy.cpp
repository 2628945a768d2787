// Copying elements of a context by one or more transformations, and copying guides and annotations.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

#include "core/detail/AnnotationPoints.h"
#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/WorldReach.h"
#include "core/validation/detail/AnnotationValidity.h"
#include "core/validation/detail/ValidateModel.h"
#include "model/DrawingElement.h"
#include "model/Entities.h"
#include "model/ModelOperation.h"
#include "model/ValueChecks.h"
#include "operations/detail/AnnotationTransform.h"
#include "operations/detail/ContextCopy.h"
#include "operations/detail/TransformEntities.h"
#include "topology/detail/IntegrateGeometry.h"

namespace model {
namespace {

using detail::CopyMap;

bool IsAnnotationCopyKind(EntityType type) {
  return type == EntityType::kGuide || type == EntityType::kText || type == EntityType::kLinearDimension ||
         type == EntityType::kSectionPlane;
}

bool IsGeometryCopyKind(EntityType type) {
  return type == EntityType::kEdge || type == EntityType::kFace || type == EntityType::kGroup ||
         type == EntityType::kComponentInstance;
}

using detail::kContextLists;

// Copies of guides and annotations carried past the coordinate range, in the context or wherever it is placed.
ModelError CopiedBeyondRange() {
  return ModelError(ModelError::kInvalidArgument, CoordinateRangeMessage("copied guide and annotation positions"));
}

// A copy array writes every record of the copy set once per copy; past this many in one call the memory runs out
// long before the history's own budget could refuse the operation.
constexpr uint64_t kCopyRecordBudget = 5'000'000;

std::optional<ModelError> ExceedsCopyBudget(uint64_t records_per_copy, uint64_t copies) {
  if (records_per_copy == 0 || copies <= kCopyRecordBudget / records_per_copy) return std::nullopt;
  return ModelError(ModelError::kInvalidArgument,
                    "copies would create more than 5000000 records; make fewer copies or copy less");
}

// An ascending list of distinct ids: cheaper to build and search than a tree for sets this large.
using IdSet = std::vector<EntityId>;

void SortUnique(IdSet& ids) {
  std::ranges::sort(ids);
  ids.erase(std::ranges::unique(ids).begin(), ids.end());
}

bool Holds(const IdSet& ids, EntityId id) {
  return std::ranges::binary_search(ids, id);
}

// Every record the copy duplicates: the elements, face boundaries, the edges' vertices and the curves whose edges
// are all copied. Reads only the chosen records and what they reference, never the whole context.
IdSet CompleteCopySet(const detail::MutationWriter& writer, IdSet set) {
  SortUnique(set);
  IdSet curves;
  IdSet ends;
  for (const EntityId id : set) {
    const detail::EntityRecord& record = writer.Read(id);
    if (record.type != EntityType::kEdge) continue;
    const auto& edge = record.payload.Get<detail::EdgeRecord>();
    ends.push_back(edge.start);
    ends.push_back(edge.end);
    if (edge.curve.has_value()) curves.push_back(*edge.curve);
  }
  // Merged rather than sorted again with the rest: the set is already in order and the ends are the smaller part.
  SortUnique(ends);
  const size_t chosen = set.size();
  set.insert(set.end(), ends.begin(), ends.end());
  std::ranges::inplace_merge(set, set.begin() + static_cast<std::ptrdiff_t>(chosen));
  set.erase(std::ranges::unique(set).begin(), set.end());
  SortUnique(curves);
  const size_t before_curves = set.size();
  for (const EntityId curve : curves) {
    const detail::EntityRecord& record = writer.Read(curve);
    if (record.deleted || Holds(set, curve)) continue;
    const auto* arc = record.payload.GetIf<detail::ArcCurveRecord>();
    const std::vector<EntityId>& edges = arc ? arc->edges : record.payload.Get<detail::CurveRecord>().edges;
    if (std::ranges::all_of(edges, [&](EntityId edge) { return Holds(set, edge); })) set.push_back(curve);
  }
  if (set.size() != before_curves) SortUnique(set);
  return set;
}

// The set's ids by the context list they are members of, each list ascending as the context keeps it.
std::array<std::vector<EntityId>, kContextLists.size()> MemberLists(const detail::MutationWriter& writer,
                                                                    const IdSet& set) {
  // kContextLists is in list-number order.
  std::array<std::vector<EntityId>, kContextLists.size()> members;
  for (const EntityId id : set) {
    const EntityType type = writer.Read(id).type;
    if (detail::IsElementType(type)) members[static_cast<size_t>(detail::ListNumber::kElements)].push_back(id);
    members[static_cast<size_t>(detail::MemberListOfType(type))].push_back(id);
  }
  return members;
}

// The box every edge and face of the context lies in, an empty one when it has none; nothing when edits since the
// last commit left it unknown.
std::optional<cgmath::BBox3<double>> GeometrySpan(const detail::ModelState& state, uint64_t context) {
  if (context >= state.context_derived.size() || state.context_derived[context].bounds_dirty) return std::nullopt;
  return state.context_derived[context].geometry_bounds.value_or(cgmath::BBox3<double>::Empty());
}

// One copy of the set's records, references rewritten and members entered; returns the map from source to copy.
CopyMap WriteOneCopy(detail::MutationWriter& writer, uint64_t context, const IdSet& set,
                     const std::array<std::vector<EntityId>, kContextLists.size()>& members) {
  CopyMap map;
  map.Reserve(set.size());
  for (const EntityId id : set) {
    const detail::EntityRecord& record = writer.Read(id);
    const EntityType type = record.type;
    detail::EntityPayload payload = record.payload;
    map.Add(id, writer.Create(type, std::move(payload)));
  }
  for (const auto& [source, copy] : map.Pairs()) detail::RewriteCopiedReferences(map, writer.Edit(copy).payload);
  for (size_t list = 0; list < kContextLists.size(); ++list) {
    for (const EntityId id : members[list]) writer.SetMember(context, kContextLists[list].list, *map.Find(id), true);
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
      !std::ranges::all_of(transformations, [](const auto& t) { return IsFiniteInvertible(t); })) {
    return std::unexpected(
        ModelError(ModelError::kInvalidArgument, "copy requires entities and a finite invertible transform"));
  }
  if (!std::ranges::all_of(transformations, [](const auto& t) { return IsInCoordinateRange(t); })) {
    return std::unexpected(ModelError(ModelError::kInvalidArgument, CoordinateRangeMessage("copy transform")));
  }
  if (std::ranges::any_of(elements, [](const DrawingElement& e) { return IsAnnotationCopyKind(e.GetType()); })) {
    return CopyAnnotations(operation, elements, transformations);
  }

  IdSet chosen;
  for (const DrawingElement& element : elements) {
    if (!Contains(element)) {
      return std::unexpected(ModelError(ModelError::kInvalidEntity, "copy entity is outside the drawing context"));
    }
    if (!IsGeometryCopyKind(element.GetType())) {
      return std::unexpected(ModelError(ModelError::kInvalidArgument, "unsupported copy element"));
    }
    chosen.push_back(element.GetId());
    if (element.GetType() != EntityType::kFace) continue;
    for (const EntityId loop : state->entities[element.GetId()].payload.Get<detail::FaceRecord>().loops) {
      chosen.push_back(loop);
      for (const EntityId use : state->entities[loop].payload.Get<detail::LoopRecord>().edge_uses) {
        chosen.push_back(use);
        chosen.push_back(state->entities[use].payload.Get<detail::EdgeUseRecord>().edge);
      }
    }
  }

  detail::MutationWriter writer(*state);
  const IdSet set = CompleteCopySet(writer, std::move(chosen));
  if (std::optional<ModelError> error = ExceedsCopyBudget(set.size(), transformations.size())) {
    return std::unexpected(std::move(*error));
  }
  const std::array<std::vector<EntityId>, kContextLists.size()> members = MemberLists(writer, set);

  // What each copy hands on: the given elements once each in their order, then the other copied elements.
  std::vector<std::pair<EntityId, EntityType>> sources;
  std::vector<size_t> order(elements.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::ranges::stable_sort(order, {}, [&](size_t i) { return elements[i].GetId(); });
  std::vector<bool> first(elements.size(), false);
  IdSet given;
  for (const size_t i : order) {
    if (!given.empty() && given.back() == elements[i].GetId()) continue;
    given.push_back(elements[i].GetId());
    first[i] = true;
  }
  for (size_t i = 0; i < elements.size(); ++i) {
    if (first[i]) sources.emplace_back(elements[i].GetId(), elements[i].GetType());
  }
  for (const EntityId id : members[0]) {
    if (!Holds(given, id)) sources.emplace_back(id, writer.Read(id).type);
  }

  const std::optional<cgmath::BBox3<double>> others_bounds = GeometrySpan(*state, context_);
  std::vector<DrawingElement> copies;
  copies.reserve(sources.size() * transformations.size());
  for (const cgmath::Affine3<double>& transformation : transformations) {
    const CopyMap map = WriteOneCopy(writer, context_, set, members);
    const size_t copy_begin = copies.size();
    for (const auto& [source, type] : sources) copies.emplace_back(state_, *map.Find(source), type);
    if (auto moved = detail::TransformOrCopyEntities(*this, operation, std::span(copies).subspan(copy_begin),
                                                     transformation, detail::TransformedElements::kWholeCopy);
        !moved) {
      return std::unexpected(std::move(moved.error()));
    }
  }

  auto integrated = detail::IntegrateGeometry(state, context_, copies, detail::IntegrationMode::kCopy, others_bounds);
  if (!integrated) return std::unexpected(std::move(integrated.error()));
  if (std::optional<ModelError> error =
          detail::ValidateTouchedRecords(*state, context_, writer.TouchedIds().ToVector(), 1)) {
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
          if (detail::PositionsBeyondRange(record.payload)) return std::unexpected(CopiedBeyondRange());
          return std::unexpected(
              ModelError(ModelError::kInvalidArgument, "copy transform produces invalid annotation geometry", {id}));
        }
        // A copy is never the context's active section.
        if (auto* plane = record.payload.GetIf<detail::SectionPlaneRecord>()) plane->active = false;
      }
      pending.push_back(std::move(record));
    }
  }
  std::vector<cgmath::Point3<double>> points;
  for (const detail::EntityRecord& record : pending) detail::AppendAnnotationPoints(record.payload, points);
  if (!detail::PointsStayInRange(*state, context_, points)) return std::unexpected(CopiedBeyondRange());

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
