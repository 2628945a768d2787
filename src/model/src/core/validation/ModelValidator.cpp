// The frame of the model validator: owner map, membership pass, the order of the passes and the parallel list pass.
#include "core/validation/detail/ModelValidator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/detail/LowestFailure.h"
#include "core/detail/ModelState.h"
#include "core/validation/detail/AnnotationValidity.h"
#include "foundation/parallel/ParallelFor.h"
#include "foundation/text/Utf8.h"
#include "model/StopCheck.h"
#include "model/ValueChecks.h"

namespace model::detail {
namespace {
namespace model_validator {

// Annotation and curve lists hold several kinds and report a bad entry in their own words.
struct MemberList {
  MemberIds ContextContents::*list;
  EntityType type;  // the kind every member has; ignored for the mixed lists
  const char* mixed_message;
};

// The lists the membership pass walks, in its order; the element list is left to the layer pass.
constexpr MemberList kMemberLists[] = {
    {&ContextContents::vertices, EntityType::kVertex, nullptr},
    {&ContextContents::edges, EntityType::kEdge, nullptr},
    {&ContextContents::guides, EntityType::kGuide, nullptr},
    {&ContextContents::annotations, EntityType::kText, "drawing context contains an invalid annotation"},
    {&ContextContents::curves, EntityType::kCurve, "drawing context contains an invalid curve"},
    {&ContextContents::edge_uses, EntityType::kEdgeUse, nullptr},
    {&ContextContents::loops, EntityType::kLoop, nullptr},
    {&ContextContents::faces, EntityType::kFace, nullptr},
    {&ContextContents::instances, EntityType::kComponentInstance, nullptr},
    {&ContextContents::groups, EntityType::kGroup, nullptr},
};

// Fewer contexts than this are checked one after the other.
constexpr size_t kMinContextsApart = 8;

// The kinds whose lists, references and positions a project file's own checks cover.
bool IsCheckedGeometryType(EntityType type) {
  return type == EntityType::kVertex || type == EntityType::kEdge || type == EntityType::kEdgeUse ||
         type == EntityType::kLoop || type == EntityType::kFace;
}

bool FitsMixedList(EntityType list_type, EntityType type) {
  if (list_type == EntityType::kCurve) return type == EntityType::kCurve || type == EntityType::kArcCurve;
  return type == EntityType::kText || type == EntityType::kLinearDimension || type == EntityType::kSectionPlane;
}

}  // namespace model_validator
}  // namespace

std::string EntityLabel(EntityId id) {
  return "entity " + std::to_string(id.GetValue());
}

template <typename Visit>
std::optional<ModelError> ModelValidator::ForEachVisited(const MemberIds& list, const Visit& visit) const {
  if (!touched_only_) {
    for (const EntityId id : list) {
      if (auto error = visit(id)) return error;
    }
    return std::nullopt;
  }
  for (const EntityId id : touched_) {
    if (!list.Contains(id)) continue;
    if (auto error = visit(id)) return error;
  }
  return std::nullopt;
}

bool ModelValidator::HoldsTouched(const MemberIds& list) const {
  return std::ranges::any_of(touched_, [&](EntityId id) { return list.Contains(id); });
}

std::optional<ModelError> ModelValidator::ValidateTouched(uint64_t context, std::span<const EntityId> touched) {
  touched_only_ = true;
  touched_ = touched;
  return Validate(std::span(&context, 1), false);
}

std::optional<ModelError> ModelValidator::Validate(std::span<const uint64_t> contexts, bool whole_model) {
  whole_model_ = whole_model;
  contexts_ = contexts;
  const uint64_t records = state_.entities.Count();
  uint64_t listed = touched_.size();
  if (!whole_model && !touched_only_) {
    for (const uint64_t c : contexts) {
      if (c >= state_.contexts.size()) continue;
      for (const ContextListEntry& entry : kContextLists) listed += (state_.contexts[c].*entry.member).size();
    }
  }
  // A small edit of a large model allocates no table over the whole store.
  dense_owners_ = whole_model || listed * 8 >= records;
  if (dense_owners_) {
    owner_table_.assign(records, kNoContext);
  } else {
    owner_map_.Reserve(listed);
  }

  for (const uint64_t c : contexts) {
    if (auto error = CheckMembers(c, whole_model)) return error;
  }
  // A model of many definitions has many short lists, each too short to split: the contexts are taken side by
  // side instead, and the failure kept is the one an in-order pass meets first.
  const auto first_failure = [&](auto pass) {
    return FirstFailure<ModelError>(
        contexts.size(), [&](size_t i) { return pass(contexts[i]); }, model_validator::kMinContextsApart);
  };
  if (auto error = first_failure([this](uint64_t c) { return CheckLayerPass(c); })) return error;
  if (auto error = first_failure([this](uint64_t c) { return CheckRecordPass(c); })) return error;
  if (whole_model) {
    if (auto error = CheckModelNames()) return error;
  }
  return ValidateCycles(contexts, whole_model);
}

// A project file holds only UTF-8 text; names set through the model's own calls are, and imports repair theirs.
std::optional<ModelError> ModelValidator::CheckModelNames() const {
  const auto named = [&]<typename Record>(const MemberIds& list, EntityType type, Record) -> std::optional<ModelError> {
    for (const EntityId id : list) {
      const EntityRecord* entry = state_.entities.Find(id);
      if (entry == nullptr || entry->deleted || entry->type != type || !entry->HoldsKindOfType()) continue;
      if (!IsValidUtf8(entry->payload.Get<Record>().name)) {
        return ModelError(ModelError::kInvalidArgument, EntityLabel(id) + " has a name that is not UTF-8",
                          {id.GetValue()}, {});
      }
    }
    return std::nullopt;
  };
  if (auto error = named(state_.definitions, EntityType::kComponentDefinition, ComponentDefinitionRecord{}))
    return error;
  if (auto error = named(state_.materials, EntityType::kMaterial, MaterialRecord{})) return error;
  if (auto error = named(state_.layers, EntityType::kLayer, LayerRecord{})) return error;
  for (const Scene& scene : state_.scenes) {
    if (!IsValidUtf8(scene.name)) return ModelError(ModelError::kInvalidArgument, "a scene name is not UTF-8", {}, {});
  }
  return std::nullopt;
}

std::optional<ModelError> ModelValidator::CheckLayerPass(uint64_t c) const {
  const ContextContents& contents = state_.contexts[c];
  const auto check_elements = [&](const MemberIds& list) {
    return CheckList(list, [&](EntityId id) { return CheckLayers(id, c, true); });
  };
  if (geometry_checked_) {
    // The builder listed the elements, and the layers of edges and faces are among the checked references.
    for (const MemberIds* list : {&contents.instances, &contents.groups}) {
      if (auto error = check_elements(*list)) return error;
    }
  } else if (auto error = check_elements(contents.elements)) {
    return error;
  }
  for (const MemberIds* list : {&contents.guides, &contents.annotations}) {
    if (auto error = CheckList(*list, [&](EntityId id) { return CheckLayers(id, c, false); })) return error;
  }
  return std::nullopt;
}

std::optional<ModelError> ModelValidator::CheckRecordPass(uint64_t c) const {
  const ContextContents& contents = state_.contexts[c];
  // Checked geometry leaves nothing to these two: an edge use holds references alone, and an edge references, a
  // material and two ends whose distance the file's checks measured.
  if (!geometry_checked_) {
    if (auto error = CheckList(contents.edges, [&](EntityId id) { return CheckEdges(id, c); })) return error;
    if (auto error = CheckList(contents.edge_uses, [&](EntityId id) { return CheckEdgeUses(id, c); })) return error;
  }
  if (auto error = CheckList(contents.loops, [&](EntityId id) { return CheckLoops(id, c); })) return error;
  if (auto error = CheckList(contents.faces, [&](EntityId id) { return CheckFaces(id, c); })) return error;
  if (auto error = CheckList(contents.curves, [&](EntityId id) { return CheckCurves(id, c); })) return error;
  for (const MemberIds* list : {&contents.instances, &contents.groups}) {
    const auto check = [&](EntityId id) -> std::optional<ModelError> {
      if (state_.entities[id].deleted) return std::nullopt;
      return CheckContainer(id, c);
    };
    if (auto error = ForEachVisited(*list, check)) return error;
  }
  return std::nullopt;
}

// Every listed id names a live record of its list's kind, no two contexts list one id, and values are valid. The
// lists are taken one after the other, so an id listed twice is found at its later place whatever the threads do.
std::optional<ModelError> ModelValidator::CheckMembers(uint64_t c, bool whole_model) {
  if (c >= state_.contexts.size() || (!whole_model && !state_.contexts[c].live)) {
    return ModelError(ModelError::kInvalidEntity, "invalid drawing context", {}, {c});
  }
  bool active_plane = false;
  for (const model_validator::MemberList& entry : model_validator::kMemberLists) {
    const MemberIds& list = state_.contexts[c].*entry.list;
    // The count of active section planes follows the list's order, and the hash map takes one writer.
    const bool annotations = &list == &state_.contexts[c].annotations;
    if (annotations || !dense_owners_) {
      const auto check = [&](EntityId id) -> std::optional<ModelError> {
        const EntityRecord* record = state_.entities.Find(id);
        if (record != nullptr && record->deleted) return std::nullopt;
        return CheckMember(id, entry.type, entry.mixed_message, c, &active_plane);
      };
      // A touched annotation may be a second active section plane anywhere in the list.
      if (annotations && touched_only_ && HoldsTouched(list)) {
        for (const EntityId id : list) {
          if (auto error = check(id)) return error;
        }
      } else if (auto error = ForEachVisited(list, check)) {
        return error;
      }
      continue;
    }
    if (geometry_checked_ && model_validator::IsCheckedGeometryType(entry.type)) {
      // Each of these ids is a record the builder made for this list alone: only its owner is noted.
      parallel::ParallelFor(list.size(), [&](size_t begin, size_t end) {
        auto id = list.At(begin);
        for (size_t i = begin; i < end; ++i, ++id) owner_table_.Claim(id->GetValue(), c);
      });
      if (StopRequested()) return StoppedError();
      continue;
    }
    const auto check = [&](EntityId id) { return CheckMember(id, entry.type, entry.mixed_message, c, nullptr); };
    if (auto error = CheckList(list, check)) return error;
  }
  return std::nullopt;
}

std::optional<ModelError> ModelValidator::CheckMember(EntityId id, EntityType list_type, const char* mixed_message,
                                                      uint64_t c, bool* active_plane) {
  const EntityRecord* record = state_.entities.Find(id);
  EntityType expected = list_type;
  if (mixed_message != nullptr) {
    if (record == nullptr || !model_validator::FitsMixedList(list_type, record->type)) {
      return ModelError(ModelError::kInvalidEntity, mixed_message, {id.GetValue()}, {c});
    }
    expected = record->type;
  }
  if (auto error = CheckMembership(id, expected, c)) return error;
  return CheckValues(id, *record, c, active_plane);
}

std::optional<ModelError> ModelValidator::CheckMembership(EntityId id, EntityType expected, uint64_t c) {
  if (Live(id, expected) == nullptr) {
    return ModelError(ModelError::kInvalidEntity, "drawing context contains an invalid " + EntityLabel(id),
                      {id.GetValue()}, {c});
  }
  uint64_t owner = kNoContext;
  if (dense_owners_) {
    // Only an id listed twice by one list meets itself on another thread, and both write this context.
    owner = owner_table_.Claim(id.GetValue(), c);
  } else {
    const auto [slot, inserted] = owner_map_.TryEmplace(id.GetValue());
    if (inserted) *slot = c;
    owner = inserted ? kNoContext : *slot;
  }
  if (owner == kNoContext || owner == c) return std::nullopt;
  return ModelError(ModelError::kInvalidEntity, EntityLabel(id) + " belongs to multiple drawing contexts",
                    {id.GetValue()}, {owner, c});
}

std::optional<ModelError> ModelValidator::CheckValues(EntityId id, const EntityRecord& record, uint64_t c,
                                                      bool* active_plane) const {
  const auto fail = [&](const char* what) {
    return ModelError(ModelError::kGeometry, EntityLabel(id) + what, {id.GetValue()}, {c});
  };
  // Beyond the range, a refusal says what lies there and where it must lie, as the kernel's creators do: a file's
  // reader has no use for the record's number.
  const auto outside_range = [&](std::string_view what) {
    return ModelError(ModelError::kGeometry, CoordinateRangeMessage(what), {id.GetValue()}, {c});
  };
  constexpr const char* kInvalidAnnotation = " has invalid annotation geometry";
  constexpr const char* kNotUtf8 = " has text that is not UTF-8";
  switch (record.type) {
    case EntityType::kVertex: {
      const cgmath::Point3<double>& position = Read<VertexRecord>(id).position;
      if (!cgmath::IsFinite(position)) return fail(" has a non-finite position");
      if (!model::IsInCoordinateRange(position)) return outside_range("vertex positions");
      break;
    }
    case EntityType::kGuide: {
      const GuideRecord& guide = Read<GuideRecord>(id);
      if (const auto beyond = PositionsBeyondRange(guide)) return outside_range(*beyond);
      if (!IsValidGuideRecord(guide)) return fail(" has non-finite guide geometry");
      break;
    }
    case EntityType::kText: {
      const TextRecord& text = Read<TextRecord>(id);
      if (const auto beyond = PositionsBeyondRange(text)) return outside_range(*beyond);
      if (!IsValidTextRecord(text)) return fail(kInvalidAnnotation);
      if (!IsValidUtf8(text.text)) return fail(kNotUtf8);
      break;
    }
    case EntityType::kLinearDimension: {
      const DimensionRecord& dimension = Read<DimensionRecord>(id);
      if (const auto beyond = PositionsBeyondRange(dimension)) return outside_range(*beyond);
      if (!IsValidDimensionRecord(dimension)) return fail(kInvalidAnnotation);
      if (!IsValidUtf8(dimension.text)) return fail(kNotUtf8);
      break;
    }
    case EntityType::kSectionPlane: {
      const SectionPlaneRecord& plane = Read<SectionPlaneRecord>(id);
      if (const auto beyond = PositionsBeyondRange(plane)) return outside_range(*beyond);
      if (!IsValidSectionPlaneRecord(plane)) return fail(kInvalidAnnotation);
      if (!IsValidUtf8(plane.name) || !IsValidUtf8(plane.symbol)) return fail(kNotUtf8);
      if (plane.active && active_plane != nullptr && std::exchange(*active_plane, true)) {
        return ModelError(ModelError::kGeometry, "drawing context has more than one active section plane",
                          {id.GetValue()}, {c});
      }
      break;
    }
    default:
      break;
  }
  return std::nullopt;
}

template <typename Check>
std::optional<ModelError> ModelValidator::CheckList(const MemberIds& list, const Check& check) const {
  if (touched_only_) {
    return ForEachVisited(list, [&](EntityId id) -> std::optional<ModelError> {
      if (StopRequested()) return StoppedError();
      const EntityRecord* record = state_.entities.Find(id);
      if (record != nullptr && record->deleted) return std::nullopt;
      return check(id);
    });
  }
  LowestFailure<ModelError> lowest(list.size());
  parallel::ParallelFor(list.size(), [&](size_t begin, size_t end) {
    auto id = list.At(begin);
    for (size_t i = begin; i < end && lowest.Before(i); ++i, ++id) {
      if (StopRequested()) {
        lowest.Report(i, StoppedError());
        return;
      }
      const EntityRecord* record = state_.entities.Find(*id);
      if (record != nullptr && record->deleted) continue;
      if (std::optional<ModelError> error = check(*id)) {
        lowest.Report(i, std::move(*error));
        return;
      }
    }
  });
  return lowest.Take();
}

ModelError ModelValidator::InvalidReference(EntityId target, EntityId subject, uint64_t c) const {
  return ModelError(ModelError::kInvalidEntity,
                    EntityLabel(subject) + " has an invalid reference to " + EntityLabel(target),
                    {subject.GetValue(), target.GetValue()}, {c});
}

ModelError ModelValidator::ContextCrossing(EntityId target, EntityId subject, uint64_t c, uint64_t owner) const {
  return ModelError(ModelError::kInvalidEntity,
                    EntityLabel(subject) + " crosses a drawing-context boundary through " + EntityLabel(target),
                    {subject.GetValue(), target.GetValue()}, {c, owner});
}

uint64_t ModelValidator::OwnerOutsideTheTable(EntityId id) const {
  const uint64_t value = id.GetValue();
  if (id.IsNone() || whole_model_) return kNoContext;
  if (dense_owners_) {
    const uint64_t owner = value < owner_table_.size() ? owner_table_[value] : kNoContext;
    if (owner != kNoContext) return owner;
  } else if (const uint64_t* owner = owner_map_.Find(value)) {
    return *owner;
  }
  // Outside the validated set the model's own owner table tells; inside it, only what the set lists counts, but for
  // the untouched records of a touched-mode context, which keep the owner they were found sound with.
  const uint64_t owner = value < state_.owner_contexts.size() ? state_.owner_contexts[value] : kNoContext;
  if (owner == kNoContext || (!touched_only_ && std::ranges::binary_search(contexts_, owner))) return kNoContext;
  return owner;
}

}  // namespace model::detail
