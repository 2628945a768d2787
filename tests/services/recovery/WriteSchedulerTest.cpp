// When recovery copies are written, on a fake clock: a pause in input, once per revision, at most once per interval.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/recovery/WriteScheduler.h"

namespace {

using recovery::DocumentIdentity;
using recovery::DocumentState;
using recovery::WriteOutcome;
using recovery::WriteScheduler;

constexpr int64_t kSecond = 1'000'000'000;

class WriteSchedulerTest : public ::testing::Test {
 protected:
  WriteScheduler Make(int seconds) {
    return WriteScheduler(
        std::chrono::seconds(seconds), [this] { return now; },
        [this] {
          calls.push_back("write@" + std::to_string(now / kSecond));
          return outcome;
        },
        [this] { calls.push_back("discard"); });
  }
  static DocumentState Unsaved(uint64_t position) { return {.unsaved = true, .identity = {7, position}}; }

  int64_t now = 1000 * kSecond;
  WriteOutcome outcome = WriteOutcome::kStarted;
  std::vector<std::string> calls;
};

TEST_F(WriteSchedulerTest, FirstCopyAfterAPauseLaterOnesOncePerIntervalAndEachRevisionOnce) {
  WriteScheduler scheduler = Make(120);
  scheduler.NoteInput();
  scheduler.Tick(Unsaved(1));  // input just now
  now += kSecond / 2;
  scheduler.Tick(Unsaved(1));
  EXPECT_TRUE(calls.empty());
  now += kSecond / 2;
  scheduler.Tick(Unsaved(1));  // a second without input
  EXPECT_EQ(calls, std::vector<std::string>{"write@1001"});
  now += 500 * kSecond;
  scheduler.Tick(Unsaved(1));  // the same revision is never written twice
  EXPECT_EQ(calls.size(), 1u);

  // A new revision within the interval of the last write waits for it, then for a pause.
  now = 1001 * kSecond;
  scheduler = Make(120);
  calls.clear();
  scheduler.Tick(Unsaved(1));
  ASSERT_EQ(calls.size(), 1u);
  now += 10 * kSecond;
  scheduler.Tick(Unsaved(2));
  now += 100 * kSecond;
  scheduler.Tick(Unsaved(2));
  EXPECT_EQ(calls.size(), 1u);
  now += 10 * kSecond;
  scheduler.NoteInput();
  scheduler.Tick(Unsaved(2));  // due, but input is under way and the changes are 110 s old
  EXPECT_EQ(calls.size(), 1u);
  now += 10 * kSecond;
  scheduler.NoteInput();
  scheduler.Tick(Unsaved(2));  // the changes have waited a whole interval: written despite the input
  EXPECT_EQ(calls.back(), "write@1131");
}

// A window resting for input wakes only when told: the due time alone brings every copy, with no input at all.
TEST_F(WriteSchedulerTest, TheDueTimeBringsEachCopyToALoopThatRestsUntilIt) {
  WriteScheduler scheduler = Make(120);
  DocumentState document = Unsaved(1);
  const auto rest_and_tick = [&] {
    const std::optional<int64_t> due = scheduler.NanosecondsUntilDue();
    ASSERT_TRUE(due.has_value());
    now += *due;
    scheduler.Tick(document);
  };
  scheduler.NoteInput();  // the last input, at 1000 s
  scheduler.Tick(document);
  EXPECT_EQ(scheduler.NanosecondsUntilDue(), kSecond);
  rest_and_tick();
  EXPECT_EQ(calls, std::vector<std::string>{"write@1001"});
  EXPECT_EQ(scheduler.NanosecondsUntilDue(), std::nullopt);  // written: nothing waits

  // Changes that come without input (a plugin's timer) wait for the interval since the last copy.
  now = 1010 * kSecond;
  document = Unsaved(2);
  scheduler.Tick(document);
  EXPECT_EQ(scheduler.NanosecondsUntilDue(), 111 * kSecond);
  rest_and_tick();
  document = Unsaved(3);
  scheduler.Tick(document);
  rest_and_tick();
  EXPECT_EQ(calls, (std::vector<std::string>{"write@1001", "write@1121", "write@1241"}));

  // A failed write is due again after an interval, a deferred one soon; a clean document waits for nothing.
  document = Unsaved(4);
  outcome = WriteOutcome::kFailed;
  now += 120 * kSecond;
  scheduler.Tick(document);
  EXPECT_EQ(scheduler.NanosecondsUntilDue(), 120 * kSecond);
  outcome = WriteOutcome::kDeferred;
  rest_and_tick();
  const std::optional<int64_t> retry = scheduler.NanosecondsUntilDue();
  ASSERT_TRUE(retry.has_value());
  EXPECT_GT(*retry, 0);
  EXPECT_LE(*retry, kSecond);
  scheduler.Tick({});
  EXPECT_EQ(scheduler.NanosecondsUntilDue(), std::nullopt);
}

TEST_F(WriteSchedulerTest, CleanDocumentsDiscardOnceAndBusyOnesAreLeftAlone) {
  WriteScheduler scheduler = Make(0);
  scheduler.Tick(Unsaved(1));
  scheduler.Tick({.busy = true});
  scheduler.Tick({.busy = true, .unsaved = false});
  EXPECT_EQ(calls, std::vector<std::string>{"write@1000"});
  scheduler.Tick({});
  scheduler.Tick({});
  EXPECT_EQ(calls, (std::vector<std::string>{"write@1000", "discard"}));
}

TEST_F(WriteSchedulerTest, ZeroIntervalWritesEveryNewRevisionEvenDuringInput) {
  WriteScheduler scheduler = Make(0);
  for (uint64_t position = 1; position <= 3; ++position) {
    scheduler.NoteInput();
    scheduler.Tick(Unsaved(position));
    scheduler.Tick(Unsaved(position));
  }
  EXPECT_EQ(calls.size(), 3u);
}

TEST_F(WriteSchedulerTest, OutcomesDecideTheNextAttempt) {
  WriteScheduler scheduler = Make(120);
  outcome = WriteOutcome::kDeferred;
  scheduler.Tick(Unsaved(1));
  scheduler.Tick(Unsaved(1));  // deferred: tried again on the next frame
  EXPECT_EQ(calls.size(), 2u);
  outcome = WriteOutcome::kFailed;
  scheduler.Tick(Unsaved(1));
  now += 119 * kSecond;
  scheduler.Tick(Unsaved(1));  // failed: not before a whole interval
  EXPECT_EQ(calls.size(), 3u);
  now += kSecond;
  scheduler.Tick(Unsaved(1));
  EXPECT_EQ(calls.size(), 4u);
}

TEST_F(WriteSchedulerTest, AFailedWriteIsRetriedAndReportedOnlyTheFirstTime) {
  WriteScheduler scheduler = Make(0);
  scheduler.Tick(Unsaved(1));
  EXPECT_TRUE(scheduler.NoteFailure());
  scheduler.Tick(Unsaved(1));  // the same revision again
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_FALSE(scheduler.NoteFailure());
  scheduler = Make(0);
  EXPECT_TRUE(scheduler.NoteFailure());
}

}  // namespace
