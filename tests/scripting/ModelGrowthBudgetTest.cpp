// The two memory budgets of a run: what natives add to the model counts against the model-growth budget, stopped
// with its own message, and never against the JavaScript memory limit.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "ScriptFixture.h"
#include "application/document/Document.h"
#include "model/Entities.h"
#include "model/Model.h"
#include "model/ModelMemory.h"

namespace scripting {
namespace {

using namespace std::chrono_literals;
using testing::ScriptFixture;

constexpr uint64_t kMebibyte = uint64_t{1} << 20;

std::string GrowthMessage(uint64_t limit) {
  return "Script stopped: it added too much to the model\nScripts may add up to " + std::to_string(limit / kMebibyte) +
         " MiB to the model";
}

// Adds `rows` rows (endless for a negative count) of `triangles` triangles, each row a mesh of one operation of its
// own, printing the row's number before it starts.
std::string MeshRows(int rows, int triangles) {
  return "const m = quarvel.activeModel;\n"
         "for (let row = 0; row !== " +
         std::to_string(rows) +
         "; ++row) {\n"
         "  console.log(row);\n"
         "  const mesh = new quarvel.MeshBuilder();\n"
         "  for (let i = 0; i < " +
         std::to_string(triangles) +
         "; ++i) mesh.addPolygon([[i, 2 * row, 0], [i + 1, 2 * row, 0], [i, 2 * row + 1, 0]]);\n"
         "  m.operation('Mesh', () => m.entities.addMesh(mesh));\n"
         "}";
}

class ModelGrowthBudgetTest : public ScriptFixture {
 protected:
  size_t Faces(const document::Document& document) const {
    return document.GetModel().GetRootEntities().GetFaces().size();
  }
  RunResult RunIn(document::Document& document, std::string_view text, RunOptions options) {
    return runtime_->RunFile(document, Write("main.js", text), std::move(options));
  }
};

TEST_F(ModelGrowthBudgetTest, TheModelsRegionsCountAgainstTheBudget) {
  // Larger meshes, whose records and indexes live mostly in the model's own regions, which the C library's
  // allocator never sees: the run still stops near its budget, and the operation in progress rolls back.
  constexpr uint64_t kBudget = 96 * kMebibyte;
  const uint64_t regions_before = model::RegionBytesInUse();
  const RunResult result = RunText(MeshRows(-1, 20000), RunOptions{.time_limit = 300s, .model_growth_limit = kBudget});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, ScriptError::kScriptFailed);
  EXPECT_EQ(result.error().message, GrowthMessage(kBudget));
  // What the undo history keeps is bounded by the history's own cap, not by the budget.
  const uint64_t regions_grown = model::RegionBytesInUse() - regions_before;
  EXPECT_LT(regions_grown, kBudget + document_.GetModel().GetUndoHistoryBytes())
      << "the regions alone outgrew the budget";
  EXPECT_EQ(Faces(document_) % 20000, 0u) << "only whole meshes stay: the one in progress rolled back";
  // The model goes on working, and a later run starts with a budget of its own: what earlier runs added to the model
  // is not counted again.
  EXPECT_TRUE(RunText(MeshRows(1, 20000), RunOptions{.model_growth_limit = kBudget}).has_value());
}

TEST_F(ModelGrowthBudgetTest, TheBudgetsEdgeAndJustBeyond) {
  constexpr uint64_t kBudget = 48 * kMebibyte;
  constexpr int kTriangles = 5000;
  const RunOptions options{.time_limit = 300s, .model_growth_limit = kBudget};
  // The rows that fit, found by the budget itself once what the process sets up on its first meshes is in place.
  // What a run counts varies by about a row from one run to the next, so the edge is a row wide on either side.
  ASSERT_FALSE(RunText(MeshRows(-1, kTriangles), options).has_value());
  document::Document calibration{model::Model(), {}};
  ASSERT_FALSE(RunIn(calibration, MeshRows(-1, kTriangles), options).has_value());
  const int fitting = static_cast<int>(Faces(calibration) / kTriangles);
  ASSERT_GE(fitting, 8) << "rows too large for the budget to tell apart";
  const struct {
    const char* name;
    int rows;
    bool finishes;
  } cases[] = {{"a row short of the edge", fitting - 1, true}, {"two rows past it", fitting + 2, false}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    document::Document document{model::Model(), {}};
    const RunResult result = RunIn(document, MeshRows(test.rows, kTriangles), options);
    if (test.finishes) {
      EXPECT_TRUE(result.has_value()) << result.error().message;
      EXPECT_EQ(Faces(document), size_t(test.rows) * kTriangles);
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().kind, ScriptError::kScriptFailed);
      EXPECT_EQ(result.error().message, GrowthMessage(kBudget));
      // Only whole rows stay, about as many as fit, and the console shows the stop after the rows begun, as for
      // the JavaScript limit.
      const int kept = static_cast<int>(Faces(document) / kTriangles);
      EXPECT_EQ(Faces(document) % kTriangles, 0u);
      EXPECT_GE(kept, fitting - 1);
      EXPECT_LE(kept, fitting + 1);
      EXPECT_TRUE(runtime_->Output().ends_with("\n" + GrowthMessage(kBudget))) << runtime_->Output();
    }
  }
}

