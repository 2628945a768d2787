// A list of entity ids that keeps up to a few of them inside its owner and goes to the heap only beyond.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/detail/Check.h"
#include "model/Id.h"

namespace model::detail {

// Loops and faces come by the million and most hold a few ids; keeping those inside the record spares a heap
// allocation each. Behaves as std::vector<EntityId> for the operations the kernel uses: the ids are contiguous,
// iterators are plain pointers, the capacity only grows (a copy takes only what it needs), and a moved-from list
// is empty. While on the heap, the pointer takes the place of the inline ids.
template <size_t kInline>
class InlineIds {
  static_assert(kInline >= 1);
  static_assert(std::is_trivially_copyable_v<EntityId> && std::is_trivially_destructible_v<EntityId>);

 public:
  using value_type = EntityId;
  using iterator = EntityId*;
  using const_iterator = const EntityId*;

  InlineIds() = default;
  InlineIds(std::initializer_list<EntityId> ids) { Assign(ids); }
  template <std::forward_iterator It, std::sentinel_for<It> End>
  InlineIds(It first, End last) {
    Assign(first, last);
  }
  explicit InlineIds(std::span<const EntityId> ids) { Assign(ids); }
  InlineIds(const std::vector<EntityId>& ids) { Assign(ids); }  // NOLINT: stands in for a vector

  InlineIds(const InlineIds& other) { Assign(other); }
  InlineIds(InlineIds&& other) noexcept { TakeFrom(other); }

  InlineIds& operator=(const InlineIds& other) {
    if (this != &other) Assign(other);
    return *this;
  }
  InlineIds& operator=(InlineIds&& other) noexcept {
    if (this != &other) {
      Release();
      TakeFrom(other);
    }
    return *this;
  }
  InlineIds& operator=(std::initializer_list<EntityId> ids) {
    Assign(ids);
    return *this;
  }
  InlineIds& operator=(std::span<const EntityId> ids) {
    Assign(ids);
    return *this;
  }
  InlineIds& operator=(const std::vector<EntityId>& ids) {
    Assign(ids);
    return *this;
  }

  ~InlineIds() { Release(); }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  size_t capacity() const { return capacity_; }
  // The bytes held on the heap: none while the ids fit inline.
  size_t HeapBytes() const { return OnHeap() ? capacity_ * sizeof(EntityId) : 0; }

  EntityId* data() { return OnHeap() ? storage_.heap : storage_.ids; }
  const EntityId* data() const { return OnHeap() ? storage_.heap : storage_.ids; }
  EntityId* begin() { return data(); }
  EntityId* end() { return data() + size_; }
  const EntityId* begin() const { return data(); }
  const EntityId* end() const { return data() + size_; }

  EntityId& operator[](size_t i) { return data()[i]; }
  const EntityId& operator[](size_t i) const { return data()[i]; }
  EntityId& front() { return data()[0]; }
  const EntityId& front() const { return data()[0]; }
  EntityId& back() { return data()[size_ - 1]; }
  const EntityId& back() const { return data()[size_ - 1]; }

  void reserve(size_t count) {
    if (count > capacity_) MoveTo(count);
  }

  void push_back(EntityId id) {
    MakeRoomFor(size_ + 1);
    data()[size_++] = id;
  }
  template <typename... Args>
  EntityId& emplace_back(Args&&... args) {
    push_back(EntityId(std::forward<Args>(args)...));
    return back();
  }
  void pop_back() { --size_; }
  void clear() { size_ = 0; }

  // `id` is taken by value, so it may be one of the list's own.
  EntityId* insert(const EntityId* position, EntityId id) {
    const size_t index = position - data();
    EntityId* at = OpenGap(index, 1);
    *at = id;
    return at;
  }
  // The range must not lie in this list.
  template <std::forward_iterator It, std::sentinel_for<It> End>
  EntityId* insert(const EntityId* position, It first, End last) {
    const size_t index = position - data();
    EntityId* at = OpenGap(index, static_cast<size_t>(std::ranges::distance(first, last)));
    std::ranges::copy(first, last, at);
    return at;
  }

