// The extrude tool on edges: free lines rise along the axis square to them, a curve sweeps whole, selected edges end
// selected at their moved copies, and an edge never sweeps along itself.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <variant>
#include <vector>

#include "ExtrudeToolFixture.h"
#include "drawing/OverlayCommand.h"
#include "tools/Selection.h"

namespace tools::test {
namespace {

constexpr std::string_view kAlongItself =
    "Edges can't be extruded along their own direction. Press an arrow key to choose another axis.";

class ExtrudeEdgesTest : public ExtrudeToolFixture {
 protected:
  // Free edges through `points` in turn.
  static auto Lines(std::vector<P3> points) {
    // The points are captured by copy, since the returned builder function runs after this
    // parameter is gone.
    return [points](model::ModelBuilder& builder) {
      const model::Entities root = builder.RootEntities();
      std::vector<model::Vertex> vertices;
      for (const P3& point : points) vertices.push_back(builder.AddVertex(root, point));
      // Consecutive edges share a vertex, so three points give two joined edges; with fewer than
      // two points no edge is added.
      for (size_t k = 1; k < vertices.size(); ++k) {
        builder.AddEdge(root, vertices[k - 1], vertices[k], std::nullopt, false, false, false);
      }
    };
  }

  // A free circle of twelve edges, radius 1 about (1, 1, 0) on the ground.
  static void Circle(model::ModelBuilder& builder) {
    const model::Entities root = builder.RootEntities();
    std::vector<model::Vertex> vertices;
    for (int k = 0; k < 12; ++k) {
      // Vertices stand 30 degrees apart, starting at (2, 1, 0) for k = 0.
      const double angle = 2 * std::numbers::pi * k / 12;
      vertices.push_back(builder.AddVertex(root, {1 + std::cos(angle), 1 + std::sin(angle), 0}));
    }
    std::vector<model::Edge> edges;
    for (int k = 0; k < 12; ++k) {
      // The modulo closes the ring: the last edge runs from vertex 11 back to vertex 0.
      edges.push_back(builder.AddEdge(root, vertices[k], vertices[(k + 1) % 12], std::nullopt, false, false, false));
    }
    // This binds the twelve edges into one curve. Without it they would be separate lines, and a
    // press on one would have no curve through which to take the others.
    builder.AddArcCurve(root, edges, {1, 1, 0}, 1, {0, 0, 1}, {1, 0, 0}, 0, 2 * std::numbers::pi, true);
  }

  // Presses on `point` of an edge, types `length` and applies it.
  void ExtrudeBy(const P3& point, std::string_view length) {
    ExpectConsumed(Click(tool, point));
    // A fatal assertion returns from this helper only, so the calling test still runs on and its
    // own checks fail as well.
    ASSERT_EQ(tool.GetPhase(), ExtrudeTool::Phase::kExtruding);
    ExpectConsumed(Type(tool, length));
    ExpectConsumed(Press(tool, Key::kEnter));
  }

  // The world paths the tool records for one frame.
  std::vector<drawing::OverlayWorldPath> Frame() {
    // Dropping the commands recorded earlier leaves only what this one draw adds, so counts do not
    // build up from frame to frame.
    view.ResetOverlay();
    ToolContext context = Context();
    tool.Draw(context);
    std::vector<drawing::OverlayWorldPath> paths;
    for (const drawing::OverlayCommand& command : view.OverlayCommands()) {
      if (const auto* path = std::get_if<drawing::OverlayWorldPath>(&command)) paths.push_back(*path);
    }
    return paths;
  }

