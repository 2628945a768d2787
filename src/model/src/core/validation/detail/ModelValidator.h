// The validator behind the entry points of ValidateModel.h: its owner map, passes, record checks and cycle walk.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/detail/ContextContents.h"
#include "core/detail/EntityRecord.h"
#include "core/detail/FlatMap.h"
#include "core/detail/ModelState.h"
#include "core/detail/OwnerTable.h"
#include "model/ModelError.h"

namespace model::detail {

// "entity " and the id in decimal; the none id reads 18446744073709551615.
[[nodiscard]] std::string EntityLabel(EntityId id);

// One validation: built by an entry point, dropped when it returns. Whole-model mode validates every context;
// partial mode a sorted set of them, and then judges references that leave the set by the model's owner table;
// touched mode the touched records of one context, and references to its other records by that table too.
class ModelValidator {
 public:
  ModelValidator(const ModelState& state, int32_t hole_mode) : state_(state), hole_mode_(hole_mode) {}

  // The membership pass (which fills the owner map), the layer pass, the record pass and the cycle walk, in this
  // order; the first error ends the call.
  [[nodiscard]] std::optional<ModelError> Validate(std::span<const uint64_t> contexts, bool whole_model);
  // Validate over one context whose records other than `touched` (ascending, each once) are as they were when it
  // was last found sound: each list's pass visits only the touched ids the list holds, in the list's order, so the
  // first error is the one the context's own validation would meet.
  [[nodiscard]] std::optional<ModelError> ValidateTouched(uint64_t context, std::span<const EntityId> touched);
  // Depth first from each context of the set over the definitions its containers place; a context met again on
  // the current path is a cycle.
  [[nodiscard]] std::optional<ModelError> ValidateCycles(std::span<const uint64_t> contexts, bool whole_model) const;
  // The longest chain of definitions placed one inside another is at most kMaxComponentNesting. Measured over the
  // whole model, and only when it holds more definitions than that.
  [[nodiscard]] std::optional<ModelError> ValidateNestingDepth() const;
  // Before a whole-model Validate: the geometry lists hold exactly what a builder made from checked references and
  // positions (see ValidateModelWithOwners).
  void TrustCheckedGeometry() { geometry_checked_ = true; }
  // After a whole-model Validate that passed: the context listing each record, as the model's owner table holds
  // it for a model whose lists name no deleted record.
  OwnerTable TakeOwnerTable() { return std::move(owner_table_); }

 private:
  // Passes.
  std::optional<ModelError> CheckMembers(uint64_t context, bool whole_model);
  // The layers of a context's elements, guides and annotations.
  std::optional<ModelError> CheckLayerPass(uint64_t context) const;
  // The names of definitions, materials, layers and scenes.
  std::optional<ModelError> CheckModelNames() const;
  // The records of a context's geometry lists and containers.
  std::optional<ModelError> CheckRecordPass(uint64_t context) const;
  // The membership and value checks of one listed id whose record is absent or not deleted. Without
  // `active_plane` the list is checked in parallel and holds no section plane whose count matters.
  std::optional<ModelError> CheckMember(EntityId id, EntityType list_type, const char* mixed_message, uint64_t context,
                                        bool* active_plane);
  std::optional<ModelError> CheckMembership(EntityId id, EntityType expected, uint64_t context);
  std::optional<ModelError> CheckValues(EntityId id, const EntityRecord& record, uint64_t context,
                                        bool* active_plane) const;
  // Checks the live records of a list, long lists on worker threads, and returns the failure at the lowest
  // position whatever the timing. `check` gets each id whose record is not deleted, and ids naming no record.
  template <typename Check>
  std::optional<ModelError> CheckList(const MemberIds& list, const Check& check) const;
  // Calls `visit` on each id of the list a pass visits, in order, until it returns an error: every id, or in touched
  // mode the touched ones the list holds.
  template <typename Visit>
  std::optional<ModelError> ForEachVisited(const MemberIds& list, const Visit& visit) const;
  // In touched mode, whether the list holds a touched id.
  bool HoldsTouched(const MemberIds& list) const;

