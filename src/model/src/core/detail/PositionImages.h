// The position images a journal keeps for pre-existing vertices whose position alone changed: a large move writes
// an id and two points per vertex instead of two whole records.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/detail/MemoryRegions.h"
#include "foundation/cgmath/Point.h"

namespace model::detail {

// One entry per id, walked in ascending id order. An id never has an entry here and a record image beside it: the
// first whole edit of a vertex takes its entry out (Take) and saves the record instead. Ids mostly come ascending
// and are appended to the sorted entries; one that comes out of order joins an unsorted tail, and a taken entry is
// only marked, so that neither shifts the array: the next look-up sorts the tail in, the next walk also drops the
// taken entries.
class PositionImages {
 public:
  struct Entry {
    uint64_t id = 0;
    cgmath::Point3<double> before;
    cgmath::Point3<double> after;
  };
  // A large move's entries take megabytes that the next large move takes again.
  using Entries = std::vector<Entry, KeptArrayAllocator<Entry>>;

  PositionImages() = default;
  PositionImages(const PositionImages&) = default;
  PositionImages& operator=(const PositionImages&) = default;
  // The counts go with the entries, so that the moved-from side is empty throughout.
  PositionImages(PositionImages&& other) noexcept { *this = std::move(other); }
  PositionImages& operator=(PositionImages&& other) noexcept {
    entries_ = std::exchange(other.entries_, {});
    sorted_ = std::exchange(other.sorted_, 0);
    taken_ = std::exchange(other.taken_, {});
    taken_count_ = std::exchange(other.taken_count_, 0);
    return *this;
  }
  ~PositionImages() = default;

  [[nodiscard]] bool Empty() const { return entries_.size() == taken_count_; }
  [[nodiscard]] size_t Size() const {
    Compact();
    return entries_.size();
  }
  [[nodiscard]] const Entry* Find(uint64_t id) const {
    const std::optional<size_t> at = Position(id);
    return at ? &entries_[*at] : nullptr;
  }
  // Adds `id` with its position before the change unless it has an entry already.
  void TryEmplace(uint64_t id, const cgmath::Point3<double>& before);
  // Removes the entry of `id`, if any, and gives it back.
  [[nodiscard]] std::optional<Entry> Take(uint64_t id);
  // Removes the entries of `ids` (ascending) in one pass.
  void EraseSorted(std::span<const uint64_t> ids) {
    Compact();
    auto next = ids.begin();
    std::erase_if(entries_, [&](const Entry& entry) {
      while (next != ids.end() && *next < entry.id) ++next;
      return next != ids.end() && *next == entry.id;
    });
    sorted_ = entries_.size();
  }
  // Drops every entry `drop` answers true for.
  template <typename Predicate>
  void EraseIf(Predicate drop) {
    Compact();
    std::erase_if(entries_, drop);
    sorted_ = entries_.size();
  }
  // Joins `other`'s entries into these, keeping this side's entry of an id both have and skipping the ids `skip`
  // answers true for.
  template <typename Skip>
  void Merge(const PositionImages& other, const Skip& skip);
  void Reserve(size_t count) { ReserveMoreMappedInParallel(entries_, count); }

  Entries::iterator begin() {
    Compact();
    return entries_.begin();
  }
  Entries::iterator end() {
    Compact();
    return entries_.end();
  }
  Entries::const_iterator begin() const {
    Compact();
    return entries_.begin();
  }
  Entries::const_iterator end() const {
    Compact();
    return entries_.end();
  }

 private:
  // The index of the live entry of `id`, after sorting the tail in.
  std::optional<size_t> Position(uint64_t id) const;
  // Sorts the tail into the sorted entries; an id both have keeps its earlier entry.
  void SortTail() const;
  // Sorts the tail in and drops the taken entries.
  void Compact() const;
  void DropTaken() const;

