// Sorting millions of records by a whole-number key, stably and side by side.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/parallel/MapPages.h"
#include "foundation/parallel/WorkerPool.h"

namespace parallel {

// Sorts stably by the whole number `key`, a short list on this thread and a long one digit by digit from the lowest:
// each pass counts its digits in ranges side by side, and each range moves its records to their places side by side,
// the ranges in order within a digit. Millions of records sort in a few passes over them instead of many rounds of
// merges.
template <typename T, typename Allocator>
void StableSortByKey(std::vector<T, Allocator>& values, uint64_t T::*key) {
  // A range holds this many records at least, so that a short list sorts on one thread.
  constexpr size_t kMinSortRun = size_t{1} << 14;
  // A pass takes this many bits of the keys above the smallest key.
  constexpr int kDigitBits = 12;
  constexpr size_t kDigits = size_t{1} << kDigitBits;
  WorkerPool& pool = WorkerPool::Shared();
  const size_t ranges = std::min(pool.WorkerCount() + 1, values.size() / kMinSortRun);
  if (ranges < 2) {
    std::ranges::stable_sort(values, {}, key);
    return;
  }
  const auto at = [&](size_t range) { return values.size() * range / ranges; };
  std::vector<std::pair<uint64_t, uint64_t>> extremes(ranges);
  pool.Run(ranges, [&](size_t range) {
    const auto [low, high] = std::minmax_element(values.data() + at(range), values.data() + at(range + 1),
                                                 [key](const T& a, const T& b) { return a.*key < b.*key; });
    extremes[range] = {(*low).*key, (*high).*key};
  });
  uint64_t lowest = extremes.front().first;
  uint64_t highest = extremes.front().second;
  for (const auto& [low, high] : extremes) {
    lowest = std::min(lowest, low);
    highest = std::max(highest, high);
  }
  const int bits = std::bit_width(highest - lowest);
  std::vector<T, Allocator> moved;
  ReserveMapped(moved, values.size());
  moved.resize(values.size());
  std::vector<size_t> places(ranges * kDigits);
  T* from = values.data();
  T* to = moved.data();
  for (int shift = 0; shift < bits; shift += kDigitBits) {
    const auto digit = [&](const T& value) { return ((value.*key - lowest) >> shift) & (kDigits - 1); };
    pool.Run(ranges, [&](size_t range) {
      size_t* count = places.data() + range * kDigits;
      std::fill(count, count + kDigits, 0);
      for (size_t i = at(range); i < at(range + 1); ++i) ++count[digit(from[i])];
    });
    size_t place = 0;
    for (size_t d = 0; d < kDigits; ++d) {
      for (size_t range = 0; range < ranges; ++range) {
        place += std::exchange(places[range * kDigits + d], place);
      }
    }
    pool.Run(ranges, [&](size_t range) {
      size_t* next = places.data() + range * kDigits;
      for (size_t i = at(range); i < at(range + 1); ++i) to[next[digit(from[i])]++] = from[i];
    });
    std::swap(from, to);
  }
  if (from != values.data()) values.swap(moved);
}

}  // namespace parallel
