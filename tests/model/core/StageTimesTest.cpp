// Tests of the stage times: recorded only while on, a nested edit stage counted for itself alone, marked stages
// following one another on their thread from the start of recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <string_view>
#include <thread>
#include <vector>

#include "core/detail/StageScope.h"

namespace model::detail {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The seconds of the stage `name`, or -1 when it is not listed.
double Seconds(const std::vector<StageTime>& stages, std::string_view name) {
  const auto found = std::ranges::find(stages, name, &StageTime::name);
  return found == stages.end() ? -1 : found->seconds;
}

double Sum(const std::vector<StageTime>& stages) {
  return std::accumulate(stages.begin(), stages.end(), 0.0,
                         [](double sum, const StageTime& stage) { return sum + stage.seconds; });
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(StageTimes, NestedStagesCountForThemselvesAndNothingWhenOff) {
  RecordStageTimes(true);
  const auto start = Clock::now();
  {
    const StageScope outer(EditStage::kIntersection);
    std::this_thread::sleep_for(10ms);
    {
      const StageScope inner(EditStage::kRebuild);
      std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(10ms);
  }
  const double wall = SecondsSince(start);
  const StageTimes times = TakeStageTimes();
  EXPECT_TRUE(times.marked.empty());
  ASSERT_EQ(times.edits.size(), static_cast<size_t>(EditStage::kCount)) << "every edit stage once one ran";
  for (size_t i = 0; i < times.edits.size(); ++i) {
    EXPECT_EQ(times.edits[i].name, EditStageName(static_cast<EditStage>(i)));
  }
  EXPECT_GE(Seconds(times.edits, "intersection"), 0.02);
  EXPECT_GE(Seconds(times.edits, "rebuild"), 0.02);
  EXPECT_EQ(Seconds(times.edits, "commit"), 0);
  // Counting the inner stage for the outer one too would make the sums exceed the wall time by 20 ms.
  EXPECT_LE(Sum(times.edits), wall);
  EXPECT_EQ(TakeStageTimes(), StageTimes{});

  RecordStageTimes(false);
  {
    const StageScope off(EditStage::kCommit);
    std::this_thread::sleep_for(1ms);
  }
  MarkStage("off");
  EXPECT_EQ(TakeStageTimes(), StageTimes{});
}

// A mark ends the stage since its thread's previous mark, or since recording began or the last take: marked stages
// cover the time between them once, whatever edit stages ran inside them.
TEST(StageTimes, MarkedStagesFollowOneAnotherOnTheirThread) {
  RecordStageTimes(true);
  const auto start = Clock::now();
  std::this_thread::sleep_for(10ms);
  MarkStage("read");
  {
    const StageScope commit(EditStage::kCommit);
    std::this_thread::sleep_for(10ms);
  }
  MarkStage("build");
  std::this_thread::sleep_for(5ms);
  MarkStage("read");
  std::thread([] { MarkStage("elsewhere"); }).join();
  const double wall = SecondsSince(start);
  const StageTimes times = TakeStageTimes();

  ASSERT_EQ(times.marked.size(), 3u);
  EXPECT_EQ(times.marked[0].name, "read") << "a stage marked again adds to its first place";
  EXPECT_EQ(times.marked[1].name, "build");
  EXPECT_EQ(times.marked[2].name, "elsewhere");
  EXPECT_GE(Seconds(times.marked, "read"), 0.015);
  EXPECT_GE(Seconds(times.marked, "build"), 0.01) << "an edit stage inside a marked one counts for both";
  EXPECT_GE(Seconds(times.edits, "commit"), 0.01);
  // Another thread's first mark measures from the start of recording, not from this thread's marks.
  EXPECT_GE(Seconds(times.marked, "elsewhere"), 0.025);
  EXPECT_LE(Seconds(times.marked, "read") + Seconds(times.marked, "build"), wall);

  // After a take, the next mark measures from the take, not from the last mark before it.
  std::this_thread::sleep_for(60ms);
  const auto before_take = Clock::now();
  static_cast<void>(TakeStageTimes());
  MarkStage("after");
  const double since_take = SecondsSince(before_take);
  const StageTimes after = TakeStageTimes();
  ASSERT_EQ(after.marked.size(), 1u);
  EXPECT_LE(after.marked[0].seconds, since_take) << "measured from before the 60 ms sleep";
  EXPECT_TRUE(after.edits.empty());
  RecordStageTimes(false);
}

}  // namespace
}  // namespace model::detail
