// Tests of the stage sums: recorded only while on, a nested stage counted for itself alone.
#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <thread>

#include "core/detail/StageScope.h"

namespace model::detail {
namespace {

using namespace std::chrono_literals;

double Seconds(const StageSeconds& sums, EditStage stage) {
  return sums[static_cast<size_t>(stage)];
}

TEST(StageTimes, NestedStagesCountForThemselvesAndNothingWhenOff) {
  RecordStageTimes(true);
  const auto start = std::chrono::steady_clock::now();
  {
    const StageScope outer(EditStage::kIntersection);
    std::this_thread::sleep_for(10ms);
    {
      const StageScope inner(EditStage::kRebuild);
      std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(10ms);
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const StageSeconds sums = TakeStageTimes();
  EXPECT_GE(Seconds(sums, EditStage::kIntersection), 0.02);
  EXPECT_GE(Seconds(sums, EditStage::kRebuild), 0.02);
  // Counting the inner stage for the outer one too would make the sums exceed the wall time by 20 ms.
  EXPECT_LE(std::accumulate(sums.begin(), sums.end(), 0.0), wall);
  EXPECT_EQ(TakeStageTimes(), StageSeconds{});

  RecordStageTimes(false);
  {
    const StageScope off(EditStage::kCommit);
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(TakeStageTimes(), StageSeconds{});
}

}  // namespace
}  // namespace model::detail
