// Tests of the sweep tool: tracing a path along edges, a path taken from the selection, and the commit.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "DrawingToolFixture.h"
#include "model/Edge.h"
#include "model/Entities.h"
#include "model/Face.h"
#include "model/Vertex.h"
#include "tools/Selection.h"
#include "tools/SweepTool.h"

namespace tools::test {
namespace {

constexpr std::string_view kTraceRefusal = "Touch the next connected edge; choose branches explicitly.";

// Loose edges along each polyline; points at the same position share one vertex, so polylines meet there.
void AddEdgeChains(model::ModelBuilder& builder, const std::vector<std::vector<P3>>& chains) {
  const model::Entities root = builder.RootEntities();
  std::map<std::tuple<double, double, double>, model::Vertex> vertices;
  const auto vertex_at = [&](const P3& p) {
    const auto key = std::tuple{p.x, p.y, p.z};
    auto found = vertices.find(key);
    if (found == vertices.end()) found = vertices.emplace(key, builder.AddVertex(root, p)).first;
    return found->second;
  };
  for (const std::vector<P3>& chain : chains) {
    for (size_t i = 1; i < chain.size(); ++i) {
      builder.AddEdge(root, vertex_at(chain[i - 1]), vertex_at(chain[i]), std::nullopt, false, false, false);
    }
  }
}

// A half-metre square standing in the plane x = 0 above the origin, facing -x.
void AddStandingProfile(model::ModelBuilder& builder) {
  model::test::AddPolygonFace(builder, builder.RootEntities(),
                              {{{0, -0.25, 0.25}, {0, 0.25, 0.25}, {0, 0.25, 0.75}, {0, -0.25, 0.75}}});
}

const P3 kProfileCentre{0, 0, 0.5};

P3 Midpoint(const P3& a, const P3& b) {
  return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}

class SweepToolTest : public DrawingToolFixture {
 protected:
  // Clicks the profile with nothing selected, which starts tracing.
  void StartTracing() {
    ExpectConsumed(Click(tool, kProfileCentre));
    ASSERT_TRUE(tool.IsTracing());
    EXPECT_EQ(tool.Status().message, "Move to the first path edge.");
  }
  void Hover(const P3& a, const P3& b) { ExpectConsumed(Move(tool, Midpoint(a, b))); }
  size_t PathEdgeCount() const { return tool.PathEdges().size(); }
  // Every edge on the ground, in creation order; the profile's edges stand above it.
  void SelectGroundEdges() {
    for (const model::Edge& edge : Edges()) {
      if (edge.GetStart().GetPosition().z == 0 && edge.GetEnd().GetPosition().z == 0) {
        ASSERT_TRUE(edit_context->selection.Add(edge).has_value());
      }
    }
  }

  SweepTool tool;
};

TEST_F(SweepToolTest, HoverOutlinesTheProfileAndADragAlongTheEdgesSweeps) {
  BuildModel([](model::ModelBuilder& builder) {
    AddEdgeChains(builder, {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}});
    AddStandingProfile(builder);
  });
  Hover(kProfileCentre, kProfileCentre);
  EXPECT_EQ(tool.Status().message, "Click a profile to trace a path, or preselect the path first.");
  const std::vector<drawing::OverlayWorldPath> outline = DrawnPaths(tool);
  ASSERT_EQ(outline.size(), 1u);
  EXPECT_EQ(outline.front().points.size(), 5u);
  EXPECT_EQ(outline.front().style.color, (drawing::OverlayColor{0.1f, 0.5f, 1.0f, 1.0f}));

