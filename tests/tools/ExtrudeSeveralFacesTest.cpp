// The extrude tool pulling several selected faces at once: the press on one of them takes the others along, the
// walls of coplanar neighbours merge, Alt separates faces that meet at an angle, a typed length amends the entry, and
// a distance the kernel refuses keeps the gesture running with its message.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "ExtrudeToolFixture.h"
#include "model/EdgeInsertionResult.h"
#include "model/EdgeUse.h"
#include "model/FaceFill.h"
#include "model/Loop.h"
#include "tools/Selection.h"

namespace tools::test {
namespace {

// A sheet of squares sharing their edges: `corners` is the strip of corner pairs {near, far} along the sheet, and
// square i lies between pairs i and i + 1, its front toward +z for a flat strip.
void AddSheet(model::ModelBuilder& builder, const std::vector<std::array<P3, 2>>& corners) {
  const model::Entities context = builder.RootEntities();
  std::vector<std::array<model::Vertex, 2>> vertices;
  for (const auto& [near, far] : corners)
    vertices.push_back({builder.AddVertex(context, near), builder.AddVertex(context, far)});
  const auto edge = [&](const model::Vertex& a, const model::Vertex& b) {
    return builder.AddEdge(context, a, b, std::nullopt, false, false, false);
  };
  std::vector<model::Edge> across;
  for (const auto& pair : vertices) across.push_back(edge(pair[0], pair[1]));
  for (size_t i = 0; i + 1 < vertices.size(); ++i) {
    const model::Edge near = edge(vertices[i][0], vertices[i + 1][0]);
    const model::Edge far = edge(vertices[i][1], vertices[i + 1][1]);
    const std::vector<model::EdgeUse> uses{
        builder.AddEdgeUse(context, near, false), builder.AddEdgeUse(context, across[i + 1], false),
        builder.AddEdgeUse(context, far, true), builder.AddEdgeUse(context, across[i], true)};
    const std::vector<model::Loop> loops{builder.AddLoop(context, uses)};
    builder.AddFace(context, loops, std::nullopt, false, std::nullopt);
  }
}

// Three 2 m squares in a row on the ground, x from 0 to 6.
void FlatRow(model::ModelBuilder& builder) {
  AddSheet(
      builder,
      {{P3{0, 0, 0}, P3{0, 2, 0}}, {P3{2, 0, 0}, P3{2, 2, 0}}, {P3{4, 0, 0}, P3{4, 2, 0}}, {P3{6, 0, 0}, P3{6, 2, 0}}});
}

// A square on the ground and a square standing on its far edge: two faces meeting at a right angle.
void BentSheet(model::ModelBuilder& builder) {
  AddSheet(builder, {{P3{0, 0, 0}, P3{4, 0, 0}}, {P3{0, 2, 0}, P3{4, 2, 0}}, {P3{0, 2, 2}, P3{4, 2, 2}}});
}

class ExtrudeSeveralFacesTest : public ExtrudeToolFixture {
 protected:
  void SelectAllFaces() {
    edit_context->selection.Clear();
    for (const model::Face& face : Faces()) ASSERT_TRUE(edit_context->selection.Add(face).has_value());
  }

  // The faces whose vertices all lie at height `z`.
  size_t FacesAtHeight(double z) const {
    return std::ranges::count_if(Faces(), [z](const model::Face& face) {
      for (const model::Loop& loop : face.GetLoops()) {
        for (const model::EdgeUse& use : loop.GetEdgeUses()) {
          if (std::abs(use.GetEdge().GetStart().GetPosition().z - z) > 1e-9) return false;
        }
      }
      return true;
    });
  }

  size_t SelectedFaces() const {
    return std::ranges::count_if(edit_context->selection.GetElements(), [](const model::DrawingElement& element) {
      return element.GetType() == model::EntityType::kFace;
    });
  }

