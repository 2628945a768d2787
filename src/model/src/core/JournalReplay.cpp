// Replaying a change journal forward (redo) or backward (undo, abort, rollback), and releasing deleted payloads.
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "core/detail/Check.h"
#include "core/detail/DerivedData.h"
#include "core/detail/History.h"
#include "core/detail/IdRangesInParallel.h"
#include "core/detail/Journal.h"
#include "core/detail/ModelState.h"
#include "core/detail/PluginData.h"
#include "core/detail/RunWhole.h"

namespace model::detail {
namespace {

// Makes the id's presence in the list equal `target`, telling the query indices and keeping the owner table.
void ApplyMembership(ModelState& state, uint64_t context, ListNumber list, uint64_t id, bool target) {
  const ModelState::MemberSlot slot = state.FindMember(context, list, EntityId(id));
  if (slot.present != target) state.ChangeMember(slot, target);
}

// Removes every created id from every list it entered, one pass per (context, list) over the blocks that can hold
// them. The ids of each list are marked in a bitmap over the span of created ids rather than gathered, sorted and
// deduplicated.
void RemoveCreatedMemberships(ModelState& state, const CreatedMembershipLog& created) {
  if (created.empty()) return;
  uint64_t low = ~uint64_t{0};
  uint64_t high = 0;
  for (const auto& change : created) {
    low = std::min(low, change.id);
    high = std::max(high, change.id);
  }
  const uint64_t words = (high - low) / 64 + 1;
  std::map<std::pair<uint64_t, ListNumber>, std::vector<uint64_t>> groups;
  std::vector<uint64_t>* group = nullptr;
  std::pair<uint64_t, ListNumber> group_key{};
  for (const auto& change : created) {
    const std::pair<uint64_t, ListNumber> key{change.context, change.list};
    if (group == nullptr || key != group_key) {
      group = &groups[key];
      if (group->empty()) group->resize(words);
      group_key = key;
    }
    const uint64_t bit = change.id - low;
    (*group)[bit / 64] |= uint64_t{1} << (bit % 64);
  }
  for (const auto& [key, marked] : groups) {
    const auto [context, list] = key;
    state.MemberList(context, list).EraseInRange(EntityId(low), EntityId(high), [&](EntityId id) {
      const uint64_t bit = id.GetValue() - low;
      if ((marked[bit / 64] >> (bit % 64) & 1) == 0) return false;
      state.NoteMembership(context, list, id);
      state.UpdateOwner(context, list, id, false);
      return true;
    });
  }
}

// The ids of [begin, end) whose records `select` picks, ascending.
template <typename Select>
std::vector<uint64_t> SelectCreated(const ModelState& state, uint64_t begin, uint64_t end, const Select& select) {
  std::vector<std::vector<uint64_t>> picked(IdRangeCount(begin, end));
  const RecordStore& records = state.entities;
  ForEachIdRangeInParallel(begin, end, [&](size_t range, uint64_t from, uint64_t to) {
    for (uint64_t id = from; id < to; ++id) {
      if (select(id, records[EntityId(id)])) picked[range].push_back(id);
    }
  });
  std::vector<uint64_t> ids;
  for (const std::vector<uint64_t>& range : picked) ids.insert(ids.end(), range.begin(), range.end());
  return ids;
}

// Moves a created record's content into the journal, leaving it deleted with the empty payload.
void TakeOut(EntityRecord& record, CreatedRecords& held) {
  EntityRecord& saved = held.emplace_back(record.type, record.deleted, std::move(record.payload));
  if (saved.deleted) saved.payload = EmptyPayload{};
  record.deleted = true;
  record.payload = EmptyPayload{};
}

// The chunks that lie wholly inside the created range move between the store and the journal as they are, which
// costs neither a copy nor fresh memory; the records of the chunks it covers only in part move one by one.
void ReplayCreatedRecords(ModelState& state, Journal& journal, bool forward, bool tally) {
  const uint64_t begin = journal.created_begin;
  const uint64_t end = journal.created_end;
  const uint64_t count = end - begin;
  CreatedRecords& held = journal.created_after;
  QUARVEL_CHECK(forward ? held.size() == count : held.empty(), kHistorySource,
                forward ? "replaying creations forward needs their records in the journal"
                        : "replaying creations backward needs their records in the model");
  const RecordStore& records = state.entities;
  // Only placements, records a context lists and records with plugin data have something to note or tally.
  const std::vector<uint64_t> noted = SelectCreated(state, begin, end, [&](uint64_t id, const EntityRecord& record) {
    return IsContainerType(record.type) || state.FindOwnerContext(EntityId(id)) || (tally && PluginDataOf(record));
  });
  for (const uint64_t id : noted) {
    const EntityRecord& record = records[EntityId(id)];
    state.NoteRecordChange(EntityId(id), record.type);
    if (tally) state.TallyRecordPluginData(record, false);
  }

  const uint64_t first_chunk = (begin + RecordStore::kChunkSize - 1) >> RecordStore::kChunkShift;
  const uint64_t end_chunk = std::max(first_chunk, end >> RecordStore::kChunkShift);
  const uint64_t whole_begin = std::min(end, first_chunk << RecordStore::kChunkShift);
  const uint64_t whole_end = std::max(whole_begin, std::min(end, end_chunk << RecordStore::kChunkShift));
  if (forward) {
    std::vector<EntityRecord>& singles = held.Singles();
    size_t next = 0;
    auto restore = [&](uint64_t id) {
      EntityRecord& record = state.entities[EntityId(id)];
      EntityRecord& saved = singles[next++];
      record.type = saved.type;
      record.deleted = saved.deleted;
      record.payload = std::move(saved.payload);
    };
    for (uint64_t id = begin; id < whole_begin; ++id) restore(id);
    std::vector<RecordStore::FullChunk>& chunks = held.Chunks();
    for (uint64_t chunk = first_chunk; chunk < end_chunk; ++chunk) {
      state.entities.Attach(chunk, std::move(chunks[chunk - first_chunk]));
    }
    for (uint64_t id = whole_end; id < end; ++id) restore(id);
    if (tally) {
      const auto with_data = [](uint64_t, const EntityRecord& record) { return PluginDataOf(record) != nullptr; };
      for (const uint64_t id : SelectCreated(state, begin, end, with_data)) {
        state.TallyRecordPluginData(records[EntityId(id)], true);
      }
    }
    held.Release();
  } else {
    held.reserve(count - (whole_end - whole_begin));
    for (uint64_t id = begin; id < whole_begin; ++id) TakeOut(state.entities[EntityId(id)], held);
    for (uint64_t chunk = first_chunk; chunk < end_chunk; ++chunk) {
      RecordStore::FullChunk taken = state.entities.Detach(chunk);
      for (uint64_t slot = 0; slot < RecordStore::kChunkSize; ++slot) {
        EntityRecord& saved = *taken->At(slot);
        if (saved.deleted) saved.payload = EmptyPayload{};
      }
      held.AppendChunk(std::move(taken));
    }
    for (uint64_t id = whole_end; id < end; ++id) TakeOut(state.entities[EntityId(id)], held);
  }
}

// The replayed geometry records noted themselves as they changed; the contexts that hold a replayed record or
// membership get their bounds redone, and a context that came or went is redone whole.
void MarkReplayedContextsStale(ModelState& state, const Journal& journal) {
  state.ResizeContextDerived(state.contexts.size());
  std::optional<uint64_t> last;
  auto mark = [&](uint64_t context) {
    if (last == context) return;
    MarkContextStale(state, context, false);
    last = context;
  };
  for (const auto& [key, change] : journal.memberships) {
    if (IsContextList(key.list)) mark(key.context);
  }
  const CreatedMembershipLog& created = journal.created_memberships;
  if (created.NotesComplete()) {
    for (const CreatedMembershipLog::Note& note : created.Notes()) {
      if (note.context != CreatedMembershipLog::kNoteWithoutContext) mark(note.context);
    }
  } else {
    for (const auto& change : created) {
      if (IsContextList(change.list)) mark(change.context);
    }
  }
  auto mark_owner = [&](uint64_t id) {
    if (const auto owner = state.FindOwnerContext(EntityId(id))) mark(*owner);
  };
  for (const auto& [id, images] : journal.records) mark_owner(id);
  for (const PositionImages::Entry& entry : journal.positions) mark_owner(entry.id);
  for (uint64_t id = journal.created_begin; id < journal.created_end; ++id) mark_owner(id);
  for (const uint64_t context : journal.created_contexts) MarkContextStale(state, context, true);
  for (const uint64_t context : journal.retired_contexts) MarkContextStale(state, context, true);
}

}  // namespace

void ReplayJournal(ModelState& state, Journal& journal, bool forward, bool finalize, bool tally) {
  const RunWhole whole;
  auto chosen = [forward](auto& pair) -> auto& {
    return forward ? pair.after : pair.before;
  };
  if (!journal.IsEmpty()) ++state.edit_stamp;

  if (journal.units) state.units = chosen(*journal.units);
  if (journal.scenes) state.scenes = chosen(*journal.scenes);
  if (journal.scene_transition) state.scene_transition = chosen(*journal.scene_transition);
  if (journal.sun) state.sun = chosen(*journal.sun);

  for (const auto& [plugin, data] : journal.document_data) {
    const std::optional<std::string>& value = chosen(data);
    if (tally) {
      state.TallyPluginData(plugin, state.DocumentDataSize(plugin), false);
      state.TallyPluginData(plugin, value ? value->size() : 0, true);
    }
    SetPluginEntry(state.document_data, plugin, value);
  }

  auto set_live = [&](uint64_t context, bool live) {
    state.contexts[context].live = live;
    state.InvalidateContext(context);
  };
  if (forward) {
    for (const uint64_t context : journal.created_contexts) set_live(context, true);
    for (const uint64_t context : journal.retired_contexts) set_live(context, false);
  } else {
    for (const uint64_t context : journal.retired_contexts) set_live(context, true);
    for (const uint64_t context : journal.created_contexts) set_live(context, false);
  }

  for (const auto& [id, images] : journal.records) {
    EntityRecord& record = state.entities[EntityId(id)];
    const std::optional<EntityRecord>& image = chosen(images);
    state.NoteRecordChange(EntityId(id), record.type);
    if (tally) {
      state.TallyRecordPluginData(record, false);
      if (image) state.TallyRecordPluginData(*image, true);
    }
    if (image) {
      record = *image;
    } else {
      record.deleted = true;
    }
  }
  for (const PositionImages::Entry& entry : journal.positions) {
    state.NoteRecordChange(EntityId(entry.id), EntityType::kVertex);
    state.entities[EntityId(entry.id)].payload.Get<VertexRecord>().position = forward ? entry.after : entry.before;
  }

  // Backward, the created ids leave their lists while their records are still in the model, so that the lists
  // tell the indices of each leaving record as it was and the records leave owned by no context.
  if (!forward) RemoveCreatedMemberships(state, journal.created_memberships);
  ReplayCreatedRecords(state, journal, forward, tally);

  for (const auto& [key, change] : journal.memberships) {
    ApplyMembership(state, key.context, key.list, key.id, chosen(change));
  }
  if (forward) {
    for (const auto& change : journal.created_memberships) {
      ApplyMembership(state, change.context, change.list, change.id, change.inserted);
    }
  }

  MarkReplayedContextsStale(state, journal);
  state.DropOutweighedIndices();

  if (finalize) {
    state.ReleaseDeletedPayloads(journal);
    state.RebuildDerivedData();
  }
}

void ModelState::ReleaseDeletedPayload(uint64_t id) {
  // Read first: the records of chunks an undo took out are already released and must stay out.
  const EntityRecord* record = std::as_const(entities).Find(EntityId(id));
  if (record == nullptr || !record->deleted) return;
  if (!record->payload.Holds<EmptyPayload>()) entities[EntityId(id)].payload = EmptyPayload{};
  if (id < element_bounds.Size()) element_bounds.Reset(EntityId(id));
}

void ModelState::ReleaseDeletedPayloads(const Journal& journal) {
  for (const auto& [id, images] : journal.records) ReleaseDeletedPayload(id);
  for (uint64_t id = journal.created_begin; id < journal.created_end; ++id) ReleaseDeletedPayload(id);
  ReleasePendingPayloads();
}

void ModelState::ReleasePendingPayloads() {
  for (const uint64_t id : history.pending_release) ReleaseDeletedPayload(id);
  history.pending_release.clear();
}

}  // namespace model::detail
