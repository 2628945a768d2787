// Ids in one growing array, handed out in blocks, so that the sequences of a whole index that outgrow their inline
// room share one allocation instead of each owning one.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "model/Id.h"

namespace model::detail {

// Blocks hold 2^size_class ids; a block given back waits for the next request of its size. Offsets stay valid
// while the array grows; pointers into it do not.
class IdPool {
 public:
  uint64_t Allocate(uint32_t size_class);
  void Free(uint64_t offset, uint32_t size_class);
  EntityId* Block(uint64_t offset) { return ids_.data() + offset; }
  const EntityId* Block(uint64_t offset) const { return ids_.data() + offset; }
  // Forgets every block.
  void Clear();
  // Makes room for blocks of `ids` ids in all without moving the pool again.
  void Reserve(uint64_t ids) { ids_.reserve(ids); }

 private:
  std::vector<EntityId> ids_;
  // Per size class, the offsets of the blocks given back; grown to the largest class freed, since every context
  // has pools of its own and most stay small.
  std::vector<std::vector<uint64_t>> free_;
};

// A sequence of ids that holds up to two inline and more in a block of an IdPool. It owns nothing the pool does
// not track, so the tables holding it may move it bit for bit; its block goes back to the pool when the sequence
// shrinks to two ids or is released.
class IdSequence {
 public:
  uint32_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  std::span<const EntityId> View(const IdPool& pool) const {
    return {size_class_ == 0 ? inline_.data() : pool.Block(inline_[0].GetValue()), size_};
  }

  // Inserts `id` before `position` (at most Size).
  void Insert(IdPool& pool, uint32_t position, EntityId id);
  void PushBack(IdPool& pool, EntityId id) { Insert(pool, size_, id); }
  // Appends the ids in order, growing the block once to the size class that pushing them one by one would reach.
  void Append(IdPool& pool, std::span<const EntityId> ids);
  // The ids a sequence of `size` ids takes from its pool: none while they fit inline.
  static uint64_t PoolIdsFor(uint64_t size) { return size <= kInline ? 0 : std::bit_ceil(size); }
  void Erase(IdPool& pool, uint32_t position);
  // For ascending sequences: inserts the id where it belongs unless present, or erases it when present.
  bool InsertSorted(IdPool& pool, EntityId id);
  bool EraseSorted(IdPool& pool, EntityId id);
  // Removes every occurrence of the id.
  void EraseAll(IdPool& pool, EntityId id);
  // Empties the sequence and gives its block back.
  void Release(IdPool& pool);

 private:
  static constexpr uint32_t kInline = 2;

  EntityId* Data(IdPool& pool) { return size_class_ == 0 ? inline_.data() : pool.Block(inline_[0].GetValue()); }
  uint32_t Capacity() const { return size_class_ == 0 ? kInline : uint32_t{1} << size_class_; }
  // Moves the ids into a block of the size class, or inline for class 0.
  void MoveTo(IdPool& pool, uint32_t size_class);

  uint32_t size_ = 0;
  uint32_t size_class_ = 0;  // 0 while inline; otherwise inline_[0] holds the block's offset
  std::array<EntityId, kInline> inline_;
};

}  // namespace model::detail
