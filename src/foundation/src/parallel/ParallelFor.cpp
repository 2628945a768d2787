// The parallel loop over large arrays.
#include "foundation/parallel/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>

#include "foundation/parallel/SplitPassesFrom.h"
#include "foundation/parallel/StopAfterRange.h"
#include "foundation/parallel/StopToken.h"
#include "foundation/parallel/WorkerPool.h"

namespace parallel {
namespace {

// A test's SplitPassesFrom, or the most items there are.
std::atomic<size_t> split_from{std::numeric_limits<size_t>::max()};

// A pass on the calling thread alone, one range, numbered for a test's stop as the pool numbers its passes.
void RunAlone(size_t items, const std::function<void(size_t, size_t)>& body) {
  // Returns before NotePass, so an empty pass takes no number, just as WorkerPool::Run returns
  // early for zero ranges.
  if (items == 0) return;
  StopToken* const token = CurrentStopToken();
  const std::optional<size_t> stop_after = token == nullptr ? std::nullopt : StopAfterRange::NotePass(1);
  body(0, items);
  // Reached only if the body returned normally; an exception goes straight to the caller and
  // leaves the token as it was.
  if (stop_after) {
    token->Stop(StopCause::kRequested);
    StopAfterRange::NoteTripped();
  }
}

}  // namespace

PassPlan PlanPass(size_t items, size_t threads, size_t min_items) {
  PassPlan plan;
  if (items >= min_items) plan.ranges = std::clamp<size_t>(threads, 1, kMaxThreads) * kRangesPerThread;
  // Both divisions round up, and the second recounts so that no range is empty: 10 items over 8
  // ranges give a size of 2 and then 5 ranges. With zero items the size is 0, which the recount
  // must test before dividing.
  plan.range_size = (items + plan.ranges - 1) / plan.ranges;
  plan.ranges = plan.range_size == 0 ? 0 : (items + plan.range_size - 1) / plan.range_size;
  return plan;
}

size_t SplitsFrom(size_t min_items) {
  // The minimum means a test can only lower the threshold; the resting value, the largest size_t,
  // leaves min_items in force.
  return std::min(min_items, split_from.load(std::memory_order_relaxed));
}

SplitPassesFrom::SplitPassesFrom(size_t items) {
  split_from.store(items, std::memory_order_relaxed);
}

SplitPassesFrom::~SplitPassesFrom() {
  split_from.store(std::numeric_limits<size_t>::max(), std::memory_order_relaxed);
}

void ParallelFor(size_t items, const std::function<void(size_t, size_t)>& body) {
  // Short passes never start the pool, nor ask how many processors there are.
  if (items < SplitsFrom()) {
    RunAlone(items, body);
    return;
  }
  ParallelFor(items, body, WorkerPool::Shared());
}

namespace {

void RunPass(size_t items, const std::function<void(size_t, size_t)>& body, WorkerPool& pool, size_t min_items) {
  // The extra one is the calling thread, which takes ranges alongside the workers.
  const PassPlan plan = PlanPass(items, pool.WorkerCount() + 1, SplitsFrom(min_items));
  if (plan.ranges <= 1) {
    RunAlone(items, body);
    return;
  }
  pool.Run(plan.ranges, [&](size_t range) {
    const size_t begin = range * plan.range_size;
    // The last range may be short: 10 items in ranges of 4 end with 8 to 10.
    body(begin, std::min(items, begin + plan.range_size));
  });
}

}  // namespace

void ParallelFor(size_t items, const std::function<void(size_t, size_t)>& body, WorkerPool& pool) {
  RunPass(items, body, pool, kMinItems);
}

void ParallelFor(size_t items, size_t min_items, const std::function<void(size_t, size_t)>& body) {
  RunPass(items, body, WorkerPool::Shared(), min_items);
}

size_t RangeCount(size_t items) {
  // Plans as ParallelForRanges does, so the count matches the range numbers its body receives, as
  // long as the item count and split threshold stay the same between the two calls.
  return PlanPass(items, WorkerPool::Shared().WorkerCount() + 1, SplitsFrom()).ranges;
}

void ParallelForRanges(size_t items, const std::function<void(size_t, size_t, size_t)>& body) {
  WorkerPool& pool = WorkerPool::Shared();
  const PassPlan pass = PlanPass(items, pool.WorkerCount() + 1, SplitsFrom());
  // A single range needs no separate path here, since the pool queues nothing for it and runs it
  // on the calling thread.
  pool.Run(pass.ranges, [&](size_t r) { body(r, r * pass.range_size, std::min(items, (r + 1) * pass.range_size)); });
}

}  // namespace parallel
