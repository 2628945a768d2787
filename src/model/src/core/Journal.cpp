// The change journal: emptiness, the created range, nesting, after-image capture and touched ids.
#include "core/detail/Journal.h"

#include <algorithm>

#include "core/detail/Check.h"
#include "core/detail/ModelState.h"
#include "core/detail/PluginData.h"
#include "core/detail/SortDistinct.h"

namespace model::detail {
namespace {

// Calls `visit` with the vertices of an edge image and the edge of an edge-use image: what a change of the image
// also touches.
template <typename Visit>
void ForEachLinkedId(const EntityRecord& record, const Visit& visit) {
  // An image with any other payload, such as the empty one captured for a deletion, visits
  // nothing.
  if (const auto* edge = record.payload.GetIf<EdgeRecord>()) {
    visit(edge->start);
    visit(edge->end);
  } else if (const auto* use = record.payload.GetIf<EdgeUseRecord>()) {
    visit(use->edge);
  }
}

// When both journals hold a pair, the parent's stays because its before value is the older one.
// Its after value may then be outdated until CaptureAfterImages fills it in again.
template <typename T>
void NestSetting(std::optional<BeforeAfter<T>>& parent, std::optional<BeforeAfter<T>>& child) {
  if (child && !parent) parent = std::move(child);
}

}  // namespace

// ReplayJournal advances the edit stamp only when this returns false, so a new kind of change must
// be tested here too.
bool Journal::IsEmpty() const {
  return !units && !scenes && !scene_transition && !sun && document_data.empty() && records.Empty() &&
         positions.Empty() && memberships.empty() && !HasCreated() && created_memberships.empty() &&
         created_contexts.empty() && retired_contexts.empty();
}

// Ids must come in ascending order but may leave gaps: 10 followed by 13 gives the half-open range
// [10, 14).
void Journal::StartOrSkipCreated(uint64_t id) {
  if (!HasCreated()) {
    created_begin = id;
  } else {
    QUARVEL_CHECK(id >= created_end, kHistorySource, "entity {} was appended before the journal's last", id);
  }
  created_end = id + 1;
}

// Folds the later changes of a child into this journal, so that one backward replay undoes both.
// Before-images already held here win, being older.
void Journal::Nest(Journal&& child) {
  NestSetting(units, child.units);
  NestSetting(scenes, child.scenes);
  NestSetting(scene_transition, child.scene_transition);
  NestSetting(sun, child.sun);
  // merge moves over only the plugins that have no entry here, so earlier before values survive.
  document_data.merge(child.document_data);

  // Entries of ids this journal created are dropped: those records did not exist when it started.
  if (!records.Empty() || HasCreated() || !positions.Empty()) {
    records.Reserve(child.records.Size());
    // A whole record the child saved of a vertex whose position alone this journal saved: the record as this
    // journal started is the child's image at this journal's position.
    std::vector<uint64_t> now_whole;
    for (auto& [id, images] : child.records) {
      if (IsCreated(id)) continue;
      const auto [entry, added] = records.TryEmplace(id);
      if (!added) continue;
      *entry = std::move(images);
      const PositionImages::Entry* moved = positions.Find(id);
      if (moved == nullptr) continue;
      // If this journal moved a vertex from 1 to 2 and the child then saved it whole, the child's
      // image says 2 and is set back to 1.
      if (entry->before) entry->before->payload.Get<VertexRecord>().position = moved->before;
      now_whole.push_back(id);
    }
    positions.EraseSorted(now_whole);
  } else {
    records = std::move(child.records);
  }
  if (!positions.Empty() || !records.Empty() || HasCreated()) {
    // The records are nested first, so that a position of an id now held whole can be recognised
    // and left out.
    positions.Merge(child.positions, [&](uint64_t id) { return IsCreated(id) || records.Contains(id); });
  } else {
    positions = std::move(child.positions);
  }

  if (!memberships.empty() || HasCreated()) {
    for (const auto& [key, change] : child.memberships) {
      if (IsCreated(key.id)) {
        created_memberships.push_back({key.context, key.list, key.id, change.after});
        continue;
      }
      auto [it, inserted] = memberships.try_emplace(key, change);
      if (!inserted) {
        // CaptureAfterImages does not refresh memberships, so the later after value is taken over
        // here. An insertion undone by the child goes from false to false and is erased.
        it->second.after = change.after;
        if (it->second.after == it->second.before) memberships.erase(it);
      }
    }
  } else {
    memberships = std::move(child.memberships);
  }

  // The range widens only now, because the IsCreated tests above must see this journal's own
  // creations alone. [10, 13) and [13, 15) become [10, 15).
  if (child.HasCreated()) {
    if (!HasCreated()) {
      created_begin = child.created_begin;
    } else {
      QUARVEL_CHECK(child.created_begin >= created_end, kHistorySource,
                    "a nested journal's creations must follow its parent's");
    }
    created_end = child.created_end;
  }

  // The child's entries go last, since forward replay applies them in order and the last one for
  // an id decides.
  if (created_memberships.empty()) {
    created_memberships = std::move(child.created_memberships);
  } else {
    created_memberships.Append(child.created_memberships);
  }
  fresh_runs.Append(std::move(child.fresh_runs));
  created_contexts.insert(created_contexts.end(), child.created_contexts.begin(), child.created_contexts.end());
  retired_contexts.insert(retired_contexts.end(), child.retired_contexts.begin(), child.retired_contexts.end());
  child = Journal{};
}

IdRuns Journal::TouchedIds() const {
  // The created range is one run; only the ids outside it need sorting, which keeps large creations cheap.
  std::vector<EntityId> outside;
  auto add_linked = [&](const EntityRecord& record) {
    ForEachLinkedId(record, [&](EntityId id) {
      if (!IsCreated(id.GetValue())) outside.push_back(id);
    });
  };
  for (const auto& [id, images] : records) {
    if (!IsCreated(id)) outside.emplace_back(id);
    // Both images count: an edge whose end changes from vertex 5 to 7 touches both vertices.
    if (images.before) add_linked(*images.before);
    if (images.after) add_linked(*images.after);
  }
  // No IsCreated test is made, so positions must hold no created id; one would be appended out of
  // order below.
  for (const PositionImages::Entry& entry : positions) outside.emplace_back(entry.id);
  // Each part gets its own vector, so parallel visits of different parts do not push into the same
  // one.
  std::vector<std::vector<EntityId>> linked(created_after.PartCount());
  created_after.ForEachInParallel([&](size_t part, const EntityRecord& record) {
    ForEachLinkedId(record, [&](EntityId id) {
      if (!IsCreated(id.GetValue())) linked[part].push_back(id);
    });
  });
  for (const std::vector<EntityId>& part : linked) outside.insert(outside.end(), part.begin(), part.end());
  for (const auto& [key, change] : memberships) {
    if (!IsCreated(key.id)) outside.emplace_back(key.id);
  }
  SortDistinct(outside);

  IdRuns ids;
  // With [10, 13) created and 4 and 15 outside, the ids are appended as 4, 10 to 12, 15.
  const auto split = std::ranges::lower_bound(outside, EntityId(created_begin));
  for (auto id = outside.begin(); id != split; ++id) ids.Append(id->GetValue());
  ids.Append(created_begin, created_end);
  for (auto id = split; id != outside.end(); ++id) ids.Append(id->GetValue());
  return ids;
}

// Must run while the state still holds the changes, before any backward replay. Created records
// are not copied here; that replay moves them into the journal.
void CaptureAfterImages(const ModelState& state, Journal& journal) {
  if (journal.units) journal.units->after = state.units;
  if (journal.scenes) journal.scenes->after = state.scenes;
  if (journal.scene_transition) journal.scene_transition->after = state.scene_transition;
  if (journal.sun) journal.sun->after = state.sun;
  for (auto& [plugin, data] : journal.document_data) data.after = FindPluginData(state.document_data, plugin);
  for (auto& [id, images] : journal.records) {
    const EntityRecord& current = state.entities[EntityId(id)];
    if (current.deleted) {
      // Only the type and the deleted flag are kept, so a redo leaves the record deleted with an
      // empty payload.
      images.after = EntityRecord{current.type, true, EmptyPayload{}};
    } else {
      images.after = current;
    }
  }
  for (PositionImages::Entry& entry : journal.positions) {
    // The deleted flag is not tested, so each entry's record must still hold its vertex payload.
    entry.after = state.entities[EntityId(entry.id)].payload.Get<VertexRecord>().position;
  }
}

}  // namespace model::detail
