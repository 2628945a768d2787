// The id pool and the sequences that spill into it.
#include "core/detail/IdPool.h"

#include <algorithm>
#include <bit>

namespace model::detail {

// Reuses the block of this class freed last, with its old ids still in it; blocks are neither
// split nor merged, so a free block of another class is not considered. Otherwise the array grows
// by 2^size_class ids, which may move it and leave earlier Block pointers dangling.
uint64_t IdPool::Allocate(uint32_t size_class) {
  if (size_class < free_.size() && !free_[size_class].empty()) {
    const uint64_t offset = free_[size_class].back();
    free_[size_class].pop_back();
    return offset;
  }
  const uint64_t offset = ids_.size();
  ids_.resize(offset + (uint64_t{1} << size_class));
  return offset;
}

void IdPool::Free(uint64_t offset, uint32_t size_class) {
  if (free_.size() <= size_class) free_.resize(size_class + 1);
  free_[size_class].push_back(offset);
}

void IdPool::Clear() {
  ids_.clear();
  free_.clear();
}

// The class must have room for size_ ids.
void IdSequence::MoveTo(IdPool& pool, uint32_t size_class) {
  std::array<EntityId, kInline> moved_inline;
  EntityId* target = moved_inline.data();
  uint64_t offset = 0;
  if (size_class != 0) {
    offset = pool.Allocate(size_class);
    target = pool.Block(offset);
  }
  // Read the source after allocating: growing the pool moves its blocks.
  const EntityId* source = Data(pool);
  std::copy(source, source + size_, target);
  // Until here inline_[0] still holds the old block's offset, which is why ids going inline are
  // gathered in moved_inline first.
  if (size_class_ != 0) pool.Free(inline_[0].GetValue(), size_class_);
  size_class_ = size_class;
  if (size_class == 0) {
    inline_ = moved_inline;
  } else {
    inline_[0] = EntityId(offset);
  }
}

void IdSequence::Insert(IdPool& pool, uint32_t position, EntityId id) {
  // A full block doubles: at 4 ids bit_width(4) is 3, a block of 8. Data is fetched only
  // afterwards, as the move changes where the ids lie.
  if (size_ == Capacity()) MoveTo(pool, std::max<uint32_t>(2, std::bit_width(size_)));
  EntityId* data = Data(pool);
  std::copy_backward(data + position, data + size_, data + size_ + 1);
  data[position] = id;
  ++size_;
}

void IdSequence::Erase(IdPool& pool, uint32_t position) {
  EntityId* data = Data(pool);
  std::copy(data + position + 1, data + size_, data + position);
  --size_;
  // A spilled sequence keeps its block while it shrinks, until two ids are left.
  if (size_class_ != 0 && size_ <= kInline) MoveTo(pool, 0);
}

// `ids` must not view this pool, because growing it may move the array under the span.
void IdSequence::Append(IdPool& pool, std::span<const EntityId> ids) {
  const uint64_t size = uint64_t{size_} + ids.size();
  // The smallest class that fits: 5 ids give bit_width(4) = 3, a block of 8, and 4 ids give
  // bit_width(3) = 2, a block of exactly 4.
  if (size > Capacity()) MoveTo(pool, static_cast<uint32_t>(std::bit_width(size - 1)));
  std::ranges::copy(ids, Data(pool) + size_);
  size_ = static_cast<uint32_t>(size);
}

bool IdSequence::InsertSorted(IdPool& pool, EntityId id) {
  const std::span<const EntityId> ids = View(pool);
  // An id above the last one skips the search, so ascending input is appended directly.
  if (!ids.empty() && ids.back() < id) {
    PushBack(pool, id);
    return true;
  }
  const auto at = std::lower_bound(ids.begin(), ids.end(), id);
  if (at != ids.end() && *at == id) return false;
  // Only the index is passed on, since Insert may move the ids that `at` points to.
  Insert(pool, static_cast<uint32_t>(at - ids.begin()), id);
  return true;
}

bool IdSequence::EraseSorted(IdPool& pool, EntityId id) {
  const std::span<const EntityId> ids = View(pool);
  const auto at = std::lower_bound(ids.begin(), ids.end(), id);
  if (at == ids.end() || *at != id) return false;
  Erase(pool, static_cast<uint32_t>(at - ids.begin()));
  return true;
}

// The sequence need not be sorted; the ids that stay keep their order.
void IdSequence::EraseAll(IdPool& pool, EntityId id) {
  EntityId* data = Data(pool);
  const uint32_t kept = static_cast<uint32_t>(std::remove(data, data + size_, id) - data);
  if (kept == size_) return;
  size_ = kept;
  if (size_class_ != 0 && size_ <= kInline) MoveTo(pool, 0);
}

void IdSequence::Release(IdPool& pool) {
  if (size_class_ != 0) pool.Free(inline_[0].GetValue(), size_class_);
  *this = IdSequence{};
}

}  // namespace model::detail
