// Tests of a run's stop token: what trips it and on which thread, how scopes nest, and the worker pool carrying it
// into its tasks, skipping what is left once it stops and asking the owner's poll while the caller waits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "foundation/parallel/ParallelFor.h"
#include "foundation/parallel/StopToken.h"
#include "foundation/parallel/WorkerPool.h"

namespace parallel {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Asks StopRequested until it says stop or `limit` has passed; the time it took.
steady_clock::duration TimeToStop(milliseconds limit) {
  const auto start = steady_clock::now();
  while (!StopRequested() && steady_clock::now() - start < limit) {
  }
  return steady_clock::now() - start;
}

TEST(StopToken, EachTripStopsWithItsCause) {
  EXPECT_FALSE(StopRequested()) << "no token installed";
  {
    StopToken token;
    const StopScope scope(&token);
    EXPECT_FALSE(StopRequested());
    std::thread([&] { token.Stop(StopCause::kRequested); }).join();
    EXPECT_TRUE(StopRequested()) << "a stop from another thread is seen at the next item";
    token.Stop(StopCause::kDeadline);
    EXPECT_EQ(token.Cause(), StopCause::kRequested) << "the first cause stays";
  }
  {
    StopToken token({.deadline = steady_clock::now() + milliseconds(20)});
    const StopScope scope(&token);
    EXPECT_FALSE(StopRequested());
    // Seen within a few ticks of the deadline; a loaded machine may hold the ticker back a while.
    EXPECT_LT(TimeToStop(milliseconds(5000)), milliseconds(4000));
    EXPECT_EQ(token.Cause(), StopCause::kDeadline);
  }
  {
    StopToken token;
    const StopScope scope(&token);
    NoteShutdown();
    EXPECT_LT(TimeToStop(milliseconds(5000)), milliseconds(4000));
    NoteShutdown(false);
    EXPECT_EQ(token.Cause(), StopCause::kShutdown);
  }
  {
    StopToken token({.on_shutdown = false});
    const StopScope scope(&token);
    NoteShutdown();
    EXPECT_GE(TimeToStop(milliseconds(50)), milliseconds(50)) << "a token that did not ask for shutdowns runs on";
    NoteShutdown(false);
  }
  EXPECT_FALSE(StopRequested()) << "the scopes ended";
}

TEST(StopToken, TheOwnersPollRunsOnItsThreadOnly) {
  std::atomic<int> polls{0};
  std::atomic<bool> stop{false};
  StopToken token({.owner_poll = [&] {
    ++polls;
    return stop.load();
  }});
  const StopScope scope(&token);
  std::thread([&] {
    const StopScope away(&token);
    for (int i = 0; i < 20; ++i) {
      static_cast<void>(token.Check());
      std::this_thread::sleep_for(milliseconds(3));
    }
  }).join();
  EXPECT_EQ(polls.load(), 0);
  EXPECT_FALSE(token.Stopped());
  stop = true;
  EXPECT_LT(TimeToStop(milliseconds(5000)), milliseconds(4000));
  EXPECT_GT(polls.load(), 0);
  EXPECT_EQ(token.Cause(), StopCause::kRequested);
  EXPECT_FALSE(token.SeenAwayFromOwner());
}

// Items of long loops cost far less than a clock read or a poll: those run once a tick, however often a loop asks,
// and once stopped the answer stays without asking again.
TEST(StopToken, ThePollRunsOnceATickNotOnceACall) {
  std::atomic<int> polls{0};
  std::atomic<bool> stop{false};
  StopToken token({.owner_poll = [&] {
    ++polls;
    return stop.load();
  }});
  const StopScope scope(&token);
  constexpr int kCalls = 200'000;
  const auto start = steady_clock::now();
  for (int i = 0; i < kCalls; ++i) EXPECT_FALSE(StopRequested());
  const auto ticks = (steady_clock::now() - start) / milliseconds(1) + 1;
  EXPECT_LE(polls.load(), ticks) << "polled " << polls.load() << " times in " << kCalls << " calls";
  stop = true;
  EXPECT_LT(TimeToStop(milliseconds(5000)), milliseconds(4000));
  const int polls_at_stop = polls.load();
  for (int i = 0; i < 1000; ++i) EXPECT_TRUE(StopRequested());
  EXPECT_EQ(polls.load(), polls_at_stop);
}

TEST(StopToken, ScopesNestAndANullOneHidesTheOuter) {
  StopToken outer;
  StopToken inner;
  outer.Stop(StopCause::kRequested);
  const StopScope outer_scope(&outer);
  EXPECT_EQ(CurrentStopToken(), &outer);
  {
    const StopScope inner_scope(&inner);
    EXPECT_EQ(CurrentStopToken(), &inner);
    EXPECT_FALSE(StopRequested());
    {
      const StopScope hidden(nullptr);
      EXPECT_FALSE(StopRequested());
    }
    bool elsewhere = true;
    std::thread([&] { elsewhere = StopRequested(); }).join();
    EXPECT_FALSE(elsewhere) << "another thread carries no token of its own";
  }
  EXPECT_TRUE(StopRequested());
}

ThreadStarter RealThreads() {
  return [](std::function<void()> work) -> std::expected<std::thread, std::string> { return std::thread(work); };
}

// A stop skips no range, so that what a pass builds is whole; the ranges' own loops end at their next item.
TEST(StopToken, ThePoolCarriesTheCallersTokenAndRunsEveryRange) {
  WorkerPool pool(3, RealThreads());
  StopToken token;
  const StopScope scope(&token);
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> carried{0};
  std::atomic<int> ran{0};
  std::atomic<bool> away_saw_stop{false};
  constexpr size_t kRanges = 400;
  pool.Run(kRanges, [&](size_t range) {
    if (CurrentStopToken() == &token) ++carried;
    ++ran;
    if (range == 20) token.Stop(StopCause::kRequested);
    // Each range is a loop that stops at its next item.
    for (int item = 0; item < 1000; ++item) {
      if (StopRequested()) {
        if (std::this_thread::get_id() != caller) away_saw_stop = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
  });
  EXPECT_EQ(carried.load(), ran.load()) << "every range ran with the caller's token";
  EXPECT_EQ(ran.load(), static_cast<int>(kRanges)) << "ranges started after the stop ran too";
  if (pool.WorkerCount() > 0 && away_saw_stop) {
    EXPECT_TRUE(token.SeenAwayFromOwner());
  }
  // Without a token, a pass runs everything and its tasks carry none.
  const StopScope none(nullptr);
  std::atomic<int> all{0};
  pool.Run(kRanges, [&](size_t) {
    EXPECT_EQ(CurrentStopToken(), nullptr);
    ++all;
  });
  EXPECT_EQ(all.load(), static_cast<int>(kRanges));
}

TEST(StopToken, TheCallerAsksItsPollWhileWorkersRun) {
  WorkerPool pool(2, RealThreads());
  std::atomic<bool> escape{false};
  StopToken token({.owner_poll = [&] { return escape.load(); }});
  const StopScope scope(&token);
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<bool> away_started{false};
  std::atomic<bool> away_stopped{false};
  const auto start = steady_clock::now();
  // The caller's range ends once a worker's has begun; the worker's runs until the poll, which only the caller
  // asks, says stop: so the caller asks it while it waits for the pass.
  pool.Run(2, [&](size_t) {
    if (std::this_thread::get_id() == caller) {
      while (!away_started && steady_clock::now() - start < std::chrono::seconds(5)) std::this_thread::yield();
      escape = true;
      return;
    }
    away_started = true;
    while (!StopRequested()) {
      if (steady_clock::now() - start > std::chrono::seconds(20)) return;
    }
    away_stopped = true;
  });
  EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(token.Stopped());
  if (away_stopped) {
    EXPECT_TRUE(token.SeenAwayFromOwner());
  }
}

}  // namespace
}  // namespace parallel
