// Choosing or copying the definition a pasted group or instance uses.
#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "core/detail/Check.h"
#include "core/detail/ContextContents.h"
#include "edits/detail/SnapshotPaster.h"

namespace model::detail {

// Finds the definition a pasted group or instance will point to. An instance takes one that is
// already live in the destination model if it can; otherwise a new definition with its own context
// is made. Contents are copied in bulk where possible, else one by one through EnsureEntity, which
// comes back here for nested containers. After a failure an id is still returned, so the caller
// has to look at failure_.
EntityId SnapshotPaster::EnsureDefinition(EntityId source, bool reuse) {
  if (const auto memo = definition_memo_.find({source, reuse}); memo != definition_memo_.end()) return memo->second;
  if (reuse) {
    // Neither early return enters the memo, so PlacesOnlyFaithfulCopies does not count a reused
    // definition as faithful.
    if (SameModelAsSource() && IsLive(source)) return source;
    if (const OptionalId remembered = Remembered(source)) return *remembered;
  }
  const EntityRecord& captured = data_.records[SlotOf(source)];
  QUARVEL_CHECK(captured.type == EntityType::kComponentDefinition, kEntitySnapshotSource,
                "entity {} is not a definition", source.GetValue());
  ComponentDefinitionRecord definition = captured.payload.Get<ComponentDefinitionRecord>();
  const uint64_t captured_context = definition.context;
  const uint64_t context = writer_.AddContext();
  touched_contexts_.push_back(context);
  context_pairs_.emplace_back(captured_context, context);
  definition.context = context;
  const EntityId made = writer_.Create(EntityType::kComponentDefinition, std::move(definition));
  // With reuse in the key, a definition placed by both a group and an instance is copied once for
  // each.
  definition_memo_[{source, reuse}] = made;
  writer_.SetMember(0, ListNumber::kDefinitions, made, true);
  // A group's copy is its own and is never reused by a later paste.
  if (reuse) id_map_[source] = made;

  // The contents get a stamp of their own, so records another copy of the same contents made are made again here.
  const uint32_t outer_stamp = current_stamp_;
  current_stamp_ = next_stamp_++;
  const size_t undo_length = undo_log_.size();
  if (const auto members = data_.contexts.find(captured_context); members != data_.contexts.end() && !failure_) {
    const std::vector<EntityId>& captured_members = members->second;
    const auto derived = data_.derived.find(captured_context);
    if (const std::optional<uint64_t> first = CopyMembersInBulk(captured_members, captured_context, context)) {
      faithful_definitions_.insert(made);
      if (derived != data_.derived.end() && !derived->second.curves) {
        adopted_.push_back({captured_context, context, EntityId(*first)});
      }
      // One offset serves a whole run of ids: members from 40 copied to ids from 100 give 60.
      if (AreConsecutive(captured_members)) {
        id_offsets_[captured_context] =
            static_cast<int64_t>(*first) - static_cast<int64_t>(captured_members.front().GetValue());
      }
    } else if (!failure_) {
      for (const EntityId member : captured_members) EnsureEntity(member, context);
      if (PlacesOnlyFaithfulCopies(captured_members)) {
        faithful_definitions_.insert(made);
        // The hull must exist here, because PasteSnapshot dereferences it for entries without a
        // first id.
        if (derived != data_.derived.end() && derived->second.context.hull) {
          adopted_.push_back({captured_context, context, std::nullopt});
        }
      }
    }
  }
  // Undone newest first, so a slot gets back what it held before this copy: if it held 100 under
  // stamp 2 and this copy wrote 200 under stamp 3, it returns to 100 and 2.
  while (undo_log_.size() > undo_length) {
    const UndoEntry& entry = undo_log_.back();
    destination_ids_[entry.slot] = entry.destination;
    slot_stamps_[entry.slot] = entry.stamp;
    undo_log_.pop_back();
  }
  current_stamp_ = outer_stamp;
  state_.NoteContextChange(token_, context,
                           ChangeCategory::kGeometry | ChangeCategory::kContents | ChangeCategory::kTopology);
  return made;
}

// Must run after the members are made, since nested copies enter the memo only then.
bool SnapshotPaster::PlacesOnlyFaithfulCopies(std::span<const EntityId> members) const {
  return std::ranges::all_of(members, [&](EntityId member) {
    const EntityRecord& captured = data_.records[SlotOf(member)];
    if (!IsContainerType(captured.type)) return true;
    const EntityId definition = captured.payload.Get<ContainerRecord>().definition;
    const auto copy = definition_memo_.find({definition, captured.type == EntityType::kComponentInstance});
    return copy != definition_memo_.end() && faithful_definitions_.contains(copy->second);
  });
}

}  // namespace model::detail
