// Large arrays of a save mapped in before they are filled. On virtual machines a page taken by a fault on first
// touch costs far more than one the system maps in a single request, and a save fills a hundred megabytes at once.
#pragma once

#include <cstddef>
#include <vector>

#include "core/detail/LargePages.h"

namespace project {

// Asks for large pages over the range and has the system map all of it in now, writable. Only a hint: the bytes
// read the same either way, and a system that cannot do it leaves the pages to be taken on first touch.
void PrefaultLargePages(const void* data, size_t bytes);

// Grows the vector's capacity as model::detail::ReserveInLargePages does, and maps the whole capacity in.
template <typename T>
void ReservePrefaulted(std::vector<T>& values, size_t count) {
  if (count <= values.capacity()) return;
  model::detail::ReserveInLargePages(values, count);
  PrefaultLargePages(values.data(), values.capacity() * sizeof(T));
}

}  // namespace project
