// Tests of the parallel loop and its worker pool: how passes are split, full coverage, workers that cannot be
// started, passes started from inside a pass and from several threads at once, passes of other callers, ranges
// that throw, and passes under a run's stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/parallel/ParallelFor.h"
#include "foundation/parallel/StopAfterRange.h"
#include "foundation/parallel/StopToken.h"
#include "foundation/parallel/WorkerPool.h"

namespace parallel {
namespace {

TEST(ParallelFor, PlanSplitsLargePassesOnly) {
  struct Row {
    size_t items;
    size_t threads;
    size_t ranges;
    size_t range_size;
  };
  const Row rows[] = {
      {0, 8, 0, 0},          {65535, 8, 1, 65535},  // below the threshold the caller does everything
      {65536, 4, 16, 4096},                         // four ranges per thread
      {65536, 32, 64, 1024},                        // at most sixteen threads
      {65536, 0, 4, 16384},                         // a system that reports no count still splits for the caller
      {100000, 3, 12, 8334},                        // ranges of ceil(items / ranges); the last one is shorter
      {65537, 16, 64, 1025},                        // the last range holds what is left: 65537 - 63 * 1025
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.items << " items, " << row.threads << " threads");
    const PassPlan plan = PlanPass(row.items, row.threads);
    EXPECT_EQ(plan.ranges, row.ranges);
    EXPECT_EQ(plan.range_size, row.range_size);
  }
}

TEST(ParallelFor, CostlyItemsSplitFromTheirOwnThreshold) {
  const PassPlan below = PlanPass(99, 4, 100);
  EXPECT_EQ(below.ranges, 1u);
  EXPECT_EQ(below.range_size, 99u);
  const PassPlan at = PlanPass(100, 4, 100);
  EXPECT_EQ(at.ranges, 15u);  // ranges of ceil(100 / 16) = 7 items, the last one of 2
  EXPECT_EQ(at.range_size, 7u);

  std::vector<std::atomic<int>> visits(1000);
  ParallelFor(visits.size(), 100, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) visits[i].fetch_add(1);
  });
  EXPECT_TRUE(std::ranges::all_of(visits, [](const std::atomic<int>& v) { return v.load() == 1; }));
}

ThreadStarter RealThreads() {
  return [](std::function<void()> work) -> std::expected<std::thread, std::string> {
    return std::thread(std::move(work));
  };
}

// Runs a pass over `items` and checks that its ranges are disjoint, contiguous and cover every item once.
void ExpectEachItemOnce(size_t items, WorkerPool& pool) {
  std::vector<std::atomic<int>> visits(items);
  std::mutex ranges_lock;
  std::vector<std::pair<size_t, size_t>> ranges;
  ParallelFor(
      items,
      [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) visits[i].fetch_add(1);
        std::scoped_lock lock(ranges_lock);
        ranges.emplace_back(begin, end);
      },
      pool);
  for (size_t i = 0; i < items; ++i) ASSERT_EQ(visits[i].load(), 1) << "item " << i;
  std::ranges::sort(ranges);
  for (size_t r = 1; r < ranges.size(); ++r) EXPECT_EQ(ranges[r].first, ranges[r - 1].second);
  EXPECT_EQ(ranges.size(), PlanPass(items, pool.WorkerCount() + 1).ranges);
}

TEST(ParallelFor, EveryItemIsVisitedOnceInContiguousRanges) {
  WorkerPool pool(6, RealThreads());
  ASSERT_EQ(pool.WorkerCount(), 6u);
  for (const size_t items : {size_t{1}, size_t{65535}, size_t{65536}, size_t{200001}}) {
    SCOPED_TRACE(items);
    ExpectEachItemOnce(items, pool);
  }
}

// Numbered ranges, as passes that keep a result per range use them: RangeCount numbers, each once, together
// covering every item in order.
TEST(ParallelFor, NumberedRangesAreTheCountedOnesInOrder) {
  for (const size_t items : {size_t{0}, size_t{1}, size_t{65535}, size_t{65536}, size_t{200001}}) {
    SCOPED_TRACE(items);
    std::vector<std::pair<size_t, size_t>> bounds(RangeCount(items), {0, 0});
    std::vector<std::atomic<int>> seen(bounds.size());
    ParallelForRanges(items, [&](size_t range, size_t begin, size_t end) {
      ASSERT_LT(range, bounds.size());
      bounds[range] = {begin, end};
      ++seen[range];
    });
    size_t next = 0;
    for (size_t range = 0; range < bounds.size(); ++range) {
      EXPECT_EQ(seen[range].load(), 1);
      EXPECT_EQ(bounds[range].first, next);
      next = bounds[range].second;
    }
    EXPECT_EQ(next, items);
  }
}

