// A test's split of short passes, so that a small model's run meets the ranges, stops and hand-outs that only large
// inputs' passes meet otherwise.
#pragma once

#include <cstddef>

namespace parallel {

// While alive, every pass of at least `items` items splits into ranges as a pass of kMinItems does (SplitsFrom).
// One at a time.
class SplitPassesFrom {
 public:
  explicit SplitPassesFrom(size_t items);
  ~SplitPassesFrom();
  SplitPassesFrom(const SplitPassesFrom&) = delete;
  SplitPassesFrom& operator=(const SplitPassesFrom&) = delete;
};

}  // namespace parallel
