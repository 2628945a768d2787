// The parallel loop over large record arrays.
#include "core/detail/ParallelFor.h"

#include <algorithm>

#include "core/detail/WorkerPool.h"

namespace model::detail {

// Splits a pass over an array into consecutive ranges of one size, the last possibly shorter, and
// runs the body on each through a worker pool; a short pass is at most one call on the caller's
// thread.
ParallelPlan PlanParallelPass(size_t items, size_t threads) {
  ParallelPlan plan;
  if (items >= kParallelMinItems) plan.ranges = std::clamp<size_t>(threads, 1, kParallelMaxThreads) * kRangesPerThread;
  plan.range_size = (items + plan.ranges - 1) / plan.ranges;
  // Counted again because rounding the size up can use fewer ranges: 9 items planned over 6 ranges
  // get size 2, hence 5 ranges, the last holding one item.
  plan.ranges = plan.range_size == 0 ? 0 : (items + plan.range_size - 1) / plan.range_size;
  return plan;
}

void ParallelFor(size_t items, const std::function<void(size_t, size_t)>& body) {
  // Short passes never start the pool, nor ask how many processors there are.
  if (items < kParallelMinItems) {
    if (items != 0) body(0, items);
    return;
  }
  ParallelFor(items, body, WorkerPool::Shared());
}

void ParallelFor(size_t items, const std::function<void(size_t, size_t)>& body, WorkerPool& pool) {
  const ParallelPlan plan = PlanParallelPass(items, pool.WorkerCount() + 1);
  if (plan.ranges <= 1) {
    if (items != 0) body(0, items);
    return;
  }
  pool.Run(plan.ranges, [&](size_t range) {
    const size_t begin = range * plan.range_size;
    body(begin, std::min(items, begin + plan.range_size));
  });
}

}  // namespace model::detail
