// The undo history: byte accounting, trimming, redo discarding and positions.
#include "core/detail/History.h"

#include <algorithm>
#include <vector>

namespace model::detail {
namespace {

// Capacities are counted rather than lengths, since the whole allocation is held; the map's own
// nodes are not counted.
template <typename Map>
uint64_t PluginDataBytes(const Map& data) {
  uint64_t bytes = 0;
  for (const auto& [plugin, text] : data) bytes += plugin.capacity() + text.capacity();
  return bytes;
}

// Null counts as nothing. Data shared by several records is counted in full for each of them, so
// the sum can exceed the memory really held.
template <typename Pointer>
uint64_t SharedPluginDataBytes(const Pointer& data) {
  return data ? PluginDataBytes(*data) : 0;
}

uint64_t ScenesBytes(const std::vector<Scene>& scenes) {
  // The flat amount is taken per slot of capacity, unused ones included: a capacity of 4 counts
  // 768 before any names or lists.
  uint64_t bytes = 192 * scenes.capacity();
  for (const auto& scene : scenes) {
    bytes += scene.name.capacity();
    if (scene.hidden_layers) bytes += 8 * scene.hidden_layers->capacity();
    if (scene.sections) bytes += 8 * scene.sections->active_planes.capacity();
  }
  return bytes;
}

}  // namespace

uint64_t PayloadHeapBytes(const EntityRecord& record) {
  // The branch is picked at compile time by payload type. A type without a branch counts 0, so a
  // record that gains heap memory needs one here to weigh in the history's byte limit.
  return record.payload.Visit([](const auto& payload) -> uint64_t {
    using T = std::decay_t<decltype(payload)>;
    if constexpr (std::is_same_v<T, TextRecord>) {
      return payload.text.capacity();
    } else if constexpr (std::is_same_v<T, DimensionRecord>) {
      return payload.text.capacity();
    } else if constexpr (std::is_same_v<T, SectionPlaneRecord>) {
      return payload.name.capacity() + payload.symbol.capacity();
    } else if constexpr (std::is_same_v<T, EdgeRecord>) {
      return SharedPluginDataBytes(payload.attributes->plugin_data);
    } else if constexpr (std::is_same_v<T, CurveRecord> || std::is_same_v<T, ArcCurveRecord>) {
      return 8 * payload.edges.capacity();
    } else if constexpr (std::is_same_v<T, LoopRecord>) {
      return payload.edge_uses.HeapBytes();
    } else if constexpr (std::is_same_v<T, FaceRecord>) {
      return payload.loops.HeapBytes() + SharedPluginDataBytes(payload.attributes->plugin_data);
    } else if constexpr (std::is_same_v<T, ComponentDefinitionRecord> || std::is_same_v<T, ContainerRecord>) {
      return payload.name.capacity() + PluginDataBytes(payload.plugin_data);
    } else if constexpr (std::is_same_v<T, MaterialRecord>) {
      return payload.name.capacity() + PluginDataBytes(payload.plugin_data) +
             (payload.texture ? payload.texture->image.capacity() : 0);
    } else if constexpr (std::is_same_v<T, LayerRecord>) {
      return payload.name.capacity();
    } else {
      return 0;
    }
  });
}

// This is an estimate: flat amounts per item plus the capacities of what the items hold. It walks
// all records, so the result is kept in `bytes` by Reaccount.
uint64_t HistoryEntry::ComputeBytes() const {
  const Journal& journal = changes;
  uint64_t bytes = 728 + name.capacity() + 48 * context_categories.size() + 8 * changed_contexts.capacity() +
                   8 * amend_positions.capacity() + 8 * journal.created_contexts.capacity() +
                   8 * journal.retired_contexts.capacity();
  if (journal.scenes) bytes += ScenesBytes(journal.scenes->before) + ScenesBytes(journal.scenes->after);
  for (const auto& [plugin, data] : journal.document_data) {
    bytes += 112 + plugin.capacity();
    if (data.before) bytes += data.before->capacity();
    if (data.after) bytes += data.after->capacity();
  }
  bytes += 64 * journal.memberships.size();
  for (const auto& [id, images] : journal.records) {
    bytes += 472;
    if (images.before) bytes += PayloadHeapBytes(*images.before);
    if (images.after) bytes += PayloadHeapBytes(*images.after);
  }
  bytes += sizeof(PositionImages::Entry) * journal.positions.Size();
  bytes += 208 * journal.created_after.capacity();
  const CreatedRecords& created = journal.created_after;
  // Each part adds into its own slot, so the parallel visit needs no lock; the slots are summed
  // afterwards.
  std::vector<uint64_t> part_bytes(created.PartCount());
  created.ForEachInParallel(
      [&](size_t part, const EntityRecord& record) { part_bytes[part] += PayloadHeapBytes(record); });
  for (const uint64_t part : part_bytes) bytes += part;
  bytes += 32 * journal.created_memberships.capacity();
  return bytes;
}

// An entry stands for its first position and for each position at which it was amended.
bool HistoryEntry::CoversPosition(uint64_t history_position) const {
  return history_position == first_position ||
         std::ranges::find(amend_positions, history_position) != amend_positions.end();
}

void History::Reaccount(HistoryEntry& entry) {
  // The old figure must leave the total before it is overwritten, or the total would no longer be
  // the sum over the entries.
  total_bytes -= entry.bytes;
  entry.bytes = entry.ComputeBytes();
  total_bytes += entry.bytes;
}

void History::Trim() {
  // Redo entries are never trimmed here, so their bytes are kept out of the comparison with the
  // limit.
  uint64_t redo_bytes = 0;
  for (size_t i = cursor; i < entries.size(); ++i) redo_bytes += entries[i].bytes;
  uint64_t undoable = cursor;
  size_t removed = 0;
  // A limit of 0 means no limit. The byte limit leaves at least two undoable entries: with sizes
  // 50, 80, 90 and a limit of 100, the 50 goes and trimming stops at 170. The entry limit has no
  // such floor.
  while ((max_entries != 0 && undoable > max_entries) ||
         (max_bytes != 0 && total_bytes - redo_bytes > max_bytes && undoable >= 3)) {
    const HistoryEntry& oldest = entries[removed];
    total_bytes -= oldest.bytes;
    // With its entry gone, this position is what CurrentPosition reports once everything left is
    // undone.
    base_position = oldest.position;
    trimmed_through = oldest.LastPosition();
    ++removed;
    --undoable;
  }
  entries.erase(entries.begin(), entries.begin() + static_cast<ptrdiff_t>(removed));
  // The cursor counts applied entries from the front, so it moves back by as many as were erased.
  cursor -= removed;
}

void History::DiscardRedo() {
  if (cursor >= entries.size()) return;
  for (size_t i = cursor; i < entries.size(); ++i) total_bytes -= entries[i].bytes;
  // The range is read before the entries are erased. Older ranges starting at or after it are
  // dropped, which keeps the list ascending for the search in IsPositionApplied: 5 to 6 and 9 to
  // 10 followed by 8 to 12 leaves 5 to 6 and 8 to 12.
  const PositionRange range{entries[cursor].first_position, entries.back().LastPosition()};
  while (!discarded_ranges.empty() && discarded_ranges.back().first >= range.first) discarded_ranges.pop_back();
  discarded_ranges.push_back(range);
  entries.erase(entries.begin() + static_cast<ptrdiff_t>(cursor), entries.end());
}

uint64_t History::CurrentPosition() const {
  return cursor == 0 ? base_position : entries[cursor - 1].position;
}

bool History::IsPositionApplied(uint64_t history_position) const {
  // Position 0 and positions past the trimmed part are looked up in the entries before the cursor;
  // undone entries do not count.
  if (history_position == 0 || history_position > trimmed_through) {
    return std::any_of(entries.begin(), entries.begin() + static_cast<ptrdiff_t>(cursor),
                       [&](const HistoryEntry& entry) { return entry.CoversPosition(history_position); });
  }
  // The entries of trimmed positions are gone, so the discarded ranges answer. With ranges 5 to 6
  // and 8 to 12, position 7 is applied because the range before it ends at 6, position 10 is not,
  // and position 3 precedes every range and is applied.
  const auto after = std::ranges::upper_bound(discarded_ranges, history_position, {}, &PositionRange::first);
  if (after == discarded_ranges.begin()) return true;
  return std::prev(after)->last < history_position;
}

}  // namespace model::detail
