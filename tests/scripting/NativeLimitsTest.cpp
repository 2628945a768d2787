// The run's limits reach into long natives: the time limit, the stop poll and the memory budget end a run stuck in
// one native call with the run's own message, and the call's edit rolls back.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>

#include "OverlappingSpheresScript.h"
#include "ScriptFixture.h"
#include "model/Edge.h"
#include "model/Entities.h"
#include "model/Model.h"
#include "model/ModelMemory.h"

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

class LongUnionTest : public NativeLimitsTest {
 protected:
  void SetUp() override {
    NativeLimitsTest::SetUp();
    // Spheres fine enough that their union runs well past the limits below even in an optimised build.
    ASSERT_TRUE(RunText(bench_fixtures::OverlappingSpheresScript(8, 64, 128)).has_value()) << runtime_->Output();
  }

  // The union's run, and how long it took.
  std::pair<RunResult, std::chrono::steady_clock::duration> Unite(RunOptions options) {
    const auto started = std::chrono::steady_clock::now();
    RunResult result = RunText(kUniteSpheres, std::move(options));
    return {std::move(result), std::chrono::steady_clock::now() - started};
  }

  void ExpectSpheresAsTheyWere() {
    const model::Model& model = document_.GetModel();
    EXPECT_EQ(model.GetRootEntities().GetGroups().size(), 8u);
    EXPECT_EQ(model.GetUndoCount(), 1u);
    const std::string& output = runtime_->Output();
    EXPECT_TRUE(output.starts_with("uniting\n")) << output;
    EXPECT_EQ(output.find("caught"), std::string::npos) << output;
    EXPECT_EQ(output.find("went on"), std::string::npos) << output;
  }
};

TEST_F(LongUnionTest, AShortTimeLimitEndsTheUnionSoonAfter) {
  const auto [result, elapsed] = Unite(RunOptions{.time_limit = 1s});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, ScriptError::kTimeLimit);
  EXPECT_EQ(result.error().message, "Script stopped: it ran longer than its 1 s time limit");
  EXPECT_LT(elapsed, 2s);
  ExpectSpheresAsTheyWere();
}

TEST_F(LongUnionTest, TheStopPollEndsTheUnionSoonAfter) {
  const auto stop_at = std::chrono::steady_clock::now() + 1s;
  const auto [result, elapsed] = Unite(
      RunOptions{.time_limit = 60s, .interrupt_poll = [&] { return std::chrono::steady_clock::now() > stop_at; }});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, ScriptError::kCanceled);
  EXPECT_LT(elapsed, 2s);
  ExpectSpheresAsTheyWere();
}

TEST_F(NativeLimitsTest, TheModelsRegionsCountAgainstTheBudget) {
  // Larger meshes, whose records and indexes live mostly in the model's own regions, which the C library's
  // allocator never sees: the run still stops near its budget, and the operation in progress rolls back.
  constexpr uint64_t kBudget = 96ull << 20;
  const uint64_t regions_before = model::RegionBytesInUse();
  const RunResult result = RunText(
      "const m = quarvel.activeModel;\n"
      "for (let row = 0;; ++row) {\n"
      "  const mesh = new quarvel.MeshBuilder();\n"
      "  for (let i = 0; i < 20000; ++i) mesh.addPolygon([[i, 2 * row, 0], [i + 1, 2 * row, 0], [i, 2 * row + 1, "
      "0]]);\n"
      "  m.operation('Mesh', () => m.entities.addMesh(mesh));\n"
      "}",
      RunOptions{.time_limit = 300s, .memory_limit = kBudget});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, "InternalError: out of memory\nScripts may use up to 96 MiB of JavaScript memory");
  const uint64_t regions_grown = model::RegionBytesInUse() - regions_before;
  EXPECT_LT(regions_grown, kBudget) << "the regions alone outgrew the budget";
  const size_t faces = document_.GetModel().GetRootEntities().GetFaces().size();
  EXPECT_EQ(faces % 20000, 0u) << "only whole meshes stay: the one in progress rolled back";
  // The model goes on working.
  EXPECT_TRUE(RunText("quarvel.activeModel.operation('Edge', () => quarvel.activeModel.entities.addEdges([[0, -1, 0], "
                      "[1, -1, 0]]));")
                  .has_value());
}

TEST_F(NativeLimitsTest, WhatNativesAddToTheModelCountsAgainstTheBudget) {
  // Each operation keeps its mesh; the script's own objects stay small.
  const RunResult result = RunText(
      "const m = quarvel.activeModel;\n"
      "for (let row = 0;; ++row) {\n"
      "  const mesh = new quarvel.MeshBuilder();\n"
      "  for (let i = 0; i < 5000; ++i) mesh.addPolygon([[i, row, 0], [i + 1, row, 0], [i, row + 1, 0]]);\n"
      "  m.operation('Mesh', () => m.entities.addMesh(mesh));\n"
      "}",
      RunOptions{.time_limit = 120s, .memory_limit = 64ull << 20});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, ScriptError::kScriptFailed);
  EXPECT_EQ(result.error().message, "InternalError: out of memory\nScripts may use up to 64 MiB of JavaScript memory");
  // A later run starts with a budget of its own: what earlier runs added to the model is not counted again.
  EXPECT_TRUE(RunText("const group = quarvel.activeModel.operation('Group', () => {\n"
                      "  const g = quarvel.activeModel.entities.addGroup();\n"
                      "  g.entities.addEdges([[0, -1, 0], [1, -1, 0]]);\n"
                      "  return g;\n"
                      "});\n"
                      "new Array(1000000).fill(group).length",
                      RunOptions{.memory_limit = 64ull << 20})
                  .has_value());
}

}  // namespace
}  // namespace scripting
