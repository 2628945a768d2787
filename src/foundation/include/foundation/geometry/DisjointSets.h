// Disjoint sets over the indices 0 .. n-1, each its own set at first; finding a root halves the path to it.
#pragma once

#include <cstdint>
#include <numeric>
#include <vector>

namespace geometry {

class DisjointSets {
 public:
  explicit DisjointSets(size_t count) : parent_(count) { std::iota(parent_.begin(), parent_.end(), 0u); }

  uint32_t Root(uint32_t index) {
    while (parent_[index] != index) index = parent_[index] = parent_[parent_[index]];
    return index;
  }
  // The root of `b` becomes the root of the joined set.
  void Join(uint32_t a, uint32_t b) { parent_[Root(a)] = Root(b); }

 private:
  std::vector<uint32_t> parent_;
};

}  // namespace geometry
