/*
 * Draws freehand strokes through pointer events and checks the curve each release commits: its
 * edge count, faces, plane and undo entry. A press starts a stroke, moves add samples and the
 * release commits them in one step. Afterwards Ctrl with plus or minus changes the number of
 * segments of that last curve within the same step, until the model is edited elsewhere.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "DrawingToolFixture.h"
#include "model/Edge.h"
#include "model/EdgeInsertionResult.h"
#include "model/EdgeUse.h"
#include "model/FaceFill.h"
#include "model/Loop.h"
#include "model/Vertex.h"
#include "tools/FreehandTool.h"

namespace tools::test {
namespace {

class FreehandToolTest : public DrawingToolFixture {
 protected:
  // Presses at the first point, moves through the others and releases at the last; the release's result.
  ToolResult Stroke(const std::vector<P3>& points) {
    // With a single point the loop below does not run, and the stroke is a plain click: press and
    // release at the same pixel.
    ToolContext context = Context();
    EXPECT_TRUE(tool.OnPointerMove(context, 0, Screen(points.front())).has_value());
    ExpectConsumed(tool.OnLeftButtonDown(context, 0, Screen(points.front())));
    EXPECT_TRUE(tool.WantsEveryPointerMove());
    for (size_t i = 1; i < points.size(); ++i) ExpectConsumed(tool.OnPointerMove(context, 0, Screen(points[i])));
    return Track(tool.OnLeftButtonUp(context, 0, Screen(points.back())));
  }

  // `segments` + 1 points on a half circle of radius 2 about (2, 2, 0).
  static std::vector<P3> Arc(int segments) {
    std::vector<P3> points;
    // Both ends are included, from 4, 2, 0 round to 0, 2, 0, so Arc(12) gives 13 points and a
    // curve of 12 edges.
    for (int i = 0; i <= segments; ++i) {
      const double angle = std::numbers::pi * i / segments;
      points.push_back({2 + 2 * std::cos(angle), 2 + 2 * std::sin(angle), 0});
    }
    return points;
  }

  ToolResult CtrlKey(Key key) {
    ToolContext context = Context();
    return Track(tool.OnKeyDown(context, key, false, kCtrl));
  }

  FreehandTool tool;
};

TEST_F(FreehandToolTest, AStrokeBecomesOneCurveInOneStep) {
  const ToolResult released = Stroke(Arc(12));
  ExpectConsumed(released);
  EXPECT_TRUE(released->changes.has_value());
  EXPECT_FALSE(tool.WantsEveryPointerMove());
  EXPECT_EQ(model->GetUndoName(), "Draw freehand");
  EXPECT_EQ(model->GetUndoCount(), 1u);
  const std::vector<model::Edge> edges = Edges();
  ASSERT_EQ(edges.size(), 12u);
  EXPECT_TRUE(edges[0].GetCurve().has_value());
  EXPECT_EQ(tool.MeasurementLabel(), "Segments");
  EXPECT_EQ(tool.MeasurementValue(), "12");
}

// What counts is whether the pointer moved at all: the same pixel adds nothing, and one pixel away
// is already a segment.
TEST_F(FreehandToolTest, AClickAddsNothingButAOnePixelReleaseAddsOneSegment) {
  ExpectConsumed(Stroke({P3{1, 1, 0}}));
  EXPECT_TRUE(Edges().empty());
  ToolContext context = Context();
  const cgmath::Point2<float> press = Screen({1, 1, 0});
  ExpectConsumed(tool.OnLeftButtonDown(context, 0, press));
  const ToolResult released = Track(tool.OnLeftButtonUp(context, 0, {press.x + 1, press.y}));
  ExpectConsumed(released);
  EXPECT_EQ(Edges().size(), 1u);
}

TEST_F(FreehandToolTest, ReturningToThePressClosesTheCurveIntoAFace) {
  std::vector<P3> loop;
  // The seventeenth point repeats the first one, a full turn later, so the closed curve has 16
  // edges.
  for (int i = 0; i <= 16; ++i) {
    const double angle = 2 * std::numbers::pi * i / 16;
    loop.push_back({2 + 1.5 * std::cos(angle), 2 + 1.5 * std::sin(angle), 0});
  }
  // The last sample lies close to, not on, the first: the stroke snaps shut.
  loop.back().y += 0.01;
  ExpectConsumed(Stroke(loop));
  EXPECT_EQ(Edges().size(), 16u);
  EXPECT_EQ(Faces().size(), 1u);
}

TEST_F(FreehandToolTest, CtrlMinusCoarsensTheLastCurveWithinItsStep) {
  ExpectConsumed(Stroke(Arc(40)));
  ASSERT_EQ(Edges().size(), 40u);
  const ToolResult finer = CtrlKey(Key::kPlus);
  ExpectConsumed(finer);
  // The curve already has all the samples of its stroke, so there is nothing finer to go to. The
  // key is consumed but the model is left alone.
  EXPECT_FALSE(finer->changes.has_value());

  // The counts fit a fifth less each time, rounded: 40 to 32, then 25.6 to 26, then 20.8 to 21.
  for (const size_t expected : {32u, 26u, 21u}) {
    const ToolResult coarser = CtrlKey(Key::kMinus);
    ExpectConsumed(coarser);
    EXPECT_TRUE(coarser->changes.has_value());
    EXPECT_EQ(Edges().size(), expected);
    EXPECT_EQ(tool.MeasurementValue(), std::to_string(expected));
  }
  EXPECT_EQ(model->GetUndoCount(), 1u);
  // Finer again takes back samples of the kept stroke.
  ExpectConsumed(CtrlKey(Key::kPlus));
  // Finer does not retrace the coarser steps: from 21 it goes to 25, not back to 26.
  EXPECT_EQ(Edges().size(), 25u);
  ASSERT_TRUE(model->Undo().has_value());
  EXPECT_TRUE(Edges().empty());
}

TEST_F(FreehandToolTest, WithoutCtrlOrAfterAnEditElsewhereTheKeysLeaveTheCurve) {
  ExpectConsumed(Stroke(Arc(10)));
  ToolContext context = Context();
  EXPECT_FALSE(tool.OnKeyDown(context, Key::kMinus, false, 0)->consumed);

  // Any other commit makes the stroke's step no longer the last one, so it can't be amended. The
  // curve keeps its 10 edges, and the new edge makes 11.
  auto operation = model->BeginOperation("Elsewhere");
  ASSERT_TRUE(operation.has_value());
  ASSERT_TRUE(
      root->GetEntities().AddEdge(*operation, {5, 5, 0}, {6, 5, 0}, std::nullopt, model::FaceFill{}).has_value());
  ASSERT_TRUE(operation->Commit().has_value());
  ASSERT_TRUE(view.RebuildQueries(*model).has_value());
  EXPECT_FALSE(CtrlKey(Key::kMinus)->consumed);
  EXPECT_EQ(Edges().size(), 11u);
}

TEST_F(FreehandToolTest, TheRightArrowLocksThePlaneAcrossRed) {
  ExpectConsumed(Press(tool, Key::kRight));
  EXPECT_EQ(view.GetTooltip(), "Drawing plane locked");
  // The points drift from x = 1 to 2.5, yet the curve must stay at x = 1: the locked plane passes
  // through the press point, and the later pixels are read on that plane.
  ExpectConsumed(Stroke({P3{1, 1, 0}, P3{1.5, 2, 0.5}, P3{2, 3, 1}, P3{2.5, 3, 2}}));
  ASSERT_FALSE(Edges().empty());
  for (const model::Edge& edge : Edges()) {
    EXPECT_NEAR(edge.GetStart().GetPosition().x, 1, 1e-6);
    EXPECT_NEAR(edge.GetEnd().GetPosition().x, 1, 1e-6);
  }
  // A committed curve clears the lock; the arrow toggles it, and down always clears it.
  EXPECT_NE(view.GetTooltip(), "Drawing plane locked");
  ExpectConsumed(Press(tool, Key::kRight));
  ExpectConsumed(Press(tool, Key::kRight));
  EXPECT_NE(view.GetTooltip(), "Drawing plane locked");
  ExpectConsumed(Press(tool, Key::kUp));
  ExpectConsumed(Press(tool, Key::kDown));
  EXPECT_NE(view.GetTooltip(), "Drawing plane locked");
}

TEST_F(FreehandToolTest, CrossingTheEdgeBetweenTwoFacesPinsASampleOnItThatCoarseningKeeps) {
  BuildModel([](model::ModelBuilder& builder) {
    const model::Entities root = builder.RootEntities();
    std::vector<model::Vertex> v;
    for (const P3& p : {P3{0, 0, 0}, P3{2, 0, 0}, P3{2, 2, 0}, P3{0, 2, 0}, P3{4, 0, 0}, P3{4, 2, 0}}) {
      v.push_back(builder.AddVertex(root, p));
    }
    const auto edge = [&](size_t a, size_t b) {
      return builder.AddEdge(root, v[a], v[b], std::nullopt, false, false, false);
    };
    // Made once and used by both faces. The second face runs round through vertices 1, 4, 5 and 2,
    // so it passes this edge from 2 back to 1 and its use is reversed.
    const model::Edge shared = edge(1, 2);
    const auto face = [&](std::vector<model::EdgeUse> uses) {
      const model::Loop loop = builder.AddLoop(root, uses);
      builder.AddFace(root, std::span(&loop, 1), std::nullopt, false, std::nullopt);
    };
    face({builder.AddEdgeUse(root, edge(0, 1), false), builder.AddEdgeUse(root, shared, false),
          builder.AddEdgeUse(root, edge(2, 3), false), builder.AddEdgeUse(root, edge(3, 0), false)});
    face({builder.AddEdgeUse(root, edge(1, 4), false), builder.AddEdgeUse(root, edge(4, 5), false),
          builder.AddEdgeUse(root, edge(5, 2), false), builder.AddEdgeUse(root, shared, true)});
  });
  ExpectConsumed(
      Stroke({P3{1, 1, 0}, P3{1.4, 1.05, 0}, P3{1.8, 1.1, 0}, P3{2.3, 1.15, 0}, P3{2.7, 1.2, 0}, P3{3.1, 1.25, 0}}));
  // Six points would give five segments. The sixth comes from the sample added where the stroke
  // crosses x = 2 between its third and fourth points, at about y = 1.12.
  EXPECT_EQ(tool.MeasurementValue(), "6");
  // More presses than needed: the count can't fall below 2, since both ends and the pinned sample
  // are kept.
  for (int i = 0; i < 6; ++i) ExpectConsumed(CtrlKey(Key::kMinus));
  EXPECT_EQ(tool.MeasurementValue(), "2");
  // The two curve edges meet on the shared edge, which they split there: four edges at the pinned sample.
  size_t edges_at_pin = 0;
  for (const model::Edge& e : Edges()) {
    for (const P3& end : {e.GetStart().GetPosition(), e.GetEnd().GetPosition()}) {
      // The range of y leaves out the shared edge's own ends at 0 and 2, so only edges that meet
      // at the pinned sample are counted.
      edges_at_pin += end.x == 2 && end.y > 1 && end.y < 1.2 ? 1 : 0;
    }
  }
  EXPECT_EQ(edges_at_pin, 4u);
}

TEST_F(FreehandToolTest, EscapeWhileDraggingDropsTheStroke) {
  ToolContext context = Context();
  ExpectConsumed(tool.OnLeftButtonDown(context, 0, Screen({1, 1, 0})));
  ExpectConsumed(tool.OnPointerMove(context, 0, Screen({2, 1, 0})));
  tool.Cancel(context, CancelReason::kEscape);
  // The button is still down when Escape arrives, so its release comes later and must not commit
  // what was dropped.
  EXPECT_FALSE(tool.OnLeftButtonUp(context, 0, Screen({3, 1, 0}))->consumed);
  EXPECT_TRUE(Edges().empty());
  EXPECT_TRUE(tool.MeasurementValue().empty());
}

}  // namespace
}  // namespace tools::test
