// A pass over a long range of ids, such as a large creation's records, cut into ranges read on several threads:
// one thread reading a million records waits on memory most of the time.
#pragma once

#include <algorithm>
#include <cstdint>

#include "foundation/parallel/ParallelFor.h"

namespace model::detail {

inline constexpr uint64_t kIdsPerRange = 16384;

// The number of ranges [begin, end) is cut into.
inline uint64_t IdRangeCount(uint64_t begin, uint64_t end) {
  return (end - begin + kIdsPerRange - 1) / kIdsPerRange;
}

// Calls body(range, from, to) for each range [from, to) of [begin, end), numbered from 0, on several threads.
template <typename Body>
void ForEachIdRangeInParallel(uint64_t begin, uint64_t end, const Body& body) {
  parallel::ParallelFor(IdRangeCount(begin, end), 4, [&](size_t first, size_t last) {
    for (size_t range = first; range < last; ++range) {
      const uint64_t from = begin + range * kIdsPerRange;
      body(range, from, std::min(end, from + kIdsPerRange));
    }
  });
}

}  // namespace model::detail
