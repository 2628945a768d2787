/*
 * Checks the preview geometry collected for a set of selected elements, and how it is placed while
 * they move. Attached segments carry a flag for each end, so that neighbours of a moving edge
 * stretch instead of jumping. Containers give content segments up to a limit and boxes beyond it,
 * and camera-facing components mark their part of those points as a run that is turned when
 * placed. Each test calls Build first, since the fixture has no model before that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "BuilderShapes.h"
#include "model/ComponentDefinition.h"
#include "model/ComponentInstance.h"
#include "model/Group.h"
#include "model/Guide.h"
#include "model/Layer.h"
#include "model/Model.h"
#include "tools/ElementOutline.h"

namespace {

using model::test::P3;
using Transform = cgmath::Affine3<double>;

// In the root: the unit square face a b c d with a hidden edge hanging on b and an edge on a hidden layer hanging on
// a; a guide point; a group holding `group_edges` loose edges and a camera-facing component; and that component
// placed on its own.
class ElementOutlineTest : public testing::Test {
 protected:
  // May run more than once in a test: each call replaces the model, takes new handles from it and
  // rebuilds the view's queries, so nothing from the earlier model stays in use.
  void Build(int group_edges) {
    model::ModelBuilder builder;
    const model::Entities root = builder.RootEntities();
    const auto vertex = [&](const model::Entities& in, P3 p) { return builder.AddVertex(in, p); };
    const model::Vertex a = vertex(root, {0, 0, 0}), b = vertex(root, {1, 0, 0}), c = vertex(root, {1, 1, 0}),
                        d = vertex(root, {0, 1, 0});
    const model::Loop loop = model::test::AddLoopThrough(builder, root, {a, b, c, d});
    face_ = builder.AddFace(root, std::vector{loop}, std::nullopt, false, std::nullopt);
    hidden_edge_ = builder.AddEdge(root, b, vertex(root, {1, -1, 0}), std::nullopt, false, false, true);
    const model::Edge layered = builder.AddEdge(root, a, vertex(root, {-1, 0, 0}), std::nullopt, false, false, false);
    const model::Layer off = builder.AddLayer("Off", model::Color{1, 1, 1, 1}, false);
    EXPECT_TRUE(builder.SetElementLayer(layered, off).has_value());
    guide_ = builder.AddGuide(root, {3, 3, 0}, {0, 0, 0}, false);

    // One definition is used twice: inside the holder at y = 5 and directly in the root at y = 20.
    // Its only content is a unit edge along blue, which makes its placed points easy to predict.
    const model::ComponentDefinition sign = builder.AddComponentDefinition("Sign");
    builder.SetDefinitionFacingCamera(sign, true);
    const model::Entities sign_contents = sign.GetEntities();
    builder.AddEdge(sign_contents, vertex(sign_contents, {0, 0, 0}), vertex(sign_contents, {0, 0, 1}), std::nullopt,
                    false, false, false);
    const model::ComponentDefinition holder = builder.AddComponentDefinition("Holder");
    const model::Entities held = holder.GetEntities();
    // The edges are one unit apart and share no vertices, so each adds exactly one segment to the
    // group's contents.
    for (int i = 0; i < group_edges; ++i) {
      builder.AddEdge(held, vertex(held, {double(i), 0, 0}), vertex(held, {double(i), 1, 0}), std::nullopt, false,
                      false, false);
    }
    builder.AddComponentInstance(held, "Nested sign", sign, Transform::Translation({0, 5, 0}), std::nullopt, false);
    group_ = builder.AddGroup(root, "Holder", holder, Transform::Translation({10, 0, 0}), std::nullopt, false);
    sign_ = builder.AddComponentInstance(root, "Sign", sign, Transform::Translation({0, 20, 0}), std::nullopt, false);

    auto built = builder.Build();
    ASSERT_TRUE(built.has_value()) << built.error().message;
    model_.emplace(std::move(*built));
    root_ = *model::InstancePath::Root(*model_);
    ASSERT_TRUE(view_.RebuildQueries(*model_).has_value());
    // The edges follow the loop, so edges_[0] runs from a to b.
    edges_ = face_->GetOuterLoop().GetEdgeUses();
  }

  tools::ElementOutline Collect(std::vector<model::DrawingElement> elements) {
    return tools::CollectElementOutline(elements, *root_, view_, std::nullopt);
  }

  // The attached points as (point, moving) pairs, sorted for comparison.
  static std::vector<std::pair<P3, bool>> Attached(const tools::ElementOutline& outline) {
    std::vector<std::pair<P3, bool>> pairs;
    // The two arrays run in parallel: attached_moving[i] tells whether attached_points[i] goes
    // with the selection. Two points in a row form one segment.
    for (size_t i = 0; i < outline.attached_points.size(); ++i) {
      pairs.emplace_back(outline.attached_points[i], outline.attached_moving[i]);
    }
    return pairs;
  }

  std::optional<model::Model> model_;
  std::optional<model::InstancePath> root_;
  viewport::View view_;
  std::optional<model::Face> face_;
  std::optional<model::Edge> hidden_edge_;
  std::optional<model::Guide> guide_;
  std::optional<model::Group> group_;
  std::optional<model::ComponentInstance> sign_;
  std::vector<model::EdgeUse> edges_;
};

TEST_F(ElementOutlineTest, MovingOneEdgeStretchesItsNeighbours) {
  Build(1);
  // The first edge runs a (0, 0, 0) to b (1, 0, 0); its neighbours are d-a and b-c.
  const tools::ElementOutline outline = Collect({edges_[0].GetEdge()});
  // Three segments of two points: a-b with both ends moving, b-c where only b moves, and d-a where
  // only a moves. The corners c and d stay, which stretches the two neighbours.
  EXPECT_EQ(Attached(outline), (std::vector<std::pair<P3, bool>>{{{0, 0, 0}, true},
                                                                 {{1, 0, 0}, true},
                                                                 {{1, 0, 0}, true},
                                                                 {{1, 1, 0}, false},
                                                                 {{0, 1, 0}, false},
                                                                 {{0, 0, 0}, true}}));
  // The highlight holds the selected edge alone, not the neighbours it stretches.
  EXPECT_EQ(outline.highlight_points, (std::vector<P3>{{0, 0, 0}, {1, 0, 0}}));
  EXPECT_TRUE(outline.content_segments.empty());

  // Revealing hidden geometry adds one segment to the three: points 6 and 7 are the hidden edge's
  // end on b, which moves, and its far end, which stays.
  view_.SetShowHiddenGeometry(true);
  const tools::ElementOutline revealed = Collect({edges_[0].GetEdge()});
  EXPECT_EQ(revealed.attached_points.size(), 8u) << "the hidden edge on b joins; the one on a hidden layer never";
  EXPECT_EQ(revealed.attached_points[6], (P3{1, 0, 0}));
  EXPECT_FALSE(revealed.attached_moving[7]);
}

TEST_F(ElementOutlineTest, ASelectedFaceMovesAllItsEdges) {
  Build(1);
  const tools::ElementOutline outline = Collect({*face_});
  // Four edges of two points each. Every corner belongs to the face, so there is no fixed end, and
  // the two edges hanging on a and b are left out because they are not shown.
  EXPECT_EQ(outline.attached_points.size(), 8u);
  EXPECT_TRUE(std::ranges::all_of(outline.attached_moving, [](bool moving) { return moving; }));
  EXPECT_EQ(outline.highlight_points.size(), 8u);
}

TEST_F(ElementOutlineTest, AGuidePointMovesAsASegmentOfNoLength) {
  Build(1);
  const tools::ElementOutline outline = Collect({*guide_});
  EXPECT_EQ(outline.guide_points, (std::vector<P3>{{3, 3, 0}}));
  // A guide point has no length, so it is listed twice to fit the layout of two points per
  // segment.
  EXPECT_EQ(Attached(outline), (std::vector<std::pair<P3, bool>>{{{3, 3, 0}, true}, {{3, 3, 0}, true}}));
  EXPECT_TRUE(outline.highlight_points.empty());
}

TEST_F(ElementOutlineTest, ContainerContentsAreCollectedUpToTheLimitThenBoxed) {
  struct Case {
    int group_edges;
    size_t points;
  };
  // 1023 loose edges and the sign's edge make 1024 segments; one more edge passes the limit, and the group is
  // drawn as the box of its contents (12 edges) plus the box of the nested sign (12 edges).
  for (const Case& c : std::vector<Case>{{1023, 2048}, {1024, 48}}) {
    SCOPED_TRACE(c.group_edges);
    Build(c.group_edges);
    const tools::ElementOutline outline = Collect({*group_});
    EXPECT_EQ(outline.content_segments.size(), c.points);
    ASSERT_EQ(outline.facing_runs.size(), 1u);
    // Not top level, because the selected element is the group and the sign is only nested in it.
    EXPECT_FALSE(outline.facing_runs[0].top_level);
    EXPECT_EQ(outline.facing_runs[0].end, c.points);
    // The run is the sign's own part at the end of the list: the two points of its edge, or the 24
    // points of its box once the limit is passed.
    EXPECT_EQ(outline.facing_runs[0].end - outline.facing_runs[0].first, c.points == 2048 ? 2u : 24u);
    // The group's shift of 10 along red and the sign's 5 along green inside it combine to (10, 5,
    // 0).
    EXPECT_EQ(outline.facing_runs[0].transform, Transform::Translation({10, 5, 0}));
  }
}

TEST_F(ElementOutlineTest, ACameraFacingComponentMakesARunOnlyOutsideFacingContexts) {
  Build(1);
  const tools::ElementOutline selected = Collect({*sign_});
  ASSERT_EQ(selected.facing_runs.size(), 1u);
  // Here the sign is itself the selected element, so its run is top level. Its unit edge is moved
  // by 20 along green.
  EXPECT_TRUE(selected.facing_runs[0].top_level);
  EXPECT_EQ(selected.content_segments, (std::vector<P3>{{0, 20, 0}, {0, 20, 1}}));

  // With the sign as the open context and nothing selected, the context itself must not add a run.
  const model::InstancePath inside_sign = *root_->Append(*sign_);
  const std::vector<model::DrawingElement> nothing_facing;
  const tools::ElementOutline inside = tools::CollectElementOutline(nothing_facing, inside_sign, view_, std::nullopt);
  EXPECT_TRUE(inside.facing_runs.empty());
}

TEST_F(ElementOutlineTest, PlacingMovesEveryPointAndKeepsFacingRunsTurnedToTheCamera) {
  Build(1);
  const tools::ElementOutline outline = Collect({*group_});
  const Transform shift = Transform::Translation({0, 0, 2});
  const std::vector<P3> placed =
      tools::TransformPreviewPoints(outline.content_segments, outline.facing_runs, shift, view_, view_.GetCamera());
  ASSERT_EQ(placed.size(), outline.content_segments.size());
  // The first loose edge runs from (0, 0, 0) to (0, 1, 0) in the group, which stands at x = 10.
  // The shift then lifts both ends to z = 2. No turning is involved, so the comparison is exact.
  EXPECT_EQ(placed[0], (P3{10, 0, 2}));
  EXPECT_EQ(placed[1], (P3{10, 1, 2}));
  // The sign's vertical edge stands on its own origin, which only the shift moves: turning keeps it in place.
  const tools::FacingRun& run = outline.facing_runs[0];
  EXPECT_NEAR(placed[run.first].x, 10, 1e-9);
  EXPECT_NEAR(placed[run.first].y, 5, 1e-9);
  EXPECT_NEAR(placed[run.first].z, 2, 1e-9);
  // Turning is about the upright axis through the sign's origin, so the top of its unit edge ends
  // at 1 + 2 = 3. These points go through a rotation and are compared with a tolerance.
  EXPECT_NEAR(placed[run.first + 1].z, 3, 1e-9);
}

}  // namespace
