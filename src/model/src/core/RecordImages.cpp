// The journal's record images: one array of entries, searched while in id order and indexed while not.
#include "core/detail/RecordImages.h"

#include <algorithm>

#include "core/detail/Check.h"
#include "core/detail/MemoryRegions.h"

namespace model::detail {

// Keeps record images in one array with one entry per id. While ids arrive in ascending order,
// lookups use binary search; the first id out of order switches them to an index built on demand,
// until Sort restores the order and drops it.
const RecordImages::Images& RecordImages::At(uint64_t id) const {
  const std::optional<size_t> position = Position(id);
  QUARVEL_CHECK(position.has_value(), "src\\model\\src\\RecordImages", "no journal entry for record {}", id);
  return entries_[*position].second;
}

std::pair<RecordImages::Images*, bool> RecordImages::TryEmplace(uint64_t id) {
  const bool ascending = entries_.empty() || id > entries_.back().first;
  if (!sorted_ || !ascending) {
    // With ids 5, 9, 7 the search for 7 misses, and sorted_ then turns false; the next lookup
    // indexes all three.
    if (const std::optional<size_t> position = Position(id)) return {&entries_[*position].second, false};
    if (sorted_) {
      sorted_ = false;
      index_valid_ = false;
    } else {
      // The Position call above has already built the index, so the new entry must be added by
      // hand, at the slot it is about to take.
      index_[id] = static_cast<uint32_t>(entries_.size());
    }
  }
  entries_.emplace_back(id, Images{});
  return {&entries_.back().second, true};
}

// An id already present keeps its first images, and the argument is left unmoved.
void RecordImages::TryEmplace(uint64_t id, Images&& images) {
  const auto [entry, added] = TryEmplace(id);
  if (added) *entry = std::move(images);
}

void RecordImages::Reserve(size_t count) {
  ReserveMoreMappedInParallel(entries_, count);
}

std::optional<size_t> RecordImages::Position(uint64_t id) const {
  if (sorted_) {
    const auto found = std::ranges::lower_bound(entries_, id, {}, &Entry::first);
    if (found == entries_.end() || found->first != id) return std::nullopt;
    return static_cast<size_t>(found - entries_.begin());
  }
  if (!index_valid_) {
    index_ = {};
    index_.Reserve(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) index_[entries_[i].first] = static_cast<uint32_t>(i);
    index_valid_ = true;
  }
  const uint32_t* found = index_.Find(id);
  if (found == nullptr) return std::nullopt;
  return *found;
}

void RecordImages::Sort() const {
  if (sorted_) return;
  std::ranges::sort(entries_, {}, &Entry::first);
  sorted_ = true;
  // Sorting moves entries, so the indexed positions no longer hold.
  index_ = {};
  index_valid_ = false;
}

}  // namespace model::detail
