// The parallel loop over large record arrays.
#include "core/detail/ParallelFor.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace model::detail {

ParallelPlan PlanParallelPass(size_t items, unsigned hardware_threads) {
  ParallelPlan plan;
  if (items >= kParallelMinItems) {
    plan.threads = std::clamp<size_t>(hardware_threads, 1, kParallelMaxThreads);
  }
  plan.chunk_size = (items + plan.threads - 1) / plan.threads;
  for (size_t begin = 0; plan.chunk_size != 0 && begin + plan.chunk_size < items; begin += plan.chunk_size) {
    ++plan.workers;
  }
  return plan;
}

namespace {

std::expected<std::thread, std::string> StartThread(std::function<void()> work) {
  // The thread facility reports failure by exception; this is its boundary.
  try {
    return std::thread(std::move(work));
  } catch (const std::system_error& error) {
    return std::unexpected(std::string(error.what()));
  }
}

unsigned HardwareThreadsFor(size_t items) {
  // Asking for the processor count reads a system file on some machines: short passes never need it.
  return items >= kParallelMinItems ? std::thread::hardware_concurrency() : 1;
}

// Runs the pass; when a worker cannot be started, the workers already running are joined and the items from
// `first_skipped` on have not been visited.
struct PassOutcome {
  std::expected<void, std::string> result;
  size_t first_skipped = 0;
};

PassOutcome RunPass(size_t items, const std::function<void(size_t, size_t)>& body, unsigned hardware_threads,
                    const ThreadStarter& start) {
  if (items == 0) return {};
  const ParallelPlan plan = PlanParallelPass(items, hardware_threads);
  std::vector<std::thread> workers;
  workers.reserve(plan.workers);
  PassOutcome outcome;
  for (size_t w = 0; w < plan.workers; ++w) {
    const size_t begin = w * plan.chunk_size;
    auto thread = start([&body, begin, end = begin + plan.chunk_size] { body(begin, end); });
    if (!thread) {
      outcome.result = std::unexpected(std::move(thread.error()));
      break;
    }
    workers.push_back(std::move(*thread));
  }
  outcome.first_skipped = workers.size() * plan.chunk_size;
  if (outcome.result) body(outcome.first_skipped, items);
  for (auto& worker : workers) worker.join();
  return outcome;
}

}  // namespace

std::expected<void, std::string> ParallelFor(size_t items, const std::function<void(size_t, size_t)>& body) {
  return ParallelFor(items, body, HardwareThreadsFor(items), StartThread);
}

std::expected<void, std::string> ParallelFor(size_t items, const std::function<void(size_t, size_t)>& body,
                                             unsigned hardware_threads, const ThreadStarter& start) {
  return RunPass(items, body, hardware_threads, start).result;
}

void ParallelForAll(size_t items, const std::function<void(size_t, size_t)>& body) {
  ParallelForAll(items, body, HardwareThreadsFor(items), StartThread);
}

void ParallelForAll(size_t items, const std::function<void(size_t, size_t)>& body, unsigned hardware_threads,
                    const ThreadStarter& start) {
  const PassOutcome outcome = RunPass(items, body, hardware_threads, start);
  if (!outcome.result) body(outcome.first_skipped, items);
}

}  // namespace model::detail
