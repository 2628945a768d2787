// The parallel loop over large record arrays: contiguous chunks on worker threads, all joined before it returns.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <thread>

namespace model::detail {

// How a pass over `items` is split: `threads` chunks of `chunk_size` (the last one shorter), of which the
// first `workers` run on threads of their own and the rest on the calling thread.
struct ParallelPlan {
  size_t threads = 1;
  size_t chunk_size = 0;
  size_t workers = 0;
};

// Below this many items a pass stays on the calling thread.
inline constexpr size_t kParallelMinItems = 65536;
inline constexpr unsigned kParallelMaxThreads = 16;

// `hardware_threads` is what the system reports; 0 counts as 1.
ParallelPlan PlanParallelPass(size_t items, unsigned hardware_threads);

// Starts a thread running `work`, or reports why it could not.
using ThreadStarter = std::function<std::expected<std::thread, std::string>(std::function<void()> work)>;

// Calls body(begin, end) over [0, items) in contiguous ranges: one worker thread per chunk that ends before the
// last item, the calling thread doing the last chunk. When a worker cannot be started, the workers already
// running are joined, the calling thread's chunk is skipped and the reason is returned; the pass never returns
// while one of its workers still runs.
[[nodiscard]] std::expected<void, std::string> ParallelFor(size_t items,
                                                           const std::function<void(size_t, size_t)>& body);
[[nodiscard]] std::expected<void, std::string> ParallelFor(size_t items,
                                                           const std::function<void(size_t, size_t)>& body,
                                                           unsigned hardware_threads, const ThreadStarter& start);
// ParallelFor that never skips a range: the ranges no worker could take run on the calling thread, so a body
// that must run exactly once per item (placing records, say) needs no fallback of its own.
void ParallelForAll(size_t items, const std::function<void(size_t, size_t)>& body);
void ParallelForAll(size_t items, const std::function<void(size_t, size_t)>& body, unsigned hardware_threads,
                    const ThreadStarter& start);

}  // namespace model::detail
