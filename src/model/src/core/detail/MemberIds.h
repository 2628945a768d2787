// An ascending list of distinct ids held in blocks of bounded size. A context's member lists grow to hundreds of
// thousands of ids, and an edit inserts or removes a few of them anywhere in the list: with blocks, each change
// moves at most one block's ids, where one flat array would move the list's whole tail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

#include "foundation/parallel/UnsetConstruct.h"
#include "model/Id.h"

namespace model::detail {

class RegionBlocks;

class MemberIds {
  // Blocks with room for a full one, which long lists are made of, are packed into shared regions rather than
  // taken one by one from the general heap; other sizes come from the heap. Ids made without a value are left
  // unwritten: a block grown for appended ids is written once, by whoever writes the ids.
  template <typename T>
  struct BlockAllocator : parallel::UnsetConstruct {
    using value_type = T;
    BlockAllocator() = default;
    template <typename U>
    BlockAllocator(const BlockAllocator<U>&) {}  // NOLINT: rebinding converts implicitly
    T* allocate(size_t count) { return static_cast<T*>(AllocateBlock(count * sizeof(T))); }
    void deallocate(T* block, size_t count) { FreeBlock(block, count * sizeof(T)); }
    friend bool operator==(const BlockAllocator&, const BlockAllocator&) { return true; }
  };
  using Block = std::vector<EntityId, BlockAllocator<EntityId>>;
  static void* AllocateBlock(size_t bytes);
  static void FreeBlock(void* block, size_t bytes);
  static RegionBlocks& FullSizeBlocks();

 public:
  // Ascending, read-only; stays valid until the list changes.
  class Iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = EntityId;
    using difference_type = std::ptrdiff_t;
    using pointer = const EntityId*;
    using reference = const EntityId&;

    Iterator() = default;
    const EntityId& operator*() const { return (*block_)[offset_]; }
    const EntityId* operator->() const { return &(*block_)[offset_]; }
    Iterator& operator++() {
      if (++offset_ == block_->size()) {
        ++block_;
        offset_ = 0;
      }
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    Iterator& operator--() {
      if (offset_ == 0) {
        --block_;
        offset_ = block_->size();
      }
      --offset_;
      return *this;
    }
    Iterator operator--(int) {
      Iterator before = *this;
      --*this;
      return before;
    }
    friend bool operator==(const Iterator&, const Iterator&) = default;

   private:
    friend class MemberIds;
    Iterator(const Block* block, size_t offset) : block_(block), offset_(offset) {}

    const Block* block_ = nullptr;  // one past the last block at the end
    size_t offset_ = 0;
  };
  using value_type = EntityId;
  using iterator = Iterator;
  using const_iterator = Iterator;

  MemberIds() = default;
  // The ids need not be sorted or distinct.
  MemberIds(std::initializer_list<EntityId> ids);
  explicit MemberIds(std::span<const EntityId> ids);

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Iterator begin() const { return {blocks_.data(), 0}; }
  Iterator end() const { return {blocks_.data() + blocks_.size(), 0}; }
  EntityId front() const { return blocks_.front().front(); }
  EntityId back() const { return blocks_.back().back(); }
  // The id at an ascending position, and an iterator there; found in time logarithmic in the number of blocks.
  EntityId operator[](size_t index) const { return *At(index); }
  Iterator At(size_t index) const;
  std::vector<EntityId> ToVector() const;