  // Record checks.
  std::optional<ModelError> CheckLayers(EntityId id, uint64_t context, bool element_list) const;
  std::optional<ModelError> CheckEdges(EntityId id, uint64_t context) const;
  std::optional<ModelError> CheckEdgeUses(EntityId id, uint64_t context) const;
  std::optional<ModelError> CheckLoops(EntityId id, uint64_t context) const;
  std::optional<ModelError> CheckFaces(EntityId id, uint64_t context) const;
  std::optional<ModelError> CheckCurves(EntityId id, uint64_t context) const;
  std::optional<ModelError> CheckContainer(EntityId id, uint64_t context) const;

  // Shared by the checks; the passing paths are inline, as every record takes them several times.

  // The target is a live record of the expected kind.
  std::optional<ModelError> CheckReference(EntityId target, EntityType expected, EntityId subject,
                                           uint64_t context) const {
    if (Live(target, expected) != nullptr) [[likely]]
      return std::nullopt;
    return InvalidReference(target, subject, context);
  }
  // The target is listed by the subject's context.
  std::optional<ModelError> CheckSameContext(EntityId target, EntityId subject, uint64_t context) const {
    const uint64_t owner = OwnerOf(target);
    if (owner == context) [[likely]]
      return std::nullopt;
    return ContextCrossing(target, subject, context, owner);
  }
  // CheckGeometry for a reference a geometry record holds, and nothing when those were checked before.
  std::optional<ModelError> CheckBuiltGeometry(EntityId target, EntityType expected, EntityId subject,
                                               uint64_t context) const {
    if (geometry_checked_) return std::nullopt;
    return CheckGeometry(target, expected, subject, context);
  }
  // CheckReference, then CheckSameContext: how references to geometry are checked.
  std::optional<ModelError> CheckGeometry(EntityId target, EntityType expected, EntityId subject,
                                          uint64_t context) const {
    if (auto error = CheckReference(target, expected, subject, context)) return error;
    return CheckSameContext(target, subject, context);
  }
  ModelError InvalidReference(EntityId target, EntityId subject, uint64_t context) const;
  ModelError ContextCrossing(EntityId target, EntityId subject, uint64_t context, uint64_t owner) const;
  // The context that lists the entity, or kNoContext.
  uint64_t OwnerOf(EntityId id) const {
    if (whole_model_ && id.GetValue() < owner_table_.size()) return owner_table_[id.GetValue()];
    return OwnerOutsideTheTable(id);
  }
  uint64_t OwnerOutsideTheTable(EntityId id) const;
  // The record when it is live, of the given kind and holds that kind's payload; otherwise null.
  const EntityRecord* Live(EntityId id, EntityType type) const {
    const EntityRecord* record = state_.entities.FindLive(id);
    if (record == nullptr || record->type != type || !record->HoldsKindOfType()) return nullptr;
    return record;
  }
  // The payload of a record that a check has found live and of the payload's kind.
  template <typename Payload>
  const Payload& Read(EntityId id) const {
    return state_.entities[id].payload.template Get<Payload>();
  }

  const ModelState& state_;
  int32_t hole_mode_;
  bool whole_model_ = true;
  bool geometry_checked_ = false;
  bool touched_only_ = false;
  std::span<const EntityId> touched_;   // ascending, in touched mode
  std::span<const uint64_t> contexts_;  // the validated set; ascending in partial mode
  // The owner map: a table over every record, or for a small partial validation a hash map of the listed ids. The
  // membership pass fills the table from worker threads, through atomic references to its slots.
  bool dense_owners_ = true;
  OwnerTable owner_table_;
  FlatMap<uint64_t, uint64_t> owner_map_;
};

}  // namespace model::detail