  // Press on the profile, drag along both edges, release at the far end.
  ExpectConsumed(ButtonDown(tool, Screen(kProfileCentre)));
  ASSERT_TRUE(tool.IsTracing());
  Hover({0, 0, 0}, {1, 0, 0});
  Hover({1, 0, 0}, {2, 0, 0});
  // The preview's faces, then the path drawn over them.
  const std::vector<drawing::OverlayWorldPath> preview = DrawnPaths(tool);
  ASSERT_EQ(preview.size(), 11u);
  EXPECT_EQ(preview.back().points, (std::vector<P3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
  const ToolResult released = ButtonUp(tool, Screen(Midpoint({1, 0, 0}, {2, 0, 0})));
  ExpectConsumed(released);
  EXPECT_TRUE(released->changes.has_value());
  EXPECT_FALSE(tool.IsTracing());
  // Two caps and four sides along each of the two edges.
  EXPECT_EQ(Faces().size(), 10u);
}

TEST_F(SweepToolTest, TracingGrowsAlongAChainAndShrinksBack) {
  BuildModel([](model::ModelBuilder& builder) {
    AddEdgeChains(builder, {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}}});
    AddStandingProfile(builder);
  });
  StartTracing();
  Hover({0, 0, 0}, {1, 0, 0});
  ASSERT_EQ(PathEdgeCount(), 1u);
  EXPECT_EQ(tool.PathPoints(), (std::vector<P3>{{0, 0, 0}, {1, 0, 0}}));
  EXPECT_TRUE(tool.Preview().has_value());
  EXPECT_EQ(tool.Status().message, "Trace connected edges; click to finish.");
  // An edge three along a chain without forks takes the edges before it too.
  Hover({3, 0, 0}, {3, 1, 0});
  EXPECT_EQ(PathEdgeCount(), 4u);
  EXPECT_EQ(tool.PathPoints().back(), (P3{3, 1, 0}));
  // Hovering an edge of the path cuts the path back to it.
  Hover({1, 0, 0}, {2, 0, 0});
  EXPECT_EQ(PathEdgeCount(), 2u);
  EXPECT_EQ(tool.PathPoints().size(), 3u);
  EXPECT_TRUE(tool.Preview().has_value());

  ExpectConsumed(Press(tool, Key::kBackspace));
  EXPECT_EQ(PathEdgeCount(), 1u);
  ExpectConsumed(Press(tool, Key::kBackspace));
  EXPECT_EQ(PathEdgeCount(), 0u);
  EXPECT_TRUE(tool.PathPoints().empty());
  EXPECT_FALSE(tool.Preview().has_value());
  EXPECT_EQ(tool.Status().message, "Move to the first path edge.");
}

TEST_F(SweepToolTest, TracingNeverCrossesAForkOnItsOwn) {
  BuildModel([](model::ModelBuilder& builder) {
    AddEdgeChains(builder, {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, {{2, 0, 0}, {2, 1.5, 0}}});
    AddStandingProfile(builder);
  });
  StartTracing();
  Hover({0, 0, 0}, {1, 0, 0});
  ASSERT_EQ(PathEdgeCount(), 1u);
  const auto faces_before = Faces().size();
  Hover({3, 0, 0}, {4, 0, 0});
  EXPECT_EQ(PathEdgeCount(), 1u);
  EXPECT_EQ(tool.Status().message, kTraceRefusal);
  EXPECT_TRUE(tool.Status().error);
  // Enter with the refusal pending sweeps nothing.
  ExpectConsumed(Press(tool, Key::kEnter));
  EXPECT_EQ(Faces().size(), faces_before);
  EXPECT_TRUE(tool.IsTracing());
  // Touching the branch's first edge explicitly goes on.
  Hover({1, 0, 0}, {2, 0, 0});
  Hover({2, 0, 0}, {3, 0, 0});
  EXPECT_EQ(PathEdgeCount(), 3u);
  EXPECT_FALSE(tool.Status().error);
}

TEST_F(SweepToolTest, AClosedTracedPathShowsTheNoticeAndStillSweeps) {
  BuildModel([](model::ModelBuilder& builder) {
    AddEdgeChains(builder, {{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}}, {{2, 2, 0}, {3, 3, 0}}});
    AddStandingProfile(builder);
  });
  StartTracing();
  Hover({0, 0, 0}, {2, 0, 0});
  Hover({2, 0, 0}, {2, 2, 0});
  Hover({2, 2, 0}, {0, 2, 0});
  Hover({0, 2, 0}, {0, 0, 0});
  ASSERT_EQ(PathEdgeCount(), 4u);
  EXPECT_EQ(tool.PathPoints().front(), tool.PathPoints().back());
  EXPECT_FALSE(tool.Status().error);
  Hover({2, 2, 0}, {3, 3, 0});
  EXPECT_EQ(tool.Status().message, SweepTool::kClosedPathNotice);
  EXPECT_EQ(PathEdgeCount(), 4u);

