// The parallel loop over large arrays: contiguous ranges on the shared workers and the calling thread.
#pragma once

#include <cstddef>
#include <functional>

namespace parallel {

class WorkerPool;

// How a pass is split: `ranges` contiguous ranges of `range_size` items, the last one shorter.
struct PassPlan {
  size_t ranges = 1;
  size_t range_size = 0;
};

// Below this many items a pass stays on the calling thread.
inline constexpr size_t kMinItems = 65536;
inline constexpr size_t kMaxThreads = 16;
// A pass is cut into a few ranges per thread, so that a thread the system holds back delays only a small range
// while the others take the rest.
inline constexpr size_t kRangesPerThread = 4;

// The split of `items` for `threads` threads, the caller included; below `min_items` one range.
PassPlan PlanPass(size_t items, size_t threads, size_t min_items = kMinItems);

// The least number of items from which a pass that splits from `min_items` on splits: fewer while a test's
// SplitPassesFrom lives. Code that picks its own split by kMinItems asks this instead.
[[nodiscard]] size_t SplitsFrom(size_t min_items = kMinItems);

// Calls body(begin, end) over [0, items) in contiguous ranges that together visit every item once, on the shared
// workers and the calling thread, and returns when all have run. Short passes run on the calling thread alone.
// A run's stop skips no range, so a pass that returns is whole and what it built may be kept (a cache marked
// built); the stop is seen by the caller's next check. A body that asks StopRequested in its own loop leaves items
// undone: the function running the pass asks StopRequested after it and returns std::expected<..., Stopped>
// (StopToken.h), which its caller must read before the items.
// An exception from a range ends the pass: ranges not yet started are skipped, and once no range runs any more
// the first exception is thrown again here.
void ParallelFor(size_t items, const std::function<void(size_t, size_t)>& body);
// The same on the given pool.
void ParallelFor(size_t items, const std::function<void(size_t, size_t)>& body, WorkerPool& pool);
// The same for items that each cost far more than a memory pass, such as a ray cast: the pass splits from
// `min_items` items on.
void ParallelFor(size_t items, size_t min_items, const std::function<void(size_t, size_t)>& body);

// How many ranges ParallelForRanges cuts `items` into, for results kept per range (counts the ranges then add up).
[[nodiscard]] size_t RangeCount(size_t items);
// Calls body(range, begin, end) for each of those ranges, numbered from 0, on the shared workers and the calling
// thread; every range runs whatever the run's stop, as ParallelFor's.
void ParallelForRanges(size_t items, const std::function<void(size_t, size_t, size_t)>& body);

}  // namespace parallel