  EntityId* erase(const EntityId* position) { return erase(position, position + 1); }
  EntityId* erase(const EntityId* first, const EntityId* last) {
    EntityId* at = data() + (first - data());
    std::copy(last, static_cast<const EntityId*>(end()), at);
    size_ -= static_cast<uint32_t>(last - first);
    return at;
  }

  friend bool operator==(const InlineIds& a, const InlineIds& b) { return std::ranges::equal(a, b); }
  friend bool operator==(const InlineIds& a, const std::vector<EntityId>& b) { return std::ranges::equal(a, b); }

 private:
  // The inline ids, or the pointer to the heap ones once the capacity exceeds kInline. Ids are trivially
  // copyable and only those below the size are ever read.
  union Storage {
    Storage() : heap(nullptr) {}
    EntityId ids[kInline];
    EntityId* heap;
  };

  bool OnHeap() const { return capacity_ > kInline; }

  template <typename Ids>
  void Assign(const Ids& ids) {
    Assign(std::ranges::begin(ids), std::ranges::end(ids));
  }
  template <std::forward_iterator It, std::sentinel_for<It> End>
  void Assign(It first, End last) {
    const size_t count = static_cast<size_t>(std::ranges::distance(first, last));
    if (count > capacity_) {
      // Nothing is kept, so free before allocating rather than copy the old ids across.
      Release();
      size_ = 0;
      capacity_ = kInline;
      MoveTo(count);
    }
    std::ranges::copy(first, last, data());
    size_ = static_cast<uint32_t>(count);
  }

  void TakeFrom(InlineIds& other) noexcept {
    if (other.OnHeap()) {
      storage_.heap = other.storage_.heap;
    } else {
      std::copy_n(other.storage_.ids, other.size_, storage_.ids);
    }
    size_ = other.size_;
    capacity_ = other.capacity_;
    other.size_ = 0;
    other.capacity_ = kInline;
  }

  void Release() {
    if (OnHeap()) std::allocator<EntityId>().deallocate(storage_.heap, capacity_);
  }

  // Grows geometrically so that repeated appends stay linear.
  void MakeRoomFor(size_t count) {
    if (count > capacity_) MoveTo(std::max(count, 2 * size_t{capacity_}));
  }

  // Moves the ids to a heap block of `new_capacity` (more than now).
  void MoveTo(size_t new_capacity) {
    QUARVEL_CHECK(new_capacity <= std::numeric_limits<uint32_t>::max(), "src\\model\\src\\InlineIds",
                  "an id list cannot hold {} ids", uint64_t{new_capacity});
    EntityId* heap = std::allocator<EntityId>().allocate(new_capacity);
    std::uninitialized_copy_n(data(), size_, heap);
    Release();
    storage_.heap = heap;
    capacity_ = static_cast<uint32_t>(new_capacity);
  }

  // Shifts the ids from `index` on by `count` places and returns the first place of the gap.
  EntityId* OpenGap(size_t index, size_t count) {
    MakeRoomFor(size_ + count);
    EntityId* at = data() + index;
    std::copy_backward(at, end(), end() + count);
    size_ += static_cast<uint32_t>(count);
    return at;
  }

  Storage storage_;
  uint32_t size_ = 0;
  uint32_t capacity_ = kInline;
};

// What the loop and face records rely on to hold theirs inline.
static_assert(sizeof(InlineIds<1>) == 16 && sizeof(InlineIds<3>) == 32);
static_assert(std::is_nothrow_move_constructible_v<InlineIds<3>> && std::is_nothrow_move_assignable_v<InlineIds<3>>);

// Removes every `id` from `ids` and returns how many there were, as std::erase does for a vector.
template <size_t kInline>
size_t Erase(InlineIds<kInline>& ids, EntityId id) {
  const auto removed = std::ranges::remove(ids, id);
  const size_t count = removed.size();
  ids.erase(removed.begin(), removed.end());
  return count;
}

}  // namespace model::detail