  size_t PreviewPolygons() {
    const std::vector<drawing::OverlayWorldPath> paths = DrawnPaths(tool);
    return std::ranges::count_if(paths, [](const auto& path) { return path.kind == drawing::kPathTriangles; });
  }
};

TEST_F(ExtrudeSeveralFacesTest, ThreeSelectedSquaresInARowRiseTogetherWithOneWallPerSide) {
  BuildModel(FlatRow);
  SelectAllFaces();
  const P3 middle{3, 1, 0};
  ExpectConsumed(Move(tool, middle));
  ExpectConsumed(Down(Screen(middle)));
  EXPECT_EQ(tool.GetPhase(), ExtrudeTool::Phase::kExtruding);
  ExpectConsumed(Move(tool, P3{3, 1, 0.5}));
  ExpectConsumed(Type(tool, "1"));
  ExpectConsumed(Press(tool, Key::kEnter));

  EXPECT_EQ(tool.GetPhase(), ExtrudeTool::Phase::kAdjusting);
  EXPECT_EQ(model->GetUndoName(), "Extrude");
  EXPECT_EQ(model->GetUndoCount(), 1u);
  EXPECT_EQ(FacesAtHeight(1), 3u) << "one moved face per selected face";
  // Front, back and the two ends: the walls of neighbouring squares merged into one face per side.
  const size_t walls = Faces().size() - FacesAtHeight(1) - FacesAtHeight(0);
  EXPECT_EQ(walls, 4u);
  EXPECT_EQ(FacesAtHeight(0), 3u) << "a free-standing sheet keeps its base and closes into a solid";
  EXPECT_EQ(SelectedFaces(), 3u) << "the moved faces stay selected";

  // A typed length in Adjust replaces the extrusion inside the same history entry.
  ExpectConsumed(Type(tool, "2"));
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_EQ(model->GetUndoCount(), 1u);
  EXPECT_EQ(FacesAtHeight(2), 3u);
  EXPECT_EQ(FacesAtHeight(1), 0u);
  EXPECT_NEAR(Top(), 2, 1e-9);
}

TEST_F(ExtrudeSeveralFacesTest, WhileExtrudingAltTogglesSeparateFacesAndArrowsLockNoAxis) {
  BuildModel(BentSheet);
  SelectAllFaces();
  const P3 floor{2, 1, 0};
  ExpectConsumed(Click(tool, floor));
  ASSERT_EQ(tool.GetPhase(), ExtrudeTool::Phase::kExtruding);
  ExpectConsumed(Move(tool, P3{2, 0.5, 1.2}));
  const ToolStatus status = tool.Status();
  ASSERT_EQ(status.key_hints.size(), 4u);
  EXPECT_EQ(status.key_hints[1].keys[0], "ALT");
  EXPECT_EQ(status.toggles[0].label, "Separate faces");
  EXPECT_FALSE(status.toggles[0].on);
  const size_t joined = PreviewPolygons();

  // Apart, the floor rises into the wall moving toward it; joined, the shared edge moves with both.
  ExpectConsumed(Press(tool, Key::kAlt));
  EXPECT_TRUE(tool.Status().toggles[0].on);
  EXPECT_NE(PreviewPolygons(), joined) << "the toggle plans again at once";
  EXPECT_EQ(tool.Status().message, "The extruded faces would run into each other; try a smaller distance.");
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_EQ(tool.GetPhase(), ExtrudeTool::Phase::kExtruding) << "a refused plan commits nothing";
  EXPECT_EQ(model->GetUndoCount(), 0u);

  const ToolResult arrow = Press(tool, Key::kRight);
  ASSERT_TRUE(arrow.has_value());
  EXPECT_FALSE(arrow->consumed) << "several faces move along their own normals only";

  ExpectConsumed(Press(tool, Key::kAlt));
  EXPECT_FALSE(tool.Status().error);
  EXPECT_EQ(PreviewPolygons(), joined);
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_EQ(tool.GetPhase(), ExtrudeTool::Phase::kAdjusting);
  EXPECT_EQ(model->GetUndoCount(), 1u);
  EXPECT_EQ(tool.Status().toggles[0].label, "Separate faces") << "Adjust shows the option of what it amends";
  const ToolResult late = Press(tool, Key::kAlt);
  ASSERT_TRUE(late.has_value());
  EXPECT_FALSE(late->consumed) << "the committed extrusion keeps its option";
}

TEST_F(ExtrudeSeveralFacesTest, ARefusedDistanceShowsTheKernelsSentenceAndCommitsNothing) {
  // Two squares facing each other 1 m apart, both selected: pulled toward each other by more than half the gap
  // they would meet.
  BuildModel([](model::ModelBuilder& builder) {
    model::test::AddPolygonFace(builder, builder.RootEntities(), {model::test::Square(0, 0, 2)});
    std::vector<P3> upper = model::test::Square(0, 0, 2, 1);
    std::ranges::reverse(upper);
    model::test::AddPolygonFace(builder, builder.RootEntities(), {upper});
  });
  view.GetCamera() = camera::Camera::MakeCamera({1, -12, 0.5}, {1, 1, 0.5}, {0, 0, 1}, true, 45);
  SelectAllFaces();
  ExpectConsumed(Click(tool, P3{1, 0.2, 0}));
  ASSERT_EQ(tool.GetPhase(), ExtrudeTool::Phase::kExtruding);
  ExpectConsumed(Type(tool, "0.8"));
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_EQ(tool.GetPhase(), ExtrudeTool::Phase::kExtruding) << "the gesture goes on";
  EXPECT_TRUE(tool.Status().error);
  EXPECT_EQ(tool.Status().message, "The extruded faces would run into each other; try a smaller distance.");
  EXPECT_EQ(model->GetUndoCount(), 0u);
  EXPECT_EQ(Faces().size(), 2u);

  // A length that fits commits both faces in one step.
  ExpectConsumed(Press(tool, Key::kBackspace));
  ExpectConsumed(Type(tool, "3"));
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_EQ(model->GetUndoCount(), 1u);
  EXPECT_FALSE(tool.Status().error);
  EXPECT_EQ(FacesAtHeight(0.3), 1u);
  EXPECT_EQ(FacesAtHeight(0.7), 1u);

  // Amended to a length that does not plan, the committed extrusion stays as it was.
  ExpectConsumed(Type(tool, "0.8"));
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_EQ(tool.Status().message, "The extruded faces would run into each other; try a smaller distance.");
  EXPECT_EQ(model->GetUndoCount(), 1u);
  EXPECT_EQ(FacesAtHeight(0.3), 1u);
  EXPECT_EQ(FacesAtHeight(0.7), 1u);
}

TEST_F(ExtrudeSeveralFacesTest, AnEditWhileExtrudingEndsTheGesture) {
  BuildModel(FlatRow);
  SelectAllFaces();
  ExpectConsumed(Click(tool, P3{3, 1, 0}));
  ASSERT_EQ(tool.GetPhase(), ExtrudeTool::Phase::kExtruding);
  EditWithKernel([](const model::Entities& root, const model::ModelOperation& operation) {
    ASSERT_TRUE(root.AddEdge(operation, {10, 0, 0}, {10, 2, 0}, std::nullopt, {}).has_value());
  });
  const ToolResult moved = Move(tool, P3{3, 1, 1});
  ASSERT_TRUE(moved.has_value());
  EXPECT_FALSE(moved->consumed);
  EXPECT_EQ(tool.GetPhase(), ExtrudeTool::Phase::kPicking);
  EXPECT_EQ(FacesAtHeight(0), 3u) << "nothing was extruded";
}

}  // namespace
}  // namespace tools::test
