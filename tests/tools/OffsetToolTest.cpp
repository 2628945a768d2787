/*
 * Plays pointer moves, clicks, drags and typed distances against the offset tool over small models
 * and checks the edges, curves, undo entries and status texts that result. The source is a face
 * under the pointer or a chain of selected edges. A press on it leads from kFace to kDistance; a
 * second click, the release of a drag, or Enter after a typed distance then commits the offset and
 * leads to kAdjust. There a new typed distance replaces the offset, and a double-click on another
 * face repeats it. OffsetByPointer() and OffsetByTyping() walk this path and need a source under
 * their first point.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <string_view>
#include <vector>

#include "DrawingToolFixture.h"
#include "detail/ElementHandles.h"
#include "drawing/OverlayCommand.h"
#include "model/Curve.h"
#include "model/Edge.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/Face.h"
#include "model/FaceFill.h"
#include "model/Vertex.h"
#include "tools/OffsetTool.h"
#include "tools/Selection.h"

namespace tools::test {
namespace {

// Used both to build the circle and to check that its offset keeps the same number of edges.
constexpr int kCircleSegments = 24;

// Closed, the first point repeated at the end.
std::vector<P3> CirclePoints(const P3& centre, double radius) {
  std::vector<P3> points;
  for (int i = 0; i <= kCircleSegments; ++i) {
    // The modulo takes the last index back to angle 0, so the closing point equals the first one
    // exactly; the sine of a full turn would leave a small rounding difference.
    const double angle = 2 * std::numbers::pi * (i % kCircleSegments) / kCircleSegments;
    points.push_back(centre + V3{radius * std::cos(angle), radius * std::sin(angle), 0});
  }
  return points;
}

class OffsetToolTest : public DrawingToolFixture {
 protected:
  // A 4 m square on the ground from the origin.
  static void BigSquare(model::ModelBuilder& builder) {
    model::test::AddPolygonFace(builder, builder.RootEntities(), {model::test::Square(0, 0, 4)});
  }
  // Two 1 m squares on the ground, at the origin and 3 m along red.
  static void TwoSquares(model::ModelBuilder& builder) {
    model::test::AddPolygonFace(builder, builder.RootEntities(), {model::test::Square(0, 0, 1)});
    model::test::AddPolygonFace(builder, builder.RootEntities(), {model::test::Square(3, 0, 1)});
  }

  // The distinct curves of the root's edges.
  std::vector<model::Curve> Curves() const {
    std::vector<model::Curve> curves;
    for (const model::Edge& edge : Edges()) {
      // Edges without a curve are passed over, and a curve already met through another of its
      // edges is not added again.
      if (const auto curve = edge.GetCurve(); curve && std::ranges::find(curves, *curve) == curves.end()) {
        curves.push_back(*curve);
      }
    }
    return curves;
  }
  size_t PlainEdgeCount() const {
    return std::ranges::count_if(Edges(), [](const model::Edge& edge) { return !edge.GetCurve(); });
  }
  bool HasVertexAt(const P3& point) const {
    // Looks at the end points of edges, with a tolerance of 1e-6 for rounding in the offset's
    // arithmetic.
    return std::ranges::any_of(Edges(), [&](const model::Edge& edge) {
      return cgmath::Distance(edge.GetStart().GetPosition(), point) < 1e-6 ||
             cgmath::Distance(edge.GetEnd().GetPosition(), point) < 1e-6;
    });
  }
  // Presses and releases on `from`, moves to `to` and clicks there.
  void OffsetByPointer(const P3& from, const P3& to) {
    ExpectConsumed(Move(tool, from));
    ExpectConsumed(ButtonDown(tool, Screen(from)));
    ExpectConsumed(ButtonUp(tool, Screen(from)));
    // A press and release in one place leave the distance open, and the second click sets it. Had
    // the pointer moved in between, the release would have committed already.
    ASSERT_EQ(tool.GetState(), OffsetTool::State::kDistance);
    ExpectConsumed(Move(tool, to));
    ExpectConsumed(ButtonDown(tool, Screen(to)));
    ExpectConsumed(ButtonUp(tool, Screen(to)));
  }
  // The pointer does not move after the click, so the sign of the text alone picks the side: on a
  // face, positive goes outward and negative inward.
  void OffsetByTyping(const P3& on, std::string_view distance) {
    ExpectConsumed(Move(tool, on));
    ExpectConsumed(ButtonDown(tool, Screen(on)));
    ExpectConsumed(ButtonUp(tool, Screen(on)));
    ExpectConsumed(Type(tool, distance));
    ExpectConsumed(Press(tool, Key::kEnter));
  }
  void Select(std::span<const model::Edge> edges) {
    // The tool takes its source edges from this selection, so the tests fill it before the move
    // that looks for a candidate.
    for (const model::Edge& edge : edges) ASSERT_TRUE(edit_context->selection.Add(edge).has_value());
  }

  // Keeps its state across the helper calls of a test: after a first offset it is in kAdjust, and
  // the next events go on from there.
  OffsetTool tool;
};

TEST_F(OffsetToolTest, AFaceWithACircularHoleKeepsTheHolesOffsetACircle) {
  BuildModel(BigSquare);
  // The circle lies inside the square, so the face around it becomes a ring with a circular hole,
  // which is the face the test offsets.
  EditWithKernel([](const model::Entities& root, const model::ModelOperation& operation) {
    ASSERT_TRUE(root.AddCurve(operation, CirclePoints({2, 2, 0}, 1), true, {.fill = true}).has_value());
  });
  // The edit above adds an undo entry of its own, so the offset's entry is counted from here.
  const uint64_t undo_before = model->GetUndoCount();

  // Pressed near the outer edge on the left, the pointer moves inward: the ring narrows on both sides.
  OffsetByPointer({0.3, 2, 0}, {0.4, 2, 0});

  EXPECT_EQ(model->GetUndoName(), "Offset");
  EXPECT_EQ(model->GetUndoCount(), undo_before + 1);
  EXPECT_EQ(tool.GetState(), OffsetTool::State::kAdjust);
  EXPECT_EQ(tool.Status().message, "Type a distance, or double-click another face to repeat.");
  const std::vector<model::Curve> curves = Curves();
  ASSERT_EQ(curves.size(), 2u) << "the hole and its offset";
  for (const model::Curve& curve : curves) {
    // Has to hold before the curve is cast to an arc on the next line.
    ASSERT_EQ(curve.GetType(), model::EntityType::kArcCurve);
    const model::ArcCurve arc = detail::As<model::ArcCurve>(curve);
    EXPECT_TRUE(arc.IsCircle());
    EXPECT_EQ(curve.GetEdges().size(), size_t{kCircleSegments});
  }
  std::vector<double> radii;
  for (const model::Curve& curve : curves) radii.push_back(detail::As<model::ArcCurve>(curve).GetRadius());
  // Once sorted, the first radius is the original hole and the second its offset, whatever order
  // the edges came in.
  std::ranges::sort(radii);
  EXPECT_NEAR(radii[0], 1.0, 1e-6);
  // The distance runs from the point pressed, not from the side of the square: 0.4 - 0.3 = 0.1 m.
  // The ring narrows by that much on both boundaries, so the hole's radius goes from 1 to 1.1 and
  // the outer corner from (0, 0) to (0.1, 0.1).
  EXPECT_NEAR(radii[1], 1.1, 1e-3) << "the hole grows by the offset";
  EXPECT_EQ(PlainEdgeCount(), 8u) << "the square and its four offset sides";
  EXPECT_TRUE(HasVertexAt({0.1, 0.1, 0}));
}

TEST_F(OffsetToolTest, ARectangleGivesFourPlainEdgesInOneStep) {
  BuildModel(BigSquare);
  // A drag across the left side, outward.
  ExpectConsumed(Move(tool, P3{0.3, 2, 0}));
  ExpectConsumed(ButtonDown(tool, Screen({0.3, 2, 0})));
  ExpectConsumed(Move(tool, P3{-0.7, 2, 0}));
  EXPECT_EQ(tool.Preview().size(), 1u);
  // Measured from the press at x = 0.3 to the pointer at -0.7, which is 1 m, although the pointer
  // is just 0.7 m beyond the side.
  EXPECT_EQ(tool.MeasurementValue(), "1.000 m");
  EXPECT_EQ(Edges().size(), 4u) << "only the preview follows the pointer";
  // The pointer has moved since the press, so this release commits without a second click.
  ExpectConsumed(ButtonUp(tool, Screen({-0.7, 2, 0})));

  EXPECT_EQ(model->GetUndoName(), "Offset");
  // Building the model leaves no undo entry, so the offset's is the first.
  EXPECT_EQ(model->GetUndoCount(), 1u);
  EXPECT_EQ(Edges().size(), 8u);
  EXPECT_EQ(PlainEdgeCount(), 8u);
  // Each corner moves 1 m outward along both axes: (0, 0) goes to (-1, -1) and (4, 4) to (5, 5).
  EXPECT_TRUE(HasVertexAt({-1, -1, 0}));
  EXPECT_TRUE(HasVertexAt({5, 5, 0}));
}

TEST_F(OffsetToolTest, AChainOfSelectedEdgesOffsetsAsOneOpenContour) {
  std::vector<model::Edge> chain;
  EditWithKernel([&](const model::Entities& root, const model::ModelOperation& operation) {
    // The chain turns left at (2, 0) and right at (2, 2), so its offset has to handle bends in
    // both directions.
    const std::vector<P3> points{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {4, 2, 0}};
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      chain.push_back(root.AddEdge(operation, points[i], points[i + 1], std::nullopt, {}).value().edges.front());
    }
  });
  // Selected out of walk order.
  Select(std::vector{chain[2], chain[0], chain[1]});

  ExpectConsumed(Move(tool, P3{1, 0, 0}));
  ASSERT_TRUE(tool.Candidate().has_value());
  ASSERT_EQ(tool.Candidate()->contours.size(), 1u);
  EXPECT_FALSE(tool.Candidate()->contours.front().closed);
  EXPECT_FALSE(tool.Candidate()->from_face);
  // Three edges that share two inner points give four points.
  EXPECT_EQ(tool.Candidate()->contours.front().points.size(), 4u);

  OffsetByTyping({1, 0, 0}, "0.5m");
  EXPECT_EQ(model->GetUndoName(), "Offset");
  EXPECT_EQ(Edges().size(), 6u) << "one new edge per chain edge";
  EXPECT_TRUE(Faces().empty()) << "an open chain closes nothing";
  // The new chain runs from one end of its offset to the other.
  std::set<std::pair<double, double>> ends;
  for (const model::Edge& edge : Edges()) {
    // Leaves out the source edges, so that just the offset's end points are collected.
    if (std::ranges::find(chain, edge) != chain.end()) continue;
    for (const P3& p : {edge.GetStart().GetPosition(), edge.GetEnd().GetPosition()}) {
      // Rounding to 1e-6 lets end points that differ in their last bits fall together in the set.
      // Three edges have six ends; if they join into one chain, the two inner points coincide in
      // pairs and four remain.
      ends.insert({std::round(p.x * 1e6) / 1e6, std::round(p.y * 1e6) / 1e6});
    }
  }
  EXPECT_EQ(ends.size(), 4u) << "four points make one open chain of three edges";
}

TEST_F(OffsetToolTest, SelectedEdgesAroundALoopOffsetAsOneClosedContour) {
  std::vector<model::Edge> loop;
  EditWithKernel([&](const model::Entities& root, const model::ModelOperation& operation) {
    const std::vector<P3> corners = model::test::Square(0, 0, 2);
    // The modulo joins the last corner back to the first, which closes the loop.
    for (size_t i = 0; i < corners.size(); ++i) {
      loop.push_back(root.AddEdge(operation, corners[i], corners[(i + 1) % corners.size()], std::nullopt, {})
                         .value()
                         .edges.front());
    }
  });
  Select(loop);
  ExpectConsumed(Move(tool, P3{1, 0, 0}));
  ASSERT_TRUE(tool.Candidate().has_value());
  EXPECT_TRUE(tool.Candidate()->contours.front().closed);
  // A closed contour does not repeat its first point, so four edges give four points; the flag,
  // not the point list, tells it from an open chain.
  EXPECT_EQ(tool.Candidate()->contours.front().points.size(), 4u);
  // The centre of the square is 1 m from each of its sides, too far to pick one of the selected
  // edges.
  ExpectConsumed(Move(tool, P3{1, 1, 0}));
  EXPECT_FALSE(tool.Candidate().has_value()) << "away from the selected edges there is nothing to offset";
}

TEST_F(OffsetToolTest, AModelThatRefusesTheEditLeavesTheOffsetRunning) {
  BuildModel(BigSquare);
  ExpectConsumed(Move(tool, P3{0.3, 2, 0}));
  ExpectConsumed(ButtonDown(tool, Screen({0.3, 2, 0})));
  ExpectConsumed(ButtonUp(tool, Screen({0.3, 2, 0})));
  ExpectConsumed(Type(tool, "0.5m"));
  // While this operation is open the model accepts no other, so the Enter below fails with a model
  // error instead of committing.
  auto other = model->BeginOperation("Other");
  ASSERT_TRUE(other.has_value());
  const ToolResult enter = Press(tool, Key::kEnter);
  ASSERT_FALSE(enter.has_value());
  EXPECT_EQ(enter.error().code, ToolError::kModel);
  // Releases the model unchanged. The tool has kept its state and the typed 0.5 m, so pressing
  // Enter again is enough to commit.
  other->Abort();
  EXPECT_EQ(Edges().size(), 4u);
  EXPECT_EQ(tool.GetState(), OffsetTool::State::kDistance);
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_EQ(Edges().size(), 8u) << "the same offset applies once the model is free";
}

TEST_F(OffsetToolTest, SelectedEdgesThatFormNoSingleChainAreRefused) {
  struct Case {
    std::string_view name;
    std::vector<std::pair<P3, P3>> edges;
  };
  // Each case breaks one condition. A single edge is too few; in the branch three edges meet at
  // (2, 0, 0); the gap lies between x = 2 and x = 3; and the last case fixes the ground plane with
  // two edges, then rises to z = 2 with the third.
  const Case cases[] = {
      {"one edge", {{{0, 0, 0}, {2, 0, 0}}}},
      {"a branch", {{{0, 0, 0}, {2, 0, 0}}, {{2, 0, 0}, {4, 0, 0}}, {{2, 0, 0}, {2, 2, 0}}}},
      {"a gap", {{{0, 0, 0}, {2, 0, 0}}, {{3, 0, 0}, {4, 0, 0}}}},
      {"off the plane", {{{0, 0, 0}, {2, 0, 0}}, {{2, 0, 0}, {2, 2, 0}}, {{2, 2, 0}, {2, 2, 2}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildModel([](model::ModelBuilder&) {});
    std::vector<model::Edge> edges;
    EditWithKernel([&](const model::Entities& root, const model::ModelOperation& operation) {
      for (const auto& [from, to] : c.edges) {
        edges.push_back(root.AddEdge(operation, from, to, std::nullopt, {}).value().edges.front());
      }
    });
    Select(edges);
    const uint64_t undo_before = model->GetUndoCount();
    // This point lies on the first edge of every case, so the refusal is due to the shape of the
    // selection and not to a miss.
    ExpectConsumed(Move(tool, P3{1, 0, 0}));
    EXPECT_FALSE(tool.Candidate().has_value());
    EXPECT_EQ(tool.Status().message, "Select two or more connected coplanar edges without branches.");
    EXPECT_TRUE(tool.Status().error);
    const ToolResult press = ButtonDown(tool, Screen({1, 0, 0}));
    ASSERT_TRUE(press.has_value());
    // The refusal is no error result: the press returns a value that says it was not used, and the
    // reason is shown in the status.
    EXPECT_FALSE(press->consumed);
    EXPECT_EQ(model->GetUndoCount(), undo_before);
  }
}

TEST_F(OffsetToolTest, TheSourceThenItsOffsetAndTheDistanceLineAreDrawn) {
  BuildModel(BigSquare);
  ExpectConsumed(Move(tool, P3{0.3, 2, 0}));
  std::vector<drawing::OverlayWorldPath> paths = DrawnPaths(tool);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0].kind, drawing::kPathStrip);
  EXPECT_EQ(paths[0].points.size(), 5u) << "closed back to its first point";

  ExpectConsumed(ButtonDown(tool, Screen({0.3, 2, 0})));
  ExpectConsumed(Move(tool, P3{-0.7, 2, 0}));
  paths = DrawnPaths(tool);
  // In drawing order: the source outline, the offset outline and the line that shows the distance.
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(paths[1].style.color, (drawing::OverlayColor{0.2f, 0.7f, 0.3f, 1}));
  EXPECT_EQ(paths[1].points.size(), 5u);
  EXPECT_EQ(paths[2].style.line_style, 1);
  ASSERT_EQ(paths[2].points.size(), 2u);
  // The line is as long as the offset distance, from x = 0.3 to -0.7.
  EXPECT_NEAR(cgmath::Distance(paths[2].points[0], paths[2].points[1]), 1, 1e-6);
}

TEST_F(OffsetToolTest, ADistanceThatCollapsesTheBoundaryCommitsNothing) {
  BuildModel(BigSquare);
  ExpectConsumed(Move(tool, P3{0.3, 2, 0}));
  ExpectConsumed(ButtonDown(tool, Screen({0.3, 2, 0})));
  ExpectConsumed(ButtonUp(tool, Screen({0.3, 2, 0})));
  // The pointer moves 2.5 - 0.3 = 2.2 m inward, more than half of the 4 m side, so opposite sides
  // would pass each other and no outline is left.
  ExpectConsumed(Move(tool, P3{2.5, 2, 0}));
  EXPECT_EQ(tool.Status().message, "The offset collapses this boundary. Use a smaller distance.");
  EXPECT_TRUE(tool.Status().error);
  EXPECT_TRUE(tool.Preview().empty());
  ExpectConsumed(ButtonDown(tool, Screen({2.5, 2, 0})));
  ExpectConsumed(ButtonUp(tool, Screen({2.5, 2, 0})));
  // The click and Enter are both consumed even though neither commits, so an offset that collapses
  // is no error result and the tool stays in use.
  ExpectConsumed(Press(tool, Key::kEnter));

  EXPECT_EQ(model->GetUndoCount(), 0u);
  EXPECT_EQ(Edges().size(), 4u);
  EXPECT_EQ(tool.GetState(), OffsetTool::State::kDistance) << "the offset goes on for a smaller distance";
}

TEST_F(OffsetToolTest, TypedTextThatIsNoNonzeroLengthKeepsThePromptAndCommitsNothing) {
  BuildModel(BigSquare);
  ExpectConsumed(Move(tool, P3{0.3, 2, 0}));
  ExpectConsumed(ButtonDown(tool, Screen({0.3, 2, 0})));
  ExpectConsumed(ButtonUp(tool, Screen({0.3, 2, 0})));
  // Zero reads as a length, but the offset would lie on its own source, so the text counts as
  // invalid.
  ExpectConsumed(Type(tool, "0"));
  EXPECT_EQ(tool.MeasurementState().state, MeasurementBox::State::kTypedInvalid);
  EXPECT_EQ(tool.MeasurementState().message, "Not a nonzero length");
  // The complaint about the text stays in the measurement box; the status keeps its usual prompt
  // and raises no error.
  EXPECT_EQ(tool.Status().message, "Click or release to offset.");
  EXPECT_FALSE(tool.Status().error);
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_EQ(model->GetUndoCount(), 0u);
}

TEST_F(OffsetToolTest, ANegativeTypedDistanceGoesToTheOtherSideOfThePointer) {
  BuildModel(BigSquare);
  ExpectConsumed(Move(tool, P3{0.3, 2, 0}));
  ExpectConsumed(ButtonDown(tool, Screen({0.3, 2, 0})));
  ExpectConsumed(ButtonUp(tool, Screen({0.3, 2, 0})));
  ExpectConsumed(Move(tool, P3{0.2, 2, 0}));  // outward
  // The pointer's move outward sets which side counts as positive, so the minus sign turns the
  // offset inward. The 0.1 m the pointer covered no longer matters: the corners move by the typed
  // 0.5 m to (0.5, 0.5) and (3.5, 3.5).
  ExpectConsumed(Type(tool, "-50cm"));
  EXPECT_EQ(tool.MeasurementState().message, "→ 0.500 m, other side");
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_TRUE(HasVertexAt({0.5, 0.5, 0}));
  EXPECT_TRUE(HasVertexAt({3.5, 3.5, 0}));
}

TEST_F(OffsetToolTest, ATypedDistanceInAdjustReplacesTheOffsetInTheSameHistoryEntry) {
  BuildModel(BigSquare);
  OffsetByTyping({0.3, 2, 0}, "0.5m");
  ASSERT_EQ(model->GetUndoCount(), 1u);
  ASSERT_TRUE(HasVertexAt({-0.5, -0.5, 0}));

  // The text is typed with no new press, since in kAdjust it applies to the offset just made.
  ExpectConsumed(Type(tool, "0.25m"));
  EXPECT_TRUE(tool.IsTyping());
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_EQ(model->GetUndoCount(), 1u) << "the adjustment joins the offset's step";
  EXPECT_EQ(model->GetUndoName(), "Offset");
  // Four source edges and four new ones: the 0.5 m square is gone, where a second offset beside it
  // would make 12. The 0.25 m counts from the source square, not from the earlier offset.
  EXPECT_EQ(Edges().size(), 8u);
  EXPECT_FALSE(HasVertexAt({-0.5, -0.5, 0}));
  EXPECT_TRUE(HasVertexAt({-0.25, -0.25, 0}));

  ASSERT_TRUE(model->Undo().has_value());
  EXPECT_EQ(Edges().size(), 4u) << "one undo removes the offset and its adjustment";
}

TEST_F(OffsetToolTest, ADoubleClickOnAnotherFaceRepeatsTheLastDistance) {
  BuildModel(TwoSquares);
  OffsetByTyping({0.1, 0.5, 0}, "-0.2m");  // inward
  ASSERT_TRUE(HasVertexAt({0.2, 0.2, 0}));

  // A point 0.1 m inside the left side of the second square, matching where the first one was
  // pressed.
  const cgmath::Point2<float> other = Screen({3.1, 0.5, 0});
  ExpectConsumed(Move(tool, other));
  ExpectConsumed(ButtonDown(tool, other));
  ExpectConsumed(ButtonUp(tool, other));
  ExpectConsumed(ButtonDown(tool, other));
  ExpectConsumed(ButtonUp(tool, other));

  // The repeat gets an undo entry of its own, unlike a typed adjustment, which joins the entry
  // before it.
  EXPECT_EQ(model->GetUndoCount(), 2u);
  // The second square spans x from 3 to 4, so 0.2 m inward puts its corners at (3.2, 0.2) and
  // (3.8, 0.8), on the same side as the first offset.
  EXPECT_TRUE(HasVertexAt({3.2, 0.2, 0}));
  EXPECT_TRUE(HasVertexAt({3.8, 0.8, 0}));
  EXPECT_EQ(tool.GetState(), OffsetTool::State::kAdjust);
}

TEST_F(OffsetToolTest, EscapeAndAnEditFromOutsideEndTheOffset) {
  BuildModel(BigSquare);
  ExpectConsumed(Move(tool, P3{0.3, 2, 0}));
  ExpectConsumed(ButtonDown(tool, Screen({0.3, 2, 0})));
  ExpectConsumed(ButtonUp(tool, Screen({0.3, 2, 0})));
  Cancel(tool);
  EXPECT_EQ(tool.GetState(), OffsetTool::State::kFace);

  ExpectConsumed(Move(tool, P3{0.3, 2, 0}));
  // The button stays down this time, so that the outside edit arrives in the middle of a drag.
  ExpectConsumed(ButtonDown(tool, Screen({0.3, 2, 0})));
  EditWithKernel([](const model::Entities& root, const model::ModelOperation& operation) {
    ASSERT_TRUE(root.AddEdge(operation, {10, 0, 0}, {11, 0, 0}, std::nullopt, {}).has_value());
  });
  // Without the outside edit this release would commit an offset of 1.3 m. The edit ended the
  // drag, so the release finds nothing to finish and is not consumed.
  const ToolResult release = ButtonUp(tool, Screen({-1, 2, 0}));
  ASSERT_TRUE(release.has_value());
  EXPECT_FALSE(release->consumed);
  EXPECT_EQ(tool.GetState(), OffsetTool::State::kFace);
  // The newest entry is still the outside edit's, which shows that no offset was committed after
  // it.
  EXPECT_EQ(model->GetUndoName(), "Setup");
}

}  // namespace
}  // namespace tools::test
