// Taking fresh memory from several threads at once: on these virtual machines each first touch of a page is a
// costly fault, and one thread taking them all for an array of tens of megabytes is a long serial stretch.
#pragma once

#include <cstddef>
#include <vector>

namespace parallel {

// Has the system map the whole pages of [data, data + bytes) in now, writable, from several threads. Only a hint:
// the bytes read the same either way.
void MapPagesInParallel(const void* data, size_t bytes);

// Reserves room for `count` entries and maps the pages beyond the current ones in at once.
template <typename T, typename Allocator>
void ReserveMapped(std::vector<T, Allocator>& values, size_t count) {
  if (count <= values.size()) return;
  values.reserve(count);
  MapPagesInParallel(values.data() + values.size(), (count - values.size()) * sizeof(T));
}

}  // namespace parallel