  const ToolResult committed = ButtonDown(tool, Screen(Midpoint({2, 2, 0}, {3, 3, 0})));
  ExpectConsumed(committed);
  ASSERT_TRUE(committed->changes.has_value());
  EXPECT_FALSE(tool.IsTracing());
  EXPECT_FALSE(tool.Profile().has_value());
  // A ring of four straight pieces, each a side face per profile edge, and no caps.
  EXPECT_EQ(Faces().size(), 16u);
}

TEST_F(SweepToolTest, SelectedRectangleIsTriedInItsSecondDirection) {
  BuildModel([](model::ModelBuilder& builder) {
    // Listed so that the first edge from the start corner runs along the profile's plane.
    AddEdgeChains(builder, {{{0, 0, 0}, {0, 1, 0}, {2, 1, 0}, {2, 0, 0}, {0, 0, 0}}});
    AddStandingProfile(builder);
  });
  SelectGroundEdges();

  Hover(kProfileCentre, kProfileCentre);
  ASSERT_TRUE(tool.Profile().has_value());
  ASSERT_TRUE(tool.Preview().has_value()) << tool.Status().message;
  EXPECT_EQ(tool.PathPoints().front(), (P3{0, 0, 0}));
  EXPECT_EQ(tool.PathPoints()[1], (P3{2, 0, 0}));
  EXPECT_EQ(tool.Status().message, "Click the profile to sweep along the selected path.");
  EXPECT_FALSE(tool.Status().error);

  const ToolResult committed = ButtonDown(tool, Screen(kProfileCentre));
  ExpectConsumed(committed);
  EXPECT_TRUE(committed->changes.has_value());
  EXPECT_EQ(Faces().size(), 16u);
}

TEST_F(SweepToolTest, SelectionsThatAreNoPathAreRefused) {
  struct SelectionCase {
    const char* name;
    std::vector<std::vector<P3>> chains;
    std::string message;
  };
  const std::vector<SelectionCase> cases = {
      {"a branch",
       {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {1, 1, 0}}},
       "The selected path branches; select a single chain or loop."},
      {"two chains",
       {{{0, 0, 0}, {1, 0, 0}}, {{2, 0, 0}, {3, 0, 0}}},
       "Select one connected path without disconnected edges."},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    BuildModel([&](model::ModelBuilder& builder) {
      AddEdgeChains(builder, c.chains);
      AddStandingProfile(builder);
    });
    SelectGroundEdges();
    const auto faces_before = Faces().size();
    Hover(kProfileCentre, kProfileCentre);
    EXPECT_EQ(tool.Status().message, c.message);
    EXPECT_TRUE(tool.Status().error);
    ExpectConsumed(ButtonDown(tool, Screen(kProfileCentre)));
    EXPECT_FALSE(tool.IsTracing());
    EXPECT_EQ(Faces().size(), faces_before);
  }
}

TEST_F(SweepToolTest, AModelChangeWhileTracingStartsOver) {
  BuildModel([](model::ModelBuilder& builder) {
    AddEdgeChains(builder, {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}});
    AddStandingProfile(builder);
  });
  StartTracing();
  Hover({0, 0, 0}, {1, 0, 0});
  EditWithKernel([](const model::Entities& entities, const model::ModelOperation& operation) {
    ASSERT_TRUE(entities.AddEdge(operation, P3{5, 5, 0}, P3{6, 5, 0}, std::nullopt, {}).has_value());
  });
  const ToolResult moved = Move(tool, Midpoint({1, 0, 0}, {2, 0, 0}));
  ASSERT_TRUE(moved.has_value());
  EXPECT_FALSE(moved->consumed);
  EXPECT_FALSE(tool.IsTracing());
  EXPECT_TRUE(tool.PathPoints().empty());
}

}  // namespace
}  // namespace tools::test
