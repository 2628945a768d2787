// Asking the system to back large arrays with large pages, and a cache of regions of one large page each. A model
// of a million faces fills hundreds of megabytes of records, lists and buffers, and taking that memory one small
// page at a time costs more than filling it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace model::detail {

// The size of one large page.
inline constexpr size_t kLargePageBytes = size_t{2} << 20;

// Marks the whole large pages inside [data, data + bytes) for large-page backing where the system grants it on
// request; a range holding no whole large page is left alone. Only a hint: the memory reads the same either way.
void AdviseLargePages(const void* data, size_t bytes);

// Grows the vector's capacity to at least `count`, at least doubling it, in large pages where granted. Arrays of
// millions of entries filled in small pages take a fault per 4 KiB, which on virtual machines costs more than
// filling them.
template <typename T>
void ReserveInLargePages(std::vector<T>& values, size_t count) {
  if (count <= values.capacity()) return;
  values.reserve(std::max(count, 2 * values.capacity()));
  AdviseLargePages(values.data(), values.capacity() * sizeof(T));
}

// Asks for large pages over the range and has the system map all of it in now, writable, from several threads: on
// virtual machines a page taken by a fault on first touch costs far more than one mapped in a single request. Only
// a hint: the bytes read the same either way, and a system that cannot do it leaves the pages to first touch.
void PrefaultLargePages(const void* data, size_t bytes);

// Resizes the vector to `count`, new entries set to `value`, in large pages. A growth of a large page or more is
// mapped in from several threads before it is filled: one thread taking a fault per large page pays milliseconds
// for each on virtual machines.
template <typename T>
void ResizePrefaulted(std::vector<T>& values, size_t count, const T& value) {
  ReserveInLargePages(values, count);
  if (count > values.size() && (count - values.size()) * sizeof(T) >= kLargePageBytes) {
    PrefaultLargePages(values.data() + values.size(), (count - values.size()) * sizeof(T));
  }
  values.resize(count, value);
}

// A region of kLargePageBytes aligned to its size and advised for large-page backing, its bytes unspecified: one
// given back earlier when there is one, else newly mapped. Throws std::bad_alloc when the system refuses a region.
void* TakeLargePageRegion();
// Gives back a region that TakeLargePageRegion returned; it is kept for the next taker up to a process-wide budget
// and unmapped beyond it.
void GiveLargePageRegion(void* region);

}  // namespace model::detail
