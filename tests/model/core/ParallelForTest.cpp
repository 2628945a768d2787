// Tests of the parallel loop: how passes are split, full coverage, and a worker that cannot be started.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "core/detail/ParallelFor.h"

namespace model::detail {
namespace {

TEST(ParallelFor, PlanSplitsLargePassesOnly) {
  struct Row {
    size_t items;
    unsigned hardware_threads;
    size_t threads;
    size_t chunk_size;
    size_t workers;
  };
  const Row rows[] = {
      {0, 8, 1, 0, 0},           {65535, 8, 1, 65535, 0},  // below the threshold the caller does everything
      {65536, 4, 4, 16384, 3},                             // three workers, the caller takes the last chunk
      {65536, 32, 16, 4096, 15},                           // at most sixteen threads
      {65536, 0, 1, 65536, 0},                             // a system that reports no count runs one thread
      {100000, 3, 3, 33334, 2},                            // chunks of ceil(items / threads); the last one is shorter
      {65537, 16, 16, 4097, 15},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.items << " items, " << row.hardware_threads << " hardware threads");
    const ParallelPlan plan = PlanParallelPass(row.items, row.hardware_threads);
    EXPECT_EQ(plan.threads, row.threads);
    EXPECT_EQ(plan.chunk_size, row.chunk_size);
    EXPECT_EQ(plan.workers, row.workers);
  }
}

ThreadStarter RealThreads() {
  return [](std::function<void()> work) -> std::expected<std::thread, std::string> {
    return std::thread(std::move(work));
  };
}

TEST(ParallelFor, EveryItemIsVisitedOnceInContiguousRanges) {
  for (const size_t items : {size_t{1}, size_t{65535}, size_t{65536}, size_t{200001}}) {
    SCOPED_TRACE(items);
    std::vector<std::atomic<int>> visits(items);
    std::mutex ranges_lock;
    std::vector<std::pair<size_t, size_t>> ranges;
    auto result = ParallelFor(
        items,
        [&](size_t begin, size_t end) {
          for (size_t i = begin; i < end; ++i) visits[i].fetch_add(1);
          std::scoped_lock lock(ranges_lock);
          ranges.emplace_back(begin, end);
        },
        7, RealThreads());
    ASSERT_TRUE(result.has_value());
    for (size_t i = 0; i < items; ++i) ASSERT_EQ(visits[i].load(), 1) << "item " << i;
    EXPECT_EQ(ranges.size(), PlanParallelPass(items, 7).workers + 1);
  }
}

// A worker that cannot be started must not leave the pass while the workers already started still run.
TEST(ParallelFor, AFailedThreadStartJoinsTheStartedWorkersAndReportsTheFailure) {
  const size_t items = 65536;  // four chunks of 16384 with four hardware threads
  std::vector<std::atomic<int>> visits(items);
  std::atomic<int> running{0};
  int starts = 0;
  ThreadStarter fail_third = [&](std::function<void()> work) -> std::expected<std::thread, std::string> {
    if (++starts == 3) return std::unexpected(std::string("no more threads"));
    return std::thread([&running, work = std::move(work)] {
      running.fetch_add(1);
      work();
      running.fetch_sub(1);
    });
  };
  auto result = ParallelFor(
      items,
      [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) visits[i].fetch_add(1);
      },
      4, fail_third);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "no more threads");
  EXPECT_EQ(running.load(), 0);
  // The two started workers finished their chunks; the failed one and the caller's chunk were not run.
  for (size_t i = 0; i < items; ++i) ASSERT_EQ(visits[i].load(), i < 2 * 16384 ? 1 : 0) << "item " << i;
}

// ParallelForAll finishes on the calling thread what no worker could take, so every item is still visited once.
TEST(ParallelFor, ParallelForAllVisitsEveryItemOnceWhenAWorkerCannotStart) {
  const size_t items = 65536;
  for (const int failing_start : {1, 3}) {
    SCOPED_TRACE(failing_start);
    std::vector<std::atomic<int>> visits(items);
    int starts = 0;
    ThreadStarter fail_one = [&](std::function<void()> work) -> std::expected<std::thread, std::string> {
      if (++starts == failing_start) return std::unexpected(std::string("no more threads"));
      return std::thread(std::move(work));
    };
    ParallelForAll(
        items,
        [&](size_t begin, size_t end) {
          for (size_t i = begin; i < end; ++i) visits[i].fetch_add(1);
        },
        4, fail_one);
    for (size_t i = 0; i < items; ++i) ASSERT_EQ(visits[i].load(), 1) << "item " << i;
  }
}

}  // namespace
}  // namespace model::detail