// Workers that cannot be started are done without: the calling thread takes the ranges nobody else does.
TEST(ParallelFor, APoolShortOfWorkersStillVisitsEveryItem) {
  for (const int failing_start : {1, 3}) {
    SCOPED_TRACE(failing_start);
    int starts = 0;
    const ThreadStarter fail_from = [&](std::function<void()> work) -> std::expected<std::thread, std::string> {
      if (++starts >= failing_start) return std::unexpected(std::string("no more threads"));
      return std::thread(std::move(work));
    };
    WorkerPool pool(4, fail_from);
    EXPECT_EQ(pool.WorkerCount(), static_cast<size_t>(failing_start - 1));
    ExpectEachItemOnce(100000, pool);
  }
}

// A range may run a pass of its own on the same pool, as a pass that reserves memory in parallel does.
TEST(ParallelFor, APassInsideAPassCompletes) {
  WorkerPool pool(3, RealThreads());
  constexpr size_t kOuter = 65536;
  constexpr size_t kInner = 70000;
  std::atomic<size_t> inner_visits = 0;
  std::atomic<size_t> outer_ranges = 0;
  ParallelFor(
      kOuter,
      [&](size_t, size_t) {
        outer_ranges.fetch_add(1);
        ParallelFor(
            kInner, [&](size_t begin, size_t end) { inner_visits.fetch_add(end - begin); }, pool);
      },
      pool);
  EXPECT_EQ(inner_visits.load(), outer_ranges.load() * kInner);
  EXPECT_EQ(outer_ranges.load(), PlanPass(kOuter, 4).ranges);
}

TEST(ParallelFor, PassesFromSeveralThreadsShareThePool) {
  WorkerPool pool(3, RealThreads());
  constexpr size_t kItems = 80000;
  constexpr int kCallers = 4;
  constexpr int kPassesEach = 25;
  std::vector<std::atomic<size_t>> totals(kCallers);
  {
    std::vector<std::jthread> callers;
    for (int c = 0; c < kCallers; ++c) {
      callers.emplace_back([&, c] {
        for (int p = 0; p < kPassesEach; ++p) {
          ParallelFor(
              kItems, [&](size_t begin, size_t end) { totals[c].fetch_add(end - begin); }, pool);
        }
      });
    }
  }
  for (int c = 0; c < kCallers; ++c) EXPECT_EQ(totals[c].load(), kItems * kPassesEach) << "caller " << c;
}

