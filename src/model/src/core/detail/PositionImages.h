// The position images a journal keeps for pre-existing vertices whose position alone changed: a large move writes
// an id and two points per vertex instead of two whole records.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/detail/MemoryRegions.h"
#include "foundation/cgmath/Point.h"

namespace model::detail {

// One entry per id, always ascending. An id never has an entry here and a record image beside it: the first whole
// edit of a vertex takes its entry out (Take) and saves the record instead.
class PositionImages {
 public:
  struct Entry {
    uint64_t id = 0;
    cgmath::Point3<double> before;
    cgmath::Point3<double> after;
  };
  // A large move's entries take megabytes that the next large move takes again.
  using Entries = std::vector<Entry, KeptArrayAllocator<Entry>>;

  [[nodiscard]] bool Empty() const { return entries_.empty(); }
  [[nodiscard]] size_t Size() const { return entries_.size(); }
  [[nodiscard]] const Entry* Find(uint64_t id) const {
    const auto found = std::ranges::lower_bound(entries_, id, {}, &Entry::id);
    return found != entries_.end() && found->id == id ? &*found : nullptr;
  }
  // Adds `id` with its position before the change unless it has an entry already. Cheapest in ascending order.
  void TryEmplace(uint64_t id, const cgmath::Point3<double>& before) {
    if (entries_.empty() || entries_.back().id < id) {
      entries_.push_back({id, before, before});
      return;
    }
    const auto at = std::ranges::lower_bound(entries_, id, {}, &Entry::id);
    if (at == entries_.end() || at->id != id) entries_.insert(at, {id, before, before});
  }
  // Removes the entry of `id`, if any, and gives it back.
  [[nodiscard]] std::optional<Entry> Take(uint64_t id) {
    if (entries_.empty()) return std::nullopt;
    const auto at = std::ranges::lower_bound(entries_, id, {}, &Entry::id);
    if (at == entries_.end() || at->id != id) return std::nullopt;
    const Entry taken = *at;
    entries_.erase(at);
    return taken;
  }
  // Removes the entries of `ids` (ascending) in one pass.
  void EraseSorted(std::span<const uint64_t> ids) {
    auto next = ids.begin();
    std::erase_if(entries_, [&](const Entry& entry) {
      while (next != ids.end() && *next < entry.id) ++next;
      return next != ids.end() && *next == entry.id;
    });
  }
  // Drops every entry `drop` answers true for.
  template <typename Predicate>
  void EraseIf(Predicate drop) {
    std::erase_if(entries_, drop);
  }
  // Joins `other`'s entries into these, keeping this side's entry of an id both have and skipping the ids `skip`
  // answers true for.
  template <typename Skip>
  void Merge(const PositionImages& other, const Skip& skip);
  void Reserve(size_t count) { ReserveMoreMappedInParallel(entries_, count); }

  Entries::iterator begin() { return entries_.begin(); }
  Entries::iterator end() { return entries_.end(); }
  Entries::const_iterator begin() const { return entries_.begin(); }
  Entries::const_iterator end() const { return entries_.end(); }

 private:
  Entries entries_;
};

template <typename Skip>
void PositionImages::Merge(const PositionImages& other, const Skip& skip) {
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
}

}  // namespace model::detail
