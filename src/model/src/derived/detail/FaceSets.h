// Disjoint sets over face positions, for grouping faces that share edges.
#pragma once

#include <cstddef>
#include <numeric>
#include <vector>

namespace model::detail {

// A union-find forest; roots are found with path halving.
class FaceSets {
 public:
  explicit FaceSets(size_t count) : parent_(count) { std::iota(parent_.begin(), parent_.end(), size_t{0}); }

  size_t Root(size_t i) {
    while (parent_[i] != i) {
      parent_[i] = parent_[parent_[i]];
      i = parent_[i];
    }
    return i;
  }
  // Hangs the root of `joined`'s set below the root of `i`'s set.
  void Join(size_t joined, size_t i) {
    const size_t joined_root = Root(joined);
    const size_t root = Root(i);
    if (joined_root != root) parent_[joined_root] = root;
  }

 private:
  std::vector<size_t> parent_;
};

}  // namespace model::detail
