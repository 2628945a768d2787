/*
 * Runs the commands that make faces from edges, divide them and soften them, and checks the
 * resulting geometry, selection, undo steps and tool cancels. A test builds geometry directly in
 * the model, selects some of it and then issues an action, using Run where it needs to inspect the
 * returned error. Softening keeps state between actions: repeated softens of one selection share
 * an undo step until the selection changes, an undo happens or an angle is refused. The order of
 * actions in those tests is therefore part of what they check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "HandlerFixture.h"
#include "application/edits/EdgeEdits.h"
#include "application/edits/SoftenEdits.h"
#include "foundation/parallel/StopToken.h"
#include "model/Face.h"
#include "model/Loop.h"
#include "model/MeshPolygon.h"
#include "model/StopCheck.h"

namespace application::test {
namespace {

using Elements = std::vector<model::DrawingElement>;

// Adds geometry builders to the handler fixture. They commit operations of their own, which add to
// the undo history, so tests read their starting undo count only after building.
class EdgeHandlersTest : public HandlerTest {
 protected:
  // Draws a closed or open polyline of straight edges through `points`; `fill` closes loops into faces.
  Elements Draw(const std::vector<P3>& points, bool fill = false) {
    auto operation = Model().BeginOperation("Draw");
    // The ASSERT macros need a function returning void, so helpers that answer a value use EXPECT.
    EXPECT_TRUE(operation.has_value());
    Elements edges;
    // Written as index + 1 < size because size() - 1 would wrap around for an empty list. A closed
    // loop must repeat its first point: the four points of a triangle give three segments.
    for (size_t index = 0; index + 1 < points.size(); ++index) {
      const auto inserted =
          Model().GetRootEntities().AddEdge(*operation, points[index], points[index + 1], std::nullopt, {.fill = fill});
      EXPECT_TRUE(inserted.has_value());
      // One inserted segment can answer several edges, so the result may hold more edges than
      // there were segments.
      edges.insert(edges.end(), inserted->edges.begin(), inserted->edges.end());
    }
    EXPECT_TRUE(operation->Commit().has_value());
    return edges;
  }
  // Two triangles on the edge from (0, 0, 50) to (1, 0, 50), folded by about 26.57 degrees; answers that edge.
  model::Edge FoldedPair() {
    Draw({{0, 0, 50}, {1, 0, 50}, {0.5, 1, 50}, {0, 0, 50}}, true);
    // The third corner lies 1 out from the shared edge and 0.5 above it, which gives a fold of
    // atan(0.5 / 1). Only two edges are drawn here, since the first triangle's edge closes the
    // loop.
    Draw({{1, 0, 50}, {0.5, -1, 50.5}, {0, 0, 50}}, true);
    for (const model::Edge& edge : Model().GetRootEntities().GetEdges()) {
      // Looked up by its two faces because the root holds other edges as well; the outer edges of
      // the pair border one face each.
      if (edge.GetFaces().size() == 2) return edge;
    }
    ADD_FAILURE() << "no shared edge";
    // Only gives the function something to return once the failure is recorded.
    return scene.a;
  }
  std::vector<model::Face> RootFaces() { return Model().GetRootEntities().GetFaces(); }
};

TEST_F(EdgeHandlersTest, MakeFacesFillsATriangleAndSelectsTheNewFaceInOneStep) {
  const Elements triangle = Draw({{0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {0, 0, 5}});
  Select(triangle);
  const uint64_t undo_count = Model().GetUndoCount();
  Do(MakeFacesAction{});

  ASSERT_EQ(RootFaces().size(), 1u);
  // The new face replaces the three edges in the selection instead of joining them.
  EXPECT_EQ(Selected(), Elements{RootFaces().front()});
  EXPECT_EQ(Model().GetUndoCount(), undo_count + 1);
  EXPECT_EQ(Model().GetUndoName(), "Make Faces");
  EXPECT_EQ(host.cancels, std::vector{tools::CancelReason::kHistory});
  EXPECT_TRUE(outcome.model_changed);
}

TEST_F(EdgeHandlersTest, MakeFacesSaysWhyNoFaceCouldBeMade) {
  struct Case {
    std::string name;
    std::vector<P3> points;
    bool fill;
    std::string reason;
  };
  // The cases pile up in one model, so each is drawn at its own height to keep the loops apart.
  // The skew loop has three corners at z = 8 and one at z = 9, so no plane holds all four.
  const std::vector<Case> cases = {
      {"open chain", {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}}, false, "the selected edges don't form a closed loop."},
      {"skew loop",
       {{0, 0, 8}, {1, 0, 8}, {1, 1, 9}, {0, 1, 8}, {0, 0, 8}},
       false,
       "the selected edges don't lie in one plane, or other edges cross the area they enclose."},
      {"existing face",
       {{0, 0, 12}, {1, 0, 12}, {0, 1, 12}, {0, 0, 12}},
       true,
       "the selected edges already have faces."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Select(Draw(c.points, c.fill));
    // Counted after drawing, because the last case already gets its face from Draw.
    const size_t faces = RootFaces().size();
    const uint64_t undo_count = Model().GetUndoCount();
    const Elements selected = Selected();

    EXPECT_EQ(Run(MakeFacesAction{}), std::unexpected(Error(5, "Could not make faces: " + c.reason)));
    EXPECT_EQ(RootFaces().size(), faces);
    EXPECT_EQ(Model().GetUndoCount(), undo_count);
    EXPECT_EQ(Selected(), selected);
  }
}

TEST_F(EdgeHandlersTest, EdgeCommandsWithoutASelectedEdgeDoNothing) {
  const std::vector<SessionAction> actions = {MakeFacesAction{}, DivideEdgesAction{.segments = 3},
                                              SoftenEdgesAction{.angle = 30},
                                              SetEdgesSoftAction{.soft = false, .smooth = false}};
  // Having nothing selected and having only a group and a component selected are treated alike:
  // there is no edge to work on, which is no error and leaves the running tool alone.
  for (const Elements& selection : {Elements{}, Elements{scene.group, scene.component}}) {
    Select(selection);
    for (const SessionAction& action : actions) Do(action);
  }
  EXPECT_TRUE(host.cancels.empty());
  EXPECT_EQ(host.synchronizations, 0);
}

TEST_F(EdgeHandlersTest, EdgeCommandsRefuseASelectionOutsideTheActiveContext) {
  Select({scene.a});
  // Moves the active context into the group while the selection stays in the root, so the two no
  // longer agree.
  document.context.path = GroupPath();
  EXPECT_EQ(Run(DivideEdgesAction{.segments = 2}),
            std::unexpected(Error(5, "Selection is outside the active drawing context")));
  EXPECT_TRUE(scene.a.IsValid());
}

TEST_F(EdgeHandlersTest, DividingTwoEdgesIntoThreeSelectsSixPiecesInOneDivideStep) {
  // Selects b before a, so that the order of the pieces can be told to follow the selection.
  Select({scene.b, scene.a});
  const uint64_t undo_count = Model().GetUndoCount();
  Do(DivideEdgesAction{.segments = 3});

  ASSERT_EQ(Selected().size(), 6u);
  // Selection order: the pieces of b first, each edge's pieces from its start.
  const std::vector<double> starts = {0, 1.0 / 3, 2.0 / 3, 0, 1.0 / 3, 2.0 / 3};
  for (size_t index = 0; index < 6; ++index) {
    // The selection holds general drawing elements, so each is viewed as an edge again through its
    // state and id.
    const model::Edge piece(Selected()[index].GetState(), Selected()[index].GetId());
    // Edge b lies at x = 21 and a at x = 20, both running from y = 0. Index 4, for example, is the
    // second piece of a and starts at (20, 1/3).
    EXPECT_NEAR(piece.GetStart().GetPosition().x, index < 3 ? 21 : 20, 1e-9);
    EXPECT_NEAR(piece.GetStart().GetPosition().y, starts[index], 1e-9);
  }
  EXPECT_EQ(Model().GetUndoCount(), undo_count + 1);
  EXPECT_EQ(Model().GetUndoName(), "Divide");
  EXPECT_TRUE(outcome.model_changed);
}

TEST_F(EdgeHandlersTest, ARefusedDivisionLeavesEveryEdgeWhole) {
  Select({scene.a, scene.b});
  const size_t elements = Model().GetRootEntities().GetElements().size();
  const document::TaskResult result = Run(DivideEdgesAction{.segments = 1});
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(result.error().message.starts_with("Could not divide: ")) << result.error().message;
  // An unchanged element count shows that neither edge was split before the refusal.
  EXPECT_EQ(Model().GetRootEntities().GetElements().size(), elements);
  EXPECT_EQ(Selected(), (Elements{scene.a, scene.b}));
}

TEST_F(EdgeHandlersTest, TheFoldDecidesWhetherAnEdgeSoftens) {
  const model::Edge shared = FoldedPair();
  // The measured value serves as the threshold below, so the case of an angle equal to the fold
  // compares the same double and not a rounded 26.57.
  const double fold = MeasureEdgeFaceAngles(Model().GetRootEntities(), std::vector{shared}).front().value();
  EXPECT_NEAR(fold, std::atan(0.5) * 180 / std::numbers::pi, 1e-9);

  struct Case {
    double angle;
    bool smooth;
    bool soft_after;
    bool smooth_after;
  };
  // The cases run in order on one edge, each starting from the flags the last one left. Both cases
  // that harden the edge therefore find it soft and have something to clear.
  const std::vector<Case> cases = {
      {fold, true, true, true},            // a fold of exactly the angle softens
      {fold - 0.002, true, false, false},  // just below hardens and unsmooths
      {180, false, true, false},
      {0, true, false, false},
  };
  Select({shared});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    Do(SoftenEdgesAction{.angle = c.angle, .smooth_normals = c.smooth});
    EXPECT_EQ(shared.IsSoft(), c.soft_after);
    EXPECT_EQ(shared.IsSmooth(), c.smooth_after);
  }
}

TEST_F(EdgeHandlersTest, SofteningInARowOnOneSelectionIsOneStep) {
  const model::Edge shared = FoldedPair();
  Select({shared});
  const uint64_t undo_count = Model().GetUndoCount();
  // The fold is about 26.57 degrees, so these angles make the edge soft, hard, soft and soft
  // again. The last one decides the flags, and all four share one undo step.
  for (const double angle : {40.0, 10.0, 60.0, 90.0}) Do(SoftenEdgesAction{.angle = angle});

  EXPECT_TRUE(shared.IsSoft());
  EXPECT_EQ(Model().GetUndoCount(), undo_count + 1);
  EXPECT_EQ(Model().GetUndoName(), "Soften Edges");
  // Softening is not reported as a model change, unlike making faces or dividing.
  EXPECT_FALSE(outcome.model_changed);
  Do(UndoAction{});
  // A single undo goes back past all four angles to the state before the first.
  EXPECT_FALSE(shared.IsSoft());
  EXPECT_EQ(Model().GetUndoCount(), undo_count);
}

TEST_F(EdgeHandlersTest, AnotherSelectionOrAnUndoStartsANewSoftenStep) {
  const model::Edge shared = FoldedPair();
  Select({shared});
  Do(SoftenEdgesAction{.angle = 40});
  const uint64_t after_first = Model().GetUndoCount();

  Select({shared, scene.a});
  // The shared edge is in both selections, but the selection as a whole differs, and that is
  // enough to begin a new step.
  Do(SoftenEdgesAction{.angle = 10});
  EXPECT_EQ(Model().GetUndoCount(), after_first + 1);

  Do(UndoAction{});
  // The undo brought the count back to after_first. Had this soften joined the earlier step, the
  // count would have stayed there instead of rising by one.
  Do(SoftenEdgesAction{.angle = 10});
  EXPECT_EQ(Model().GetUndoCount(), after_first + 1);
  EXPECT_FALSE(shared.IsSoft());
  Do(UndoAction{});
  // Back at the result of the first step, where 40 degrees exceeded the fold.
  EXPECT_TRUE(shared.IsSoft());
}

TEST_F(EdgeHandlersTest, AnAngleOutsideZeroTo180IsRefusedAndEndsTheDrag) {
  const model::Edge shared = FoldedPair();
  Select({shared});
  const document::DocumentError refused = Error(5, "Could not soften edges: the angle must be from 0 to 180 degrees.");
  // NaN is listed because it compares false with every bound: a check for less than 0 or more than
  // 180 would let it through.
  for (const double angle : {std::numeric_limits<double>::quiet_NaN(), -1.0, 180.5,
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(angle);
    // Opens a drag for the refusal to end and leaves the edge soft. From the second round on it
    // can extend the step that closed the previous round, so the undo count is read after it.
    Do(SoftenEdgesAction{.angle = 40});
    const uint64_t undo_count = Model().GetUndoCount();
    host.cancels.clear();

    EXPECT_EQ(Run(SoftenEdgesAction{.angle = angle}), std::unexpected(refused));
    EXPECT_TRUE(host.cancels.empty());
    EXPECT_TRUE(shared.IsSoft());
    EXPECT_EQ(Model().GetUndoCount(), undo_count);
    // The refusal ended the drag: the next soften is a step of its own.
    Do(SoftenEdgesAction{.angle = 10});
    EXPECT_EQ(Model().GetUndoCount(), undo_count + 1);
  }
  // Calls the edit directly, without the command, to show that it refuses a bad angle with the
  // same error by itself.
  EXPECT_EQ(SoftenSelectedEdges(Model(), Model().GetRootEntities(), Selected(),
                                SoftenEdgesAction{.angle = std::numeric_limits<double>::quiet_NaN()}, std::nullopt),
            std::unexpected(refused));
}

TEST_F(EdgeHandlersTest, ARunsStopEndsSofteningManyEdgesAndLeavesThemAsTheyWere) {
  // A bumpy grid of 2 x 200 x 200 triangles, every inner edge folding by less than 180 degrees.
  constexpr uint32_t kRows = 200;
  std::vector<P3> points;
  std::vector<model::MeshPolygon> triangles;
  for (uint32_t row = 0; row <= kRows; ++row) {
    // Points are stored row by row, 201 to a row, so the point at (row, column) has index row *
    // 201 + column. Heights step through five levels from 20 to 20.8, which keeps neighbouring
    // triangles from all lying flat.
    for (uint32_t column = 0; column <= kRows; ++column)
      points.push_back({1.0 * column, 1.0 * row, 20 + 0.2 * ((7 * row + 3 * column) % 5)});
  }
  for (uint32_t row = 0; row < kRows; ++row) {
    for (uint32_t column = 0; column < kRows; ++column) {
      // Index of the cell's first corner. Row 1, column 2 gives 203, and the triangles (203, 204,
      // 405) and (203, 405, 404), which share the diagonal from 203 to 405.
      const uint32_t corner = row * (kRows + 1) + column;
      triangles.push_back({{corner, corner + 1, corner + kRows + 2}, std::nullopt});
      triangles.push_back({{corner, corner + kRows + 2, corner + kRows + 1}, std::nullopt});
    }
  }
  auto operation = Model().BeginOperation("Grid");
  ASSERT_TRUE(operation.has_value());
  ASSERT_TRUE(Model().GetRootEntities().AddMesh(*operation, points, triangles, {}).has_value());
  ASSERT_TRUE(operation->Commit().has_value());
  const std::vector<model::Edge> all = Model().GetRootEntities().GetEdges();
  Select(Elements(all.begin(), all.end()));
  const uint64_t undo_count = Model().GetUndoCount();

  // Both rounds use the same edges, so the second relies on the first having left every flag
  // clear, as the last check of the round confirms.
  for (const bool by_angle : {true, false}) {
    SCOPED_TRACE(by_angle ? "soften by angle" : "set soft");
    parallel::StopToken token;
    std::thread stopper([&token] {
      // Gives the edit time to get going, so that the stop arrives while it is working. Should the
      // edit finish sooner, the ASSERT below says so.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      token.Stop(parallel::StopCause::kRequested);
    });
    document::TaskResult result;
    {
      // Ties the token to the run inside this block only, so the checks that follow are not under
      // it.
      const parallel::StopScope scope(&token);
      result = by_angle ? Run(SoftenEdgesAction{.angle = 180}) : Run(SetEdgesSoftAction{.soft = true, .smooth = true});
    }
    // Must come before the ASSERT, which returns on failure: destroying a thread that is still
    // joinable ends the program, and this one also refers to the token of this round.
    stopper.join();
    ASSERT_FALSE(result.has_value()) << "the edit finished before its stop: give it more edges";
    // Only the end is compared because the command may put its own words in front of the stop
    // message.
    EXPECT_TRUE(result.error().message.ends_with(model::StoppedError().message)) << result.error().message;
    EXPECT_EQ(Model().GetUndoCount(), undo_count);
    // Covers edges that were already changed when the stop came: their flags must be back as well.
    EXPECT_TRUE(std::ranges::none_of(all, [](const model::Edge& edge) { return edge.IsSoft() || edge.IsSmooth(); }));
  }
}

TEST_F(EdgeHandlersTest, SettingEdgeFlagsNamesTheStepAndSkipsEdgesThatAlreadyHaveThem) {
  struct Case {
    SetEdgesSoftAction action;
    std::string name;
  };
  // The order matters, since each case must change something the previous one left. The first sets
  // both flags, the second clears soft, the third clears smooth and the fourth sets it again. An
  // unset flag is left as it is.
  const std::vector<Case> cases = {
      {{.soft = true, .smooth = true}, "Soften Edges"},
      {{.soft = false, .smooth = std::nullopt}, "Unsoften Edges"},
      {{.soft = std::nullopt, .smooth = false}, "Unsmooth Edges"},
      {{.soft = std::nullopt, .smooth = true}, "Smooth Edges"},
  };
  Select({scene.a, scene.b});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint64_t undo_count = Model().GetUndoCount();
    Do(c.action);
    EXPECT_EQ(Model().GetUndoCount(), undo_count + 1);
    EXPECT_EQ(Model().GetUndoName(), c.name);
    // The same flags again change nothing.
    Do(c.action);
    EXPECT_EQ(Model().GetUndoCount(), undo_count + 1);
  }
  // Soft cleared while smooth stays: the flags are written independently.
  EXPECT_FALSE(scene.a.IsSoft());
  // Set by the last case, which did not touch soft.
  EXPECT_TRUE(scene.a.IsSmooth());
  EXPECT_FALSE(outcome.model_changed);
}

TEST_F(EdgeHandlersTest, OneSelectedSegmentOfACircleStandsForTheWholeCircle) {
  std::vector<P3> points;
  // Thirteen points give twelve segments, because step 12 returns to the first point up to
  // rounding. The circle has radius 1 around x = 100, far from the scene's edges at 20 and 21.
  for (int step = 0; step <= 12; ++step) {
    const double turn = 2 * std::numbers::pi * step / 12;
    points.push_back({100 + std::cos(turn), std::sin(turn), 0});
  }
  auto operation = Model().BeginOperation("Circle");
  ASSERT_TRUE(operation.has_value());
  const model::Edge segment = Model().GetRootEntities().AddCurve(*operation, points, true, {}).value().edges.front();
  ASSERT_TRUE(operation->Commit().has_value());

  // The segment stands for its 12 edges, scene.a adds one, and naming the segment again adds none:
  // 12 + 1 + 0 = 13.
  EXPECT_EQ(CollectSelectedEdges(Elements{segment, scene.a, segment}).size(), 13u);
  Select({segment});
  Do(MakeFacesAction{});
  ASSERT_EQ(RootFaces().size(), 1u);
  // All twelve segments bound the face although only one of them was selected.
  EXPECT_EQ(RootFaces().front().GetOuterLoop().GetEdgeUses().size(), 12u);
}

}  // namespace
}  // namespace application::test
