// A process-wide cache of memory regions of one fixed size, from which record chunks and member blocks are carved.
// A model of a million faces fills hundreds of megabytes; closing it and opening another reuses its regions
// instead of handing the memory back to the system and taking it again.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace model::detail {

// The size of one region, and its alignment.
inline constexpr size_t kRegionBytes = size_t{2} << 20;

// A region of kRegionBytes aligned to its size, its bytes unspecified: one given back earlier when there is one,
// else newly mapped. Throws std::bad_alloc when the system refuses a region.
void* TakeRegion();
// Gives back a region that TakeRegion returned; it is kept for the next taker up to a process-wide budget and
// unmapped beyond it.
void GiveRegion(void* region);

// Has the system map the whole pages of [data, data + bytes) in now, writable, from several threads. A model of a
// million faces fills arrays of tens of megabytes; one thread taking a fault per page of fresh memory is a long
// serial stretch of an open. Only a hint: the bytes read the same either way.
void MapPagesInParallel(const void* data, size_t bytes);

// Resizes the vector to `count`, new entries set to `value`. A growth of a region or more is mapped in from
// several threads before it is filled; the capacity at least doubles, as a vector's does.
template <typename T>
void ResizeMappedInParallel(std::vector<T>& values, size_t count, const T& value) {
  if (count > values.capacity()) values.reserve(std::max(count, 2 * values.capacity()));
  if (count > values.size() && (count - values.size()) * sizeof(T) >= kRegionBytes) {
    MapPagesInParallel(values.data() + values.size(), (count - values.size()) * sizeof(T));
  }
  values.resize(count, value);
}

}  // namespace model::detail
