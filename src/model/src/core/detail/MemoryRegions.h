// A process-wide cache of large blocks of memory: the regions that record chunks and member blocks are carved from,
// and the large arrays that are filled and dropped over and over, such as the record images of an edit's journal.
// A model of a million faces fills hundreds of megabytes; closing it and opening another, or making one large edit
// after another, reuses kept blocks instead of handing the memory back to the system and taking it again.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/parallel/MapPages.h"
#include "foundation/parallel/ParallelFor.h"
#include "foundation/parallel/UnsetVector.h"

namespace model::detail {

// The size of one region, and the alignment of every kept block.
inline constexpr size_t kRegionBytes = size_t{2} << 20;

// At least `bytes` (kRegionBytes or more), aligned to kRegionBytes, its bytes unspecified: a kept block of the size
// class when there is one, else newly mapped. Throws std::bad_alloc when the system refuses.
void* TakeKeptMemory(size_t bytes);
// Gives back what TakeKeptMemory returned for the same `bytes`; kept for the next taker up to a process-wide budget
// and unmapped beyond it.
void GiveKeptMemory(void* memory, size_t bytes);

// A region of kRegionBytes aligned to its size.
inline void* TakeRegion() {
  return TakeKeptMemory(kRegionBytes);
}
inline void GiveRegion(void* region) {
  GiveKeptMemory(region, kRegionBytes);
}

// Arrays of a region or more come from the kept memory, smaller ones from the heap.
template <typename T>
struct KeptArrayAllocator {
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  using value_type = T;

  KeptArrayAllocator() = default;
  template <typename U>
  KeptArrayAllocator(const KeptArrayAllocator<U>&) {}  // NOLINT: rebinding converts implicitly

  T* allocate(size_t count) {
    const size_t bytes = count * sizeof(T);
    return static_cast<T*>(bytes >= kRegionBytes ? TakeKeptMemory(bytes) : ::operator new(bytes));
  }
  void deallocate(T* array, size_t count) {
    const size_t bytes = count * sizeof(T);
    if (bytes >= kRegionBytes) {
      GiveKeptMemory(array, bytes);
    } else {
      ::operator delete(array, bytes);
    }
  }
  friend bool operator==(const KeptArrayAllocator&, const KeptArrayAllocator&) { return true; }
};

// Makes room for `count` more entries beyond the vector's size, at least doubling its capacity so that reserving
// often stays linear overall; a growth of a region or more is mapped in from several threads.
template <typename Vector>
void ReserveMoreMappedInParallel(Vector& values, size_t count) {
  const size_t needed = values.size() + count;
  if (needed <= values.capacity()) return;
  values.reserve(std::max(needed, 2 * values.capacity()));
  const size_t bytes = (values.capacity() - values.size()) * sizeof(typename Vector::value_type);
  if (bytes >= kRegionBytes) parallel::MapPagesInParallel(values.data() + values.size(), bytes);
}

// Resizes the vector to `count`, new entries set to `value`. A growth of a region or more is mapped in from
// several threads before it is filled; the capacity at least doubles, as a vector's does.
template <typename T>
void ResizeMappedInParallel(std::vector<T>& values, size_t count, const T& value) {
  if (count > values.capacity()) values.reserve(std::max(count, 2 * values.capacity()));
  if (count > values.size() && (count - values.size()) * sizeof(T) >= kRegionBytes) {
    parallel::MapPagesInParallel(values.data() + values.size(), (count - values.size()) * sizeof(T));
  }
  values.resize(count, value);
}

using parallel::UnsetVector;

// Resizes the vector to `count`, new entries set to `value` from several threads, which take the faults of its
// fresh pages side by side as they write: faster than mapping the pages in first and filling them on one thread.
// The capacity at least doubles, as a vector's does; a growth past double leaves an eighth more room, so that the
// few entries the next edit adds do not move a table that one large step filled.
template <typename T>
void ResizeFilledInParallel(UnsetVector<T>& values, size_t count, const T& value) {
  const size_t before = values.size();
  if (count > values.capacity()) values.reserve(std::max(count + count / 8, 2 * values.capacity()));
  values.resize(count);
  if (count <= before) return;
  parallel::ParallelFor(count - before, [&](size_t begin, size_t end) {
    std::fill(values.begin() + static_cast<std::ptrdiff_t>(before + begin),
              values.begin() + static_cast<std::ptrdiff_t>(before + end), value);
  });
}

}  // namespace model::detail