// A caller may hold a lock while its pass runs; taking another caller's range while it waits could wait on that
// lock for ever.
TEST(ParallelFor, ACallerWaitingForItsPassTakesNoOtherCallersRanges) {
  WorkerPool pool(3, RealThreads());
  std::atomic<bool> waiting_done = false;
  std::atomic<std::thread::id> waiting_thread;
  std::atomic<int> taken_by_waiting_thread = 0;
  {
    std::jthread waiting([&] {
      waiting_thread = std::this_thread::get_id();
      for (int p = 0; p < 20; ++p) {
        pool.Run(8, [](size_t) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
      }
      waiting_done = true;
    });
    std::jthread other([&] {
      while (!waiting_done) {
        pool.Run(64, [&](size_t) {
          if (std::this_thread::get_id() == waiting_thread.load()) taken_by_waiting_thread.fetch_add(1);
        });
      }
    });
  }
  EXPECT_EQ(taken_by_waiting_thread.load(), 0);
}

// Counts the ranges running at a time: a pass may end, normally or by an exception, only once none does.
class RangeInside {
 public:
  explicit RangeInside(std::atomic<int>& inside) : inside_(inside) { inside_.fetch_add(1); }
  ~RangeInside() { inside_.fetch_sub(1); }
  RangeInside(const RangeInside&) = delete;
  RangeInside& operator=(const RangeInside&) = delete;

 private:
  std::atomic<int>& inside_;
};

// Holds a range until a worker and the calling thread each hold one, so that a test knows both kinds of thread
// take part. The pass needs more ranges than the pool has workers.
class BothThreadKinds {
 public:
  BothThreadKinds() : caller_(std::this_thread::get_id()) {}

  // Whether the range that calls this runs on the calling thread.
  bool EnterAndWait() {
    const bool on_caller = std::this_thread::get_id() == caller_;
    std::atomic<bool>& mine = on_caller ? caller_entered_ : worker_entered_;
    std::atomic<bool>& other = on_caller ? worker_entered_ : caller_entered_;
    mine.store(true);
    mine.notify_all();
    other.wait(false);
    return on_caller;
  }

 private:
  const std::thread::id caller_;
  std::atomic<bool> caller_entered_ = false;
  std::atomic<bool> worker_entered_ = false;
};

TEST(WorkerPoolFailure, AnExceptionReachesTheCallerOnlyOnceNoRangeRuns) {
  WorkerPool pool(3, RealThreads());
  ASSERT_EQ(pool.WorkerCount(), 3u);
  for (const bool throw_on_caller : {false, true}) {
    SCOPED_TRACE(throw_on_caller ? "thrown on the calling thread" : "thrown on a worker");
    BothThreadKinds threads;
    std::atomic<int> inside = 0;
    try {
      pool.Run(8, [&](size_t) {
        const RangeInside range(inside);
        if (threads.EnterAndWait() == throw_on_caller) throw std::runtime_error("range failed");
        // The other ranges are still running when the failing one throws.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      });
      ADD_FAILURE() << "the pass returned normally";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "range failed");
      EXPECT_EQ(inside.load(), 0);
    }
    ExpectEachItemOnce(200001, pool);
  }
}

// Without workers the calling thread takes the ranges in order, which shows the ones after a failure skipped.
TEST(WorkerPoolFailure, RangesNotYetStartedAreSkipped) {
  WorkerPool pool(0, RealThreads());
  std::vector<size_t> started;
  EXPECT_THROW(pool.Run(6,
                        [&](size_t range) {
                          started.push_back(range);
                          if (range == 2) throw std::length_error("range 2 failed");
                        }),
               std::length_error);
  EXPECT_EQ(started, (std::vector<size_t>{0, 1, 2}));
  ExpectEachItemOnce(100000, pool);
}

// An inner pass started by a worker fails; the outer pass ends with its exception on the outer caller.
TEST(WorkerPoolFailure, AnExceptionFromAPassInsideAPassReachesTheOuterCaller) {
  WorkerPool pool(3, RealThreads());
  BothThreadKinds threads;
  std::atomic<bool> thrown = false;
  std::atomic<int> inside = 0;
  try {
    ParallelFor(
        kMinItems,
        [&](size_t, size_t) {
          const RangeInside outer(inside);
          const bool on_caller = threads.EnterAndWait();
          ParallelFor(
              kMinItems,
              [&](size_t, size_t) {
                const RangeInside inner(inside);
                if (!on_caller && !thrown.exchange(true)) throw std::bad_alloc();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
              },
              pool);
        },
        pool);
    ADD_FAILURE() << "the pass returned normally";
  } catch (const std::bad_alloc&) {
    EXPECT_EQ(inside.load(), 0);
  }
  EXPECT_TRUE(thrown.load());
  ExpectEachItemOnce(200001, pool);
}

// A stop, before the pass or inside it, skips no range: what the pass builds is whole, and the stop stays for the
// caller's next check.
TEST(StoppedPass, EveryItemIsVisitedWhateverTheStop) {
  WorkerPool pool(3, RealThreads());
  for (const bool before : {true, false}) {
    SCOPED_TRACE(before ? "stopped before the pass" : "stopped by its first range");
    StopToken token;
    const StopScope scope(&token);
    if (before) token.Stop(StopCause::kRequested);
    std::vector<std::atomic<int>> visits(200001);
    ParallelFor(
        visits.size(),
        [&](size_t begin, size_t end) {
          if (begin == 0) token.Stop(StopCause::kRequested);
          for (size_t i = begin; i < end; ++i) visits[i].fetch_add(1);
        },
        pool);
    EXPECT_TRUE(std::ranges::all_of(visits, [](const std::atomic<int>& v) { return v.load() == 1; }));
    EXPECT_TRUE(StopRequested());
  }
}

// The hook numbers the passes run under a token, short ones as one range, and stops the run once the chosen range
// of the chosen pass has run; the pass itself still comes back whole.
TEST(StoppedPass, TheHookStopsAfterTheChosenRange) {
  WorkerPool pool(0, RealThreads());
  ParallelFor(10, [](size_t, size_t) {});  // no token: not numbered
  StopToken token;
  const StopScope scope(&token);
  const StopAfterRange hook(2, 1);
  std::vector<size_t> ran;
  const auto note = [&](size_t begin, size_t) { ran.push_back(begin); };
  ParallelFor(10, note, pool);
  ParallelFor(kMinItems, note, pool);
  EXPECT_FALSE(token.Stopped());
  ran.clear();
  ParallelFor(
      kMinItems,
      [&](size_t begin, size_t end) {
        EXPECT_EQ(token.Stopped(), begin > end - begin) << "range from " << begin;
        ran.push_back(begin);
      },
      pool);
  EXPECT_TRUE(token.Stopped());
  EXPECT_TRUE(hook.Tripped());
  EXPECT_EQ(ran.size(), 4u) << "a pool without workers runs four ranges, all of them";
  ParallelFor(10, note, pool);
  EXPECT_EQ(hook.PassRanges(), (std::vector<size_t>{1, 4, 4, 1}));
}

}  // namespace
}  // namespace parallel
