// Memory for large arrays that are filled and dropped over and over, such as the record images of an edit's
// journal. A dropped array is kept for the next one of its size class instead of going back to the system: on
// virtual machines the first write to memory taken afresh costs several times the write itself.
#pragma once

#include <cstddef>
#include <new>

#include "core/detail/MemoryRegions.h"

namespace model::detail {

// At least `bytes` (kRegionBytes or more), aligned to a page, its bytes unspecified: a kept array of the size class
// when there is one, else newly mapped. Throws std::bad_alloc when the system refuses.
void* TakeKeptArray(size_t bytes);
// Gives back what TakeKeptArray returned for the same `bytes`; kept up to a process-wide budget, unmapped beyond.
void GiveKeptArray(void* array, size_t bytes);

// Arrays of a region or more come from the kept arrays, smaller ones from the heap.
template <typename T>
struct KeptArrayAllocator {
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  using value_type = T;

  KeptArrayAllocator() = default;
  template <typename U>
  KeptArrayAllocator(const KeptArrayAllocator<U>&) {}  // NOLINT: rebinding converts implicitly

  T* allocate(size_t count) {
    const size_t bytes = count * sizeof(T);
    return static_cast<T*>(bytes >= kRegionBytes ? TakeKeptArray(bytes) : ::operator new(bytes));
  }
  void deallocate(T* array, size_t count) {
    const size_t bytes = count * sizeof(T);
    if (bytes >= kRegionBytes) {
      GiveKeptArray(array, bytes);
    } else {
      ::operator delete(array, bytes);
    }
  }
  friend bool operator==(const KeptArrayAllocator&, const KeptArrayAllocator&) { return true; }
};

}  // namespace model::detail