  // Finds the edge between two positions, whichever end it starts from, within 1e-6. The result
  // points into `edges`, so the caller must keep that vector alive, and it is null when no edge
  // matches.
  const model::Edge* EdgeFrom(const std::vector<model::Edge>& edges, const P3& a, const P3& b) const {
    for (const model::Edge& edge : edges) {
      const P3 s = edge.GetStart().GetPosition();
      const P3 e = edge.GetEnd().GetPosition();
      if ((cgmath::Distance(s, a) < 1e-6 && cgmath::Distance(e, b) < 1e-6) ||
          (cgmath::Distance(s, b) < 1e-6 && cgmath::Distance(e, a) < 1e-6)) {
        return &edge;
      }
    }
    return nullptr;
  }
};

TEST_F(ExtrudeEdgesTest, AFreeLineRisesAlongTheAxisSquareToIt) {
  const struct {
    const char* name;
    std::vector<P3> line;
    P3 pressed;
    std::vector<P3> moved;
  } cases[] = {
      {"on the ground, along blue", {{0, 0, 0}, {2, 0, 0}}, {1, 0, 0}, {{0, 0, 1}, {2, 0, 1}}},
      {"standing, along red", {{0, 0, 0}, {0, 0, 2}}, {0, 0, 1}, {{1, 0, 0}, {1, 0, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BuildModel(Lines(c.line));
    ToolContext context = Context();
    // The case before left the tool in Adjust, where a typed length would amend the old extrusion;
    // deactivating it lets the next press start a new gesture.
    tool.Deactivate(context);
    ExtrudeBy(c.pressed, "1m");
    ASSERT_EQ(Faces().size(), 1u);
    for (const P3& corner : c.moved) EXPECT_TRUE(HasVertexAt(corner)) << corner.x << " " << corner.z;
    EXPECT_EQ(model->GetUndoName(), "Extrude");
    EXPECT_EQ(tool.GetPhase(), ExtrudeTool::Phase::kAdjusting);
  }
}

TEST_F(ExtrudeEdgesTest, HoveredEdgesThenTheirSideQuadsAreDrawn) {
  BuildModel(Circle);
  // The edges are straight chords, so the point pressed is a chord's midpoint and not a point on
  // the circle. The first chord spans 0 to 30 degrees; its middle lies at 15 degrees, cos(15°) or
  // about 0.966 from the centre, which gives (1.933, 1.25, 0).
  const P3 on_first_edge{1 + std::cos(std::numbers::pi / 12) * std::cos(std::numbers::pi / 12),
                         1 + std::cos(std::numbers::pi / 12) * std::sin(std::numbers::pi / 12), 0};
  ExpectConsumed(Move(tool, on_first_edge));
  const std::vector<drawing::OverlayWorldPath> hovered = Frame();
  ASSERT_EQ(hovered.size(), 1u);
  // Each of the twelve edges contributes its two end points, 12 * 2 = 24; a connected strip would
  // share them.
  EXPECT_EQ(hovered.front().points.size(), 24u) << "the whole circle, as segments";

  ExpectConsumed(Click(tool, on_first_edge));
  ExpectConsumed(Move(tool, P3{on_first_edge.x, on_first_edge.y, 1}));
  size_t fills = 0;
  for (const auto& path : Frame()) fills += path.kind == drawing::kPathTriangles ? 1 : 0;
  EXPECT_EQ(fills, 12u) << "one quad per edge";
}

// A press on one edge of a curve takes all of its edges.
TEST_F(ExtrudeEdgesTest, ACircleSweepsAsOneCurve) {
  BuildModel(Circle);
  ExtrudeBy({1 + std::cos(std::numbers::pi / 12) * std::cos(std::numbers::pi / 12),
             1 + std::cos(std::numbers::pi / 12) * std::sin(std::numbers::pi / 12), 0},
            "1m");
  // Only the walls are made, one per edge: a swept curve gets no face across its bottom or top.
  EXPECT_EQ(Faces().size(), 12u);
  EXPECT_NEAR(Top(), 1, 1e-9);
  // 12 original edges, 12 moved ones and 12 uprights make 36.
  EXPECT_EQ(Edges().size(), 36u) << "the circle, its moved copy and a side edge from each vertex";
}

TEST_F(ExtrudeEdgesTest, SelectedEdgesEndSelectedAtTheirMovedCopies) {
  BuildModel(Lines({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}));
  const std::vector<model::Edge> drawn = Edges();
  for (const model::Edge& edge : drawn) ASSERT_TRUE(edit_context->selection.Add(edge).has_value());
  ExtrudeBy({1, 0, 0}, "1m");
  ASSERT_EQ(Faces().size(), 2u) << "both selected edges, though only one was pressed";
  // Held in a named vector because the pointers from EdgeFrom refer to its elements.
  const std::vector<model::Edge> edges = Edges();
  const model::Edge* first = EdgeFrom(edges, {0, 0, 1}, {2, 0, 1});
  const model::Edge* second = EdgeFrom(edges, {2, 0, 1}, {2, 2, 1});
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  const std::vector<model::DrawingElement> selected = edit_context->selection.GetElements();
  // Exactly two, so the original edges on the ground must have left the selection when their
  // copies entered it.
  ASSERT_EQ(selected.size(), 2u);
  EXPECT_TRUE(edit_context->selection.Contains(*first));
  EXPECT_TRUE(edit_context->selection.Contains(*second));

  // An unselected edge leaves the selection as it is.
  BuildModel(Lines({{0, 0, 0}, {2, 0, 0}}));
  ExtrudeBy({1, 0, 0}, "1m");
  EXPECT_EQ(Faces().size(), 1u);
  EXPECT_TRUE(edit_context->selection.GetElements().empty());
}

TEST_F(ExtrudeEdgesTest, AnAxisAlongAnEdgeIsRefusedUntilAnotherIsChosen) {
  BuildModel(Lines({{0, 0, 0}, {2, 0, 0}}));
  ExpectConsumed(Click(tool, P3{1, 0, 0}));
  // The line runs along red, so sweeping it that way would give a face with no area.
  ExpectConsumed(Press(tool, Key::kRight));
  EXPECT_EQ(tool.Status().message, kAlongItself);
  EXPECT_TRUE(tool.Status().error);
  ExpectConsumed(Type(tool, "1m"));
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_TRUE(Faces().empty()) << "nothing is committed along the edge";
  EXPECT_EQ(tool.GetPhase(), ExtrudeTool::Phase::kExtruding);

  ExpectConsumed(Press(tool, Key::kLeft));
  EXPECT_FALSE(tool.Status().error);
  // The length is not typed again: the "1m" entered while the axis was refused is still pending
  // and is applied along the new axis.
  ExpectConsumed(Press(tool, Key::kEnter));
  ASSERT_EQ(Faces().size(), 1u);
  // Either side of the line is accepted, as this test fixes the axis and not the direction along
  // it.
  EXPECT_TRUE(HasVertexAt({0, 1, 0}) || HasVertexAt({0, -1, 0})) << "along green";
}

TEST_F(ExtrudeEdgesTest, AnUnselectedEdgeOfAFaceLeavesThePressToTheFace) {
  BuildModel(FreeSquare);
  // The point lies on the square's border, where edge and face compete for the press. Sweeping the
  // edge would leave two faces, not six.
  ExtrudeBy({1, 0, 0}, "1m");
  EXPECT_EQ(Faces().size(), 6u) << "the square became a box";
}

TEST_F(ExtrudeEdgesTest, TopEdgesAreThoseOnAMovedSegment) {
  BuildModel(Lines({{0, 0, 0}, {2, 0, 0}}));
  ExtrudeBy({1, 0, 0}, "1m");
  const std::vector<ExtrudeTool::Segment> segments{{{0, 0, 0}, {2, 0, 0}}};
  // The segments are given where they were before the move, and the offset shifts them: z = 0 plus
  // 1 matches the wall's upper edge.
  const std::vector<model::Edge> top = ExtrudeTool::CollectTopEdges(segments, {0, 0, 1}, Faces());
  ASSERT_EQ(top.size(), 1u);
  EXPECT_NEAR(top.front().GetStart().GetPosition().z, 1, 1e-9);
  EXPECT_NEAR(top.front().GetEnd().GetPosition().z, 1, 1e-9);
  // Shifted by 2 the segment lies above the wall, where no edge runs, so the result is empty.
  EXPECT_TRUE(ExtrudeTool::CollectTopEdges(segments, {0, 0, 2}, Faces()).empty());
}

}  // namespace
}  // namespace tools::test
