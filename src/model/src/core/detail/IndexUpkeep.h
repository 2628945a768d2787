// What the query indices' sub-indices share: reading live records, keeping ascending id buckets, applying pending
// notes and answering batches of keys.
#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/detail/Check.h"
#include "core/detail/ModelState.h"

namespace model::detail {

inline void SortUnique(std::vector<EntityId>& ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

// Removes `id` from the ascending sequence under `key`, erasing the key when its sequence becomes empty.
template <typename Map, typename Key>
void RemoveFromBucket(Map& map, IdPool& pool, const Key& key, EntityId id) {
  IdSequence* bucket = map.Find(key);
  if (bucket == nullptr) return;
  bucket->EraseSorted(pool, id);
  if (!bucket->Empty()) return;
  bucket->Release(pool);
  map.Erase(key);
}

template <typename Payload>
const Payload* LivePayload(const ModelState& state, EntityId id) {
  const EntityRecord* record = state.entities.FindLive(id);
  return record == nullptr ? nullptr : record->payload.GetIf<Payload>();
}

inline std::optional<Point3> VertexPosition(const ModelState& state, EntityId vertex) {
  const EntityRecord* record = state.entities.Find(vertex);
  if (record == nullptr) return std::nullopt;
  const auto* payload = record->payload.GetIf<VertexRecord>();
  if (payload == nullptr) return std::nullopt;
  return payload->position;
}

// Slots a batch will write are asked for this many ids ahead: far enough for them to arrive in time, near enough for
// them to stay in the cache.
constexpr size_t kRecordLookAhead = 8;

// Asks the memory for the slot of `key` in `map`.
template <typename Map, typename Key>
void PrefetchSlot(const Map& map, const Key& key) {
  map.Prefetch(Map::HashOf(key));
}

// Brings a valid sub-index up to date: each pending id, once and in ascending order, is taken out and indexed again
// when it is still a live member of the list. `prefetch` asks for the slots an id's update touches, a few ids before
// the update, so that the cache misses of a large batch overlap.
template <typename Payload, typename Unindex, typename Index, typename Prefetch>
void ApplyPending(const ModelState& state, const MemberIds& members, std::vector<EntityId>& pending, Unindex unindex,
                  Index index, Prefetch prefetch) {
  std::vector<EntityId> ids = std::move(pending);
  pending.clear();
  SortUnique(ids);
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i + kRecordLookAhead < ids.size()) {
      if (const auto* record = LivePayload<Payload>(state, ids[i + kRecordLookAhead]))
        prefetch(ids[i + kRecordLookAhead], *record);
    }
    const EntityId id = ids[i];
    unindex(id);
    const auto* record = LivePayload<Payload>(state, id);
    if (record != nullptr && members.Contains(id)) index(id, *record);
  }
}

std::span<const EntityId> ViewOf(const auto& map, const IdPool& pool, const auto& key) {
  const IdSequence* found = map.Find(key);
  return found == nullptr ? std::span<const EntityId>() : found->View(pool);
}

template <typename Map>
void AppendViews(const Map& map, const IdPool& pool, std::span<const EntityId> keys, std::vector<EntityId>& out) {
  // Far enough ahead to cover a miss, near enough that the prefetched lines are still cached when read.
  constexpr size_t kAhead = 16;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i + kAhead < keys.size()) map.Prefetch(Map::HashOf(keys[i + kAhead]));
    const std::span<const EntityId> view = ViewOf(map, pool, keys[i]);
    out.insert(out.end(), view.begin(), view.end());
  }
}

// A batch of keys at least a sixteenth of a list's size is answered by one pass over the list when the sub-index
// is not valid: the rebuild writes several hash tables per member, where the pass reads one record.
constexpr size_t kPassFraction = 16;

inline bool PassBeatsRebuild(bool valid, size_t keys, const MemberIds& members) {
  return !valid && keys * kPassFraction >= members.size();
}

// Appends, ascending, the live members of `members` whose record `matches` the ascending `keys`.
template <typename Payload, typename Matches>
void AppendMatching(const ModelState& state, const MemberIds& members, std::span<const EntityId> keys, Matches matches,
                    std::vector<EntityId>& out) {
  const auto has = [&](EntityId key) { return std::ranges::binary_search(keys, key); };
  for (const EntityId id : members) {
    if (const auto* record = LivePayload<Payload>(state, id); record != nullptr && matches(*record, has)) {
      out.push_back(id);
    }
  }
}

// Queries read the context's member lists, so the context must exist.
inline ContextIndex& QueriedIndex(ModelState& state, uint64_t context) {
  QUARVEL_CHECK(context < state.contexts.size(), "src\\model\\src\\QueryIndices", "query of missing context {}",
                context);
  return state.IndexOf(context);
}

// Bring a context's sub-index up to date before a query reads it.
void UpdateEdges(const ModelState& state, uint64_t context, ContextIndex& index);
void UpdateGrid(const ModelState& state, uint64_t context, ContextIndex& index);

// The box the grid registers for a live edge: its end positions.
std::optional<BBox3> LiveEdgeBox(const ModelState& state, EntityId edge);

}  // namespace model::detail
