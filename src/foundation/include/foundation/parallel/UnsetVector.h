// Arrays of tens of megabytes that are filled side by side: std::vector writes every new entry on one thread when it
// grows, a long serial pass before the parallel one writes them all again.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "foundation/parallel/MapPages.h"
#include "foundation/parallel/ParallelFor.h"
#include "foundation/parallel/UnsetConstruct.h"

namespace parallel {

// Leaves an entry made without a value unwritten; entries made from a value are copied as usual.
template <typename T>
class UnsetAllocator : public std::allocator<T>, public UnsetConstruct {
 public:
  template <typename U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <typename U>
  explicit UnsetAllocator(const UnsetAllocator<U>& /*other*/) noexcept {}
};

// resize() on one leaves the new entries unset: each must be written before it is read.
template <typename T>
using UnsetVector = std::vector<T, UnsetAllocator<T>>;

// `count` unset entries, their pages mapped in from several threads.
template <typename T>
UnsetVector<T> MappedUnset(size_t count) {
  UnsetVector<T> values;
  ReserveMapped(values, count);
  values.resize(count);
  return values;
}

// Sets `values` to `count` copies of `value`, written side by side.
template <typename T>
void AssignInParallel(UnsetVector<T>& values, size_t count, const T& value) {
  if (values.capacity() < count) {
    values = {};  // its entries are overwritten: not worth copying into the new room
    ReserveMapped(values, count);
  }
  values.resize(count);
  ParallelFor(count, [&](size_t begin, size_t end) { std::fill(values.data() + begin, values.data() + end, value); });
}

}  // namespace parallel
