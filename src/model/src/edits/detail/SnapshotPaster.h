// The working state of one paste of an entity snapshot: which slot became which record in the running context
// pass, the definitions resolved so far and what materials, layers and definitions map to in the destination.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/ZeroedArray.h"
#include "edits/detail/EntitySnapshotData.h"
#include "model/DrawingElement.h"
#include "model/ModelError.h"

namespace model::detail {

class SnapshotPaster {
 public:
  // `handle_state` is what the result's handles refer to; `token` names the operation that notes the changes. With
  // `spendable`, the same data as `data`, this is a last paste, which gives back the records it copies in bulk; the
  // caller checked that their store allows it.
  SnapshotPaster(ModelState& state, std::weak_ptr<ModelState> handle_state, uint64_t token, MutationWriter& writer,
                 const EntitySnapshot::Data& data, uint64_t destination, std::map<EntityId, EntityId> id_map,
                 EntitySnapshot::Data* spendable = nullptr);

  // Recreates a captured drawing element of the source context in the destination once and adds it to the result.
  void AddPastedElement(EntityId source);
  // The record `source` became in the running context pass, recreated in `context` when not yet there.
  EntityId EnsureEntity(EntityId source, uint64_t context);
  // The definition a pasted container uses: the captured one itself or a remembered copy when `reuse` allows,
  // else a new copy of its captured contents.
  EntityId EnsureDefinition(EntityId source, bool reuse);
  OptionalId MapMaterial(OptionalId source);
  OptionalId MapLayer(OptionalId source);

  const std::vector<DrawingElement>& Result() const { return result_; }
  const std::vector<uint64_t>& TouchedContexts() const { return touched_contexts_; }
  std::map<EntityId, EntityId>& IdMap() { return id_map_; }
  std::vector<std::pair<uint64_t, uint64_t>>& ContextPairs() { return context_pairs_; }
  // Source context to id offset, for the definition contexts copied in bulk from consecutive members.
  std::map<uint64_t, int64_t>& IdOffsets() { return id_offsets_; }
  // A definition context copied from a captured one whose derived data the snapshot holds: all of them when its
  // members were copied as one run from `first`, else only the hull, when the copy is faithful.
  struct AdoptedContext {
    uint64_t source;
    uint64_t context;
    std::optional<EntityId> first;
  };
  const std::vector<AdoptedContext>& AdoptedContexts() const { return adopted_; }
  // The first error of the writer met while pasting; the paste must then be rolled back.
  const std::optional<ModelError>& Failure() const { return failure_; }

 private:
  struct UndoEntry {
    uint32_t slot;
    uint64_t destination;
    uint32_t stamp;
  };

  uint32_t SlotOf(EntityId source) const;
  bool SameModelAsSource() const { return state_.serial == data_.source_serial; }
  bool IsLive(EntityId id) const;
  // A live mapped id of the working map, for reuse across pastes.
  OptionalId Remembered(EntityId source) const;
  void RewriteReferences(EntityPayload& payload, EntityType type, uint64_t context);
  // Copies the members of the captured definition context `captured` into the new, empty `context` as
  // consecutive records when they are geometry that refers only to each other, and returns the first new record's
  // id; none, with nothing written, when they are not, or when the run asked to stop, which sets the failure.
  std::optional<uint64_t> CopyMembersInBulk(std::span<const EntityId> members, uint64_t captured, uint64_t context);
  // Whether every group and instance among the captured members places a faithful copy.
  bool PlacesOnlyFaithfulCopies(std::span<const EntityId> members) const;

  ModelState& state_;
  std::weak_ptr<ModelState> handle_state_;
  uint64_t token_;
  MutationWriter& writer_;
  const EntitySnapshot::Data& data_;
  EntitySnapshot::Data* spendable_;
  uint64_t destination_;
  std::map<EntityId, EntityId> id_map_;
  std::vector<uint64_t> touched_contexts_;
  // Per slot, sized to the whole snapshot but touched only where a record is pasted one by one.
  ZeroedArray<uint64_t> destination_ids_;  // read only where the slot's stamp is set
  ZeroedArray<uint32_t> slot_stamps_;
  uint32_t current_stamp_ = 1;
  uint32_t next_stamp_ = 2;
  std::vector<UndoEntry> undo_log_;
  std::map<std::pair<EntityId, bool>, EntityId> definition_memo_;
  std::vector<std::pair<uint64_t, uint64_t>> context_pairs_;
  std::map<uint64_t, int64_t> id_offsets_;
  std::vector<AdoptedContext> adopted_;
  // The definitions this paste copied whose contents, and the contents of every definition they place, hold what
  // was captured: the hull computed then still holds.
  std::set<EntityId> faithful_definitions_;
  std::vector<DrawingElement> result_;
  ZeroedArray<bool> added_;  // per slot, whether its element is in the result
  // One more than the position in the member list being copied in bulk of each slot, 0 between bulk copies; only
  // members that are not consecutive ids use it.
  ZeroedArray<uint32_t> member_positions_;
  std::optional<ModelError> failure_;
};

}  // namespace model::detail
