// The record images a journal keeps: per pre-existing record, its full image before the first change and after the
// last one.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/detail/EntityRecord.h"
#include "core/detail/FlatMap.h"
#include "core/detail/MemoryRegions.h"

namespace model::detail {

// A value before the first change recorded in a journal and after the last one.
template <typename T>
struct BeforeAfter {
  T before{};
  T after{};
};

// One entry per id, walked in ascending id order. The entries share one array: a large edit journals hundreds of
// thousands of records, and a tree node per entry made writing, walking and freeing the journal cost as much as
// the edit itself. Edits mostly come in ascending order: while they do, an id is found by a binary search and a
// new one appended without any index. Only once an id arrives out of order is an id index kept beside the array,
// until a walk sorts it again.
class RecordImages {
 public:
  using Images = BeforeAfter<std::optional<EntityRecord>>;
  using Entry = std::pair<uint64_t, Images>;
  // A large edit's entries take megabytes that the next large edit takes again.
  using Entries = std::vector<Entry, KeptArrayAllocator<Entry>>;

  bool Empty() const { return entries_.empty(); }
  size_t Size() const { return entries_.size(); }
  bool Contains(uint64_t id) const { return Position(id).has_value(); }
  // Expects an entry for `id`.
  const Images& At(uint64_t id) const;

  // The images of `id`, empty when they were added now; valid until the next change to the entries.
  std::pair<Images*, bool> TryEmplace(uint64_t id);
  // Adds `images` under `id` unless the id has an entry already.
  void TryEmplace(uint64_t id, Images&& images);
  // Makes room for `count` more entries, so that a batch of known size fills the array without moving it.
  void Reserve(size_t count);
  // Calls `drop` once on every entry in ascending id order and drops those it answers true for.
  template <typename Predicate>
  void EraseIf(Predicate drop) {
    Sort();
    std::erase_if(entries_, drop);
  }

  Entries::iterator begin() {
    Sort();
    return entries_.begin();
  }
  Entries::iterator end() { return entries_.end(); }
  Entries::const_iterator begin() const {
    Sort();
    return entries_.begin();
  }
  Entries::const_iterator end() const { return entries_.end(); }

 private:
  std::optional<size_t> Position(uint64_t id) const;
  // Orders the entries by id, which makes the index unneeded.
  void Sort() const;

  // Sorting and indexing change no entry, only where it sits, so const walks may do them.
  mutable Entries entries_;
  // Used only while the entries are out of order; built at the first lookup after they became so.
  mutable FlatMap<uint64_t, uint32_t> index_;
  mutable bool sorted_ = true;
  mutable bool index_valid_ = false;
};

}  // namespace model::detail