TEST_F(ModelGrowthBudgetTest, WhatShowingTheModelCostsCountsBesideItsGrowth) {
  // With a share of 2 the model may grow by a third of the budget: the rows that fit are those that fit a third of
  // it counted alone, give or take the row by which a run's count varies.
  constexpr uint64_t kBudget = 96 * kMebibyte;
  constexpr int kTriangles = 5000;
  const auto fitting_rows = [&](RunOptions options) {
    document::Document document{model::Model(), {}};
    const uint64_t limit = options.model_growth_limit;
    const RunResult result = RunIn(document, MeshRows(-1, kTriangles), std::move(options));
    if (result) {
      ADD_FAILURE() << "the run was not stopped";
    } else {
      EXPECT_EQ(result.error().message, GrowthMessage(limit));
    }
    return static_cast<int>(Faces(document) / kTriangles);
  };
  // What the process sets up on its first meshes is in place before the rows are compared.
  ASSERT_FALSE(
      RunText(MeshRows(-1, kTriangles), RunOptions{.time_limit = 300s, .model_growth_limit = kBudget / 3}).has_value());
  const int alone = fitting_rows({.time_limit = 300s, .model_growth_limit = kBudget / 3});
  const int shared = fitting_rows({.time_limit = 300s, .model_growth_limit = kBudget, .presentation_share = 2.0});
  ASSERT_GE(alone, 8) << "rows too large for the budget to tell apart";
  EXPECT_GE(shared, alone - 1);
  EXPECT_LE(shared, alone + 1);
  // A negative share counts nothing beside the growth, rather than letting the run grow without end.
  EXPECT_GE(fitting_rows({.time_limit = 300s, .model_growth_limit = kBudget / 3, .presentation_share = -5.0}),
            alone - 1);
}

TEST_F(ModelGrowthBudgetTest, RecordsMadeAndDeletedInOneOperationCountWhatTheyHold) {
  // An id is never used again, so a deleted record keeps its slot and what is kept per id: a loop that makes rows
  // and deletes them inside one operation is stopped once what it holds passes the budget, however much it asks
  // for, and the operation rolls back.
  constexpr uint64_t kBudget = 48 * kMebibyte;
  constexpr int kTriangles = 5000;
  constexpr int kRows = 400;
  const RunOptions options{.time_limit = 300s, .model_growth_limit = kBudget};
  const std::string churn =
      "const m = quarvel.activeModel;\n"
      "m.operation('Churn', () => {\n"
      "  for (let row = 0; row < " +
      std::to_string(kRows) +
      "; ++row) {\n"
      "    const mesh = new quarvel.MeshBuilder();\n"
      "    for (let i = 0; i < " +
      std::to_string(kTriangles) +
      "; ++i) mesh.addPolygon([[i, 0, 0], [i + 1, 0, 0], [i, 1, 0]]);\n"
      "    m.entities.addMesh(mesh);\n"
      "    m.entities.eraseEdges(m.entities.ofType('Edge'));\n"
      "    console.log(row);\n"
      "  }\n"
      "});";
  const RunResult result = RunText(churn, options);
  ASSERT_FALSE(result.has_value()) << "a loop making rows of many times the budget finished";
  EXPECT_EQ(result.error().message, GrowthMessage(kBudget));
  EXPECT_TRUE(runtime_->Output().ends_with("\n" + GrowthMessage(kBudget))) << runtime_->Output();
  EXPECT_EQ(Faces(document_), 0u);
  EXPECT_EQ(document_.GetModel().GetUndoCount(), 0u) << "the stopped operation stayed in the history";
  // The model goes on working.
  EXPECT_TRUE(RunText(MeshRows(1, kTriangles), options).has_value());
  EXPECT_EQ(Faces(document_), size_t{kTriangles});
}

TEST_F(ModelGrowthBudgetTest, TheJavaScriptLimitLeavesTheModelOut) {
  // Far more model than JavaScript memory, and no model budget: the JavaScript limit does not stop it.
  constexpr uint64_t kJavaScriptLimit = 64 * kMebibyte;
  const uint64_t regions_before = model::RegionBytesInUse();
  const RunResult result =
      RunText(MeshRows(12, 20000), RunOptions{.time_limit = 300s, .memory_limit = kJavaScriptLimit});
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(Faces(document_), 12u * 20000);
  EXPECT_GT(model::RegionBytesInUse() - regions_before, kJavaScriptLimit) << "the model grew too little to tell";
}

TEST_F(ModelGrowthBudgetTest, WhatTheHistoryKeepsIsLeftOut) {
  // Each move keeps every vertex's earlier position in the undo history, whose own cap bounds it; the model itself
  // does not grow.
  ASSERT_TRUE(
      RunText("const m = quarvel.activeModel; const points = [];\n"
              "for (let k = 0; k <= 20000; ++k) points.push([k, k % 2, 0]);\n"
              "m.operation('Edges', () => m.entities.addEdges(points));"));
  constexpr uint64_t kBudget = 8 * kMebibyte;
  const uint64_t history_before = document_.GetModel().GetUndoHistoryBytes();
  const RunResult result = RunText(
      "const m = quarvel.activeModel; const all = [...m.entities];\n"
      "const up = quarvel.Transformation.translation([0, 0, 1]);\n"
      "for (let i = 0; i < 40; ++i) m.operation('Move', () => m.entities.transformEntities(up, all));",
      RunOptions{.time_limit = 300s, .model_growth_limit = kBudget});
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(document_.GetModel().GetUndoCount(), 41u);
  EXPECT_GT(document_.GetModel().GetUndoHistoryBytes() - history_before, 2 * kBudget)
      << "the history kept too little to tell";
}

}  // namespace
}  // namespace scripting
