// A stable merge sort that stays within its range for any comparison, transitive or not.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace viewport::detail {

// Bottom-up merges of runs that double in length. Every index it reads is bounded by the run ends alone, never by
// what the comparison answered before, so a comparison that is not a strict weak order (a tolerance on depths)
// orders loosely but never reads or writes outside the vector. Equal elements keep their order.
template <typename T, typename Less>
void StableMergeSort(std::vector<T>& items, const Less& less) {
  const size_t count = items.size();
  if (count < 2) return;
  std::vector<T> buffer;
  buffer.reserve(count);
  for (size_t width = 1; width < count; width *= 2) {
    buffer.clear();
    for (size_t start = 0; start < count; start += 2 * width) {
      const size_t middle = std::min(start + width, count);
      const size_t end = std::min(start + 2 * width, count);
      size_t left = start;
      size_t right = middle;
      while (left < middle && right < end) {
        // Taking from the right only when it is strictly before keeps equal elements in order.
        if (less(items[right], items[left])) {
          buffer.push_back(std::move(items[right++]));
        } else {
          buffer.push_back(std::move(items[left++]));
        }
      }
      while (left < middle) buffer.push_back(std::move(items[left++]));
      while (right < end) buffer.push_back(std::move(items[right++]));
    }
    std::move(buffer.begin(), buffer.end(), items.begin());
  }
}

}  // namespace viewport::detail