  // Sorted and unique in [0, sorted_), appended out of order after it. Taken entries are all sorted ones.
  mutable Entries entries_;
  mutable size_t sorted_ = 0;
  mutable std::vector<bool> taken_;  // by index into the sorted entries; shorter than them when the rest are not
  mutable size_t taken_count_ = 0;
};

inline std::optional<size_t> PositionImages::Position(uint64_t id) const {
  SortTail();
  const auto found = std::ranges::lower_bound(entries_, id, {}, &Entry::id);
  if (found == entries_.end() || found->id != id) return std::nullopt;
  const auto at = static_cast<size_t>(found - entries_.begin());
  if (at < taken_.size() && taken_[at]) return std::nullopt;
  return at;
}

inline void PositionImages::TryEmplace(uint64_t id, const cgmath::Point3<double>& before) {
  const bool in_order = sorted_ == entries_.size() && (entries_.empty() || entries_.back().id < id);
  if (!in_order && sorted_ == entries_.size()) {
    const auto found = std::ranges::lower_bound(entries_, id, {}, &Entry::id);
    if (found != entries_.end() && found->id == id) {
      const auto at = static_cast<size_t>(found - entries_.begin());
      if (at < taken_.size() && taken_[at]) {
        *found = {id, before, before};
        taken_[at] = false;
        --taken_count_;
      }
      return;
    }
  }
  entries_.push_back({id, before, before});
  if (in_order) ++sorted_;
}

inline std::optional<PositionImages::Entry> PositionImages::Take(uint64_t id) {
  const std::optional<size_t> at = Position(id);
  if (!at) return std::nullopt;
  if (taken_.size() <= *at) taken_.resize(entries_.size());
  taken_[*at] = true;
  ++taken_count_;
  return entries_[*at];
}

inline void PositionImages::SortTail() const {
  if (sorted_ == entries_.size()) return;
  DropTaken();
  const auto tail = entries_.begin() + static_cast<std::ptrdiff_t>(sorted_);
  // Ids that came descending, as a move walking backwards writes them, are only reversed.
  const auto not_descending = std::ranges::adjacent_find(tail, entries_.end(), std::ranges::less_equal{}, &Entry::id);
  if (not_descending == entries_.end()) {
    std::reverse(tail, entries_.end());
  } else {
    std::ranges::stable_sort(tail, entries_.end(), {}, &Entry::id);
  }
  std::ranges::inplace_merge(entries_, tail, {}, &Entry::id);
  const auto repeats = std::ranges::unique(entries_, {}, &Entry::id);
  entries_.erase(repeats.begin(), repeats.end());
  sorted_ = entries_.size();
}

inline void PositionImages::Compact() const {
  SortTail();
  DropTaken();
}

inline void PositionImages::DropTaken() const {
  if (taken_count_ == 0) return;
  size_t kept = 0;
  for (size_t index = 0; index < sorted_; ++index) {
    if (index < taken_.size() && taken_[index]) continue;
    if (kept != index) entries_[kept] = entries_[index];
    ++kept;
  }
  const auto begin = entries_.begin();
  entries_.erase(begin + static_cast<std::ptrdiff_t>(kept), begin + static_cast<std::ptrdiff_t>(sorted_));
  sorted_ = kept;
  taken_.clear();
  taken_count_ = 0;
}

template <typename Skip>
void PositionImages::Merge(const PositionImages& other, const Skip& skip) {
  Compact();
  other.Compact();
  Entries merged;
  merged.reserve(entries_.size() + other.entries_.size());
  auto mine = entries_.begin();
  for (const Entry& entry : other.entries_) {
    while (mine != entries_.end() && mine->id < entry.id) merged.push_back(*mine++);
    if (mine != entries_.end() && mine->id == entry.id) continue;
    if (!skip(entry.id)) merged.push_back(entry);
  }
  merged.insert(merged.end(), mine, entries_.end());
  entries_ = std::move(merged);
  sorted_ = entries_.size();
}

}  // namespace model::detail