  // The first member not below `id`. Ids mostly arrive in creation order, so one above the last member needs no
  // search.
  Iterator LowerBound(EntityId id) const { return AboveAll(id) ? end() : SearchLowerBound(id); }
  bool Contains(EntityId id) const;
  // Whether `id` lies above every member.
  bool AboveAll(EntityId id) const { return empty() || back() < id; }
  // `at` must be the id's LowerBound and the id absent. Returns nothing: iterators are invalidated.
  void InsertAt(Iterator at, EntityId id) {
    if (at == end() && !blocks_.empty() && blocks_.back().size() < kMaxBlock) {
      // Appending to a last block with room moves nothing and leaves every block start as it was.
      blocks_.back().push_back(id);
      ++size_;
      return;
    }
    InsertInBlocks(at, id);
  }
  // Adds an id above every member.
  void PushBack(EntityId id) { InsertAt(end(), id); }
  // `at` must point at a member.
  void EraseAt(Iterator at);
  // False when the id was already present.
  bool Insert(EntityId id);
  // False when the id was absent.
  bool Erase(EntityId id);
  // Appends `count` ids, ascending and above every member, from several threads: write(begin, end, out) stores the
  // ids of the new positions [begin, end) at out[0] to out[end - begin - 1]. Each new block is filled by one thread.
  void AppendInParallel(size_t count, const std::function<void(size_t, size_t, EntityId*)>& write);

  // The slots of ids appended unwritten, by position from the first of them. Any thread may write any slots; each
  // must be written, ascending and above every member before them, before the list is read or changed again.
  class AppendedSlots {
   public:
    EntityId& operator[](size_t position) const { return first_[position / kMaxBlock][position % kMaxBlock]; }

   private:
    friend class MemberIds;
    explicit AppendedSlots(Block* first) : first_(first) {}
    Block* first_;
  };
  // Makes room for `count` ids after every member and hands out their slots.
  AppendedSlots AppendUnwritten(size_t count);
  // Readies, in the blocks shared by every list, room for `count` ids appended to `lists` new lists, such as a
  // paste's while its tool waits for the click; returns the memory added, for the caller to map in. What the lists
  // did not take goes with ReleaseStock.
  static std::vector<std::span<std::byte>> StockFor(size_t count, size_t lists);
  static void ReleaseStock();
  // Removes every id of `ascending` (ascending, absent ones ignored) touching only the blocks that hold them.
  void EraseSorted(std::span<const EntityId> ascending);
  // Removes the members within [low, high] for which `remove` says true; visits only the blocks of that range.
  template <class Predicate>
  void EraseInRange(EntityId low, EntityId high, Predicate remove);
  void Clear();
  void Reserve(size_t count);

  friend bool operator==(const MemberIds& a, const MemberIds& b);
  friend bool operator==(const MemberIds& a, const std::vector<EntityId>& b);

 private:
  static constexpr size_t kMaxBlock = 512;
  static constexpr size_t kFullSizeBlockBytes = (kMaxBlock + 1) * sizeof(EntityId);

  // An empty block with room for a full one and the id that splits it: long lists are built of such blocks
  // without growing each one step by step.
  static Block FullSizeBlock();
  size_t FindBlock(EntityId id) const;  // the block where `id` is or would go
  Iterator SearchLowerBound(EntityId id) const;
  void InsertInBlocks(Iterator at, EntityId id);
  void SplitIfFull(size_t block);
  // Drops emptied blocks from `first_touched` on, joins small neighbours and renumbers the block starts.
  void Settle(size_t first_touched);
  void Renumber(size_t from);

  std::vector<Block> blocks_;     // every block holds at least one id; each block's ids lie below the next's
  std::vector<uint64_t> starts_;  // per block, the position of its first id
  size_t size_ = 0;
};

template <class Predicate>
void MemberIds::EraseInRange(EntityId low, EntityId high, Predicate remove) {
  if (empty() || high < front() || back() < low) return;
  const size_t first = FindBlock(low);
  size_t removed = 0;
  for (size_t b = first; b < blocks_.size() && !(high < blocks_[b].front()); ++b) {
    Block& block = blocks_[b];
    auto out = block.begin();
    for (auto in = block.begin(); in != block.end(); ++in) {
      if (!(*in < low) && !(high < *in) && remove(*in)) continue;
      *out++ = *in;
    }
    removed += static_cast<size_t>(block.end() - out);
    block.erase(out, block.end());
  }
  if (removed == 0) return;
  size_ -= removed;
  Settle(first);
}

}  // namespace model::detail
