// The run's limits reach into long natives: the time limit and the stop poll end a run stuck in one native call with
// the run's own message, and the call's edit rolls back (the model-growth budget's stop: ModelGrowthBudgetTest).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>

#include "OverlappingSpheresScript.h"
#include "ScriptFixture.h"
#include "model/Edge.h"
#include "model/Entities.h"
#include "model/Model.h"

namespace scripting {
namespace {

using namespace std::chrono_literals;
using testing::ScriptFixture;

// A million points whose edges run back and forth over one segment: far more kernel work than any limit here
// allows. The line printed first shows that the native was reached before the limit.
constexpr const char* kStuckInAddEdges =
    "const m = quarvel.activeModel; const a = [0, 0, 0], b = [1, 0, 0];\n"
    "const points = new Array(1000000); for (let i = 0; i < points.length; ++i) points[i] = i % 2 ? b : a;\n"
    "console.log('adding');\n"
    "try { m.operation('Edges', () => m.entities.addEdges(points)); } catch (e) { console.log('caught ' + e); }\n"
    "console.log('went on');";

class NativeLimitsTest : public ScriptFixture {
 protected:
  void ExpectNothingAdded() {
    EXPECT_TRUE(document_.GetModel().GetRootEntities().GetEdges().empty());
    EXPECT_EQ(document_.GetModel().GetUndoCount(), 0u);
    // The line before the call, then the run's own message: the stop is no error the script could catch.
    const std::string& output = runtime_->Output();
    EXPECT_TRUE(output.starts_with("adding\n")) << output;
    EXPECT_EQ(output.find("caught"), std::string::npos) << output;
    EXPECT_EQ(output.find("went on"), std::string::npos) << output;
  }
};

TEST_F(NativeLimitsTest, TheTimeLimitEndsALongNative) {
  const auto started = std::chrono::steady_clock::now();
  const RunResult result = RunText(kStuckInAddEdges, RunOptions{.time_limit = 2s});
  const auto elapsed = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, ScriptError::kTimeLimit);
  EXPECT_EQ(result.error().message, "Script stopped: it ran longer than its 2 s time limit");
  // The slack covers the roll-back on a loaded machine; unstopped, the native would run for minutes.
  EXPECT_LT(elapsed, 10s);
  ExpectNothingAdded();
}

TEST_F(NativeLimitsTest, TheStopPollEndsALongNative) {
  const auto started = std::chrono::steady_clock::now();
  const auto stopped_at = started + 1s;
  const RunResult result = RunText(kStuckInAddEdges, RunOptions{.time_limit = 60s, .interrupt_poll = [&] {
                                                                  return std::chrono::steady_clock::now() > stopped_at;
                                                                }});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, ScriptError::kCanceled);
  EXPECT_LT(std::chrono::steady_clock::now() - stopped_at, 8s);
  ExpectNothingAdded();
}

// Unites the spheres, catching the stop to show the script cannot go on after it.
constexpr const char* kUniteSpheres =
    "const m = quarvel.activeModel;\n"
    "console.log('uniting');\n"
    "try { m.operation('Union', () => m.entities.union(m.entities.ofType('Group'))); } catch (e) { console.log('caught "
    "' "
    "+ e); }\n"
    "console.log('went on');";

// Sixteen spheres take about a second to unite even in an optimised build, several times the limits below, so it is
// the limit that stops the union in every build.
class LongUnionTest : public NativeLimitsTest {
 protected:
  static constexpr int kSpheres = 16;

  void SetUp() override {
    NativeLimitsTest::SetUp();
    ASSERT_TRUE(RunText(bench_fixtures::OverlappingSpheresScript(kSpheres)).has_value()) << runtime_->Output();
  }

  // The union's run, and how long it took.
  std::pair<RunResult, std::chrono::steady_clock::duration> Unite(RunOptions options) {
    const auto started = std::chrono::steady_clock::now();
    RunResult result = RunText(kUniteSpheres, std::move(options));
    return {std::move(result), std::chrono::steady_clock::now() - started};
  }

  void ExpectSpheresAsTheyWere() {
    const model::Model& model = document_.GetModel();
    EXPECT_EQ(model.GetRootEntities().GetGroups().size(), size_t{kSpheres});
    EXPECT_EQ(model.GetUndoCount(), 1u);
    const std::string& output = runtime_->Output();
    EXPECT_TRUE(output.starts_with("uniting\n")) << output;
    EXPECT_EQ(output.find("caught"), std::string::npos) << output;
    EXPECT_EQ(output.find("went on"), std::string::npos) << output;
  }
};

TEST_F(LongUnionTest, AShortTimeLimitEndsTheUnionSoonAfter) {
  const auto [result, elapsed] = Unite(RunOptions{.time_limit = 250ms});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, ScriptError::kTimeLimit);
  EXPECT_EQ(result.error().message, "Script stopped: it ran longer than its 0.25 s time limit");
  EXPECT_LT(elapsed, 2s);
  ExpectSpheresAsTheyWere();
}

TEST_F(LongUnionTest, TheStopPollEndsTheUnionSoonAfter) {
  const auto stop_at = std::chrono::steady_clock::now() + 250ms;
  const auto [result, elapsed] = Unite(
      RunOptions{.time_limit = 60s, .interrupt_poll = [&] { return std::chrono::steady_clock::now() > stop_at; }});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, ScriptError::kCanceled);
  EXPECT_LT(elapsed, 2s);
  ExpectSpheresAsTheyWere();
}

}  // namespace
}  // namespace scripting
