// Checks of long lists in parallel that report what a check in order would meet first, whatever the timing.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <utility>

#include "foundation/parallel/ParallelFor.h"

namespace model::detail {

// The failure at the lowest position among those the ranges of a parallel pass report. Ranges stop at positions
// past a failure already found, and take the lock only when they fail themselves.
template <typename Failure>
class LowestFailure {
 public:
  explicit LowestFailure(size_t items) : first_(items) {}

  // Whether position `i` comes before every failure found so far.
  bool Before(size_t i) const { return i < first_.load(std::memory_order_relaxed); }
  void Report(size_t i, Failure failure) {
    const std::scoped_lock lock(mutex_);
    if (i < first_.load()) {
      first_.store(i);
      failure_ = std::move(failure);
    }
  }
  std::optional<Failure> Take() { return std::move(failure_); }

 private:
  std::mutex mutex_;
  std::atomic<size_t> first_;
  std::optional<Failure> failure_;
};

// Runs check(i), which returns an optional Failure, for the positions of [0, items) in parallel ranges, and returns
// the failure at the lowest position. Passes of fewer than `min_items` positions run on the calling thread.
template <typename Failure, typename Check>
std::optional<Failure> FirstFailure(size_t items, const Check& check, size_t min_items = parallel::kMinItems) {
  LowestFailure<Failure> lowest(items);
  parallel::ParallelFor(items, min_items, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end && lowest.Before(i); ++i) {
      if (std::optional<Failure> failure = check(i)) {
        lowest.Report(i, std::move(*failure));
        return;
      }
    }
  });
  return lowest.Take();
}

}  // namespace model::detail
