// Tests of drawing the edges where faces cross or overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "EditTestSupport.h"
#include "SolidScenes.h"
#include "model/ComponentDefinition.h"
#include "model/Edge.h"
#include "model/EdgeInsertionResult.h"
#include "model/Face.h"
#include "model/FaceFill.h"
#include "model/IntersectFaces.h"
#include "model/Vertex.h"
#include "solids/detail/IntersectFacesGeometry.h"

namespace model {
namespace {

using test::Affine;
using test::P3;

// The end points of edges, each pair in ascending order, the list sorted.
std::vector<std::pair<P3, P3>> Segments(const std::vector<Edge>& edges) {
  std::vector<std::pair<P3, P3>> segments;
  for (const Edge& edge : edges) {
    P3 a = edge.GetStart().GetPosition();
    P3 b = edge.GetEnd().GetPosition();
    if (std::tie(b.x, b.y, b.z) < std::tie(a.x, a.y, a.z)) std::swap(a, b);
    segments.emplace_back(a, b);
  }
  std::ranges::sort(segments, [](const auto& l, const auto& r) {
    return std::tie(l.first.x, l.first.y, l.first.z, l.second.x, l.second.y, l.second.z) <
           std::tie(r.first.x, r.first.y, r.first.z, r.second.x, r.second.y, r.second.z);
  });
  return segments;
}

// A face in the root context, and a group holding one face that crosses it.
struct CrossingScene {
  CrossingScene(const std::vector<std::vector<P3>>& target_loops, const std::vector<std::vector<P3>>& other_loops,
                const Affine& other_placement = {})
      : CrossingScene(test::SolidSceneBuilder(), target_loops, other_loops, other_placement) {}

  CrossingScene(test::SolidSceneBuilder scene, const std::vector<std::vector<P3>>& target_loops,
                const std::vector<std::vector<P3>>& other_loops, const Affine& other_placement)
      : target_face(test::SolidShapes(scene.Builder(), scene.Builder().RootEntities()).AddFace(target_loops)),
        other_definition(scene.Builder().AddComponentDefinition("")),
        other_face(test::SolidShapes(scene.Builder(), other_definition.GetEntities()).AddFace(other_loops)),
        other(scene.Builder().AddGroup(scene.Builder().RootEntities(), "", other_definition, other_placement,
                                       std::nullopt, false)),
        model(scene.Build()) {}

  FaceOccurrence Target() const { return {target_face, {}, 0}; }
  FaceOccurrence Other(const Affine& transform) const { return {other_face, transform, 0}; }

  Face target_face;
  ComponentDefinition other_definition;
  Face other_face;
  Group other;
  std::optional<Model> model;
};

const std::vector<std::vector<P3>> kSquare{{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}};
// In the plane x = 1, reaching past the square on both sides.
const std::vector<std::vector<P3>> kWall{{{1, -1, -1}, {1, 3, -1}, {1, 3, 1}, {1, -1, 1}}};

TEST(IntersectFacesTest, DrawsWhereFacesCrossAndNothingElse) {
  // A 4 by 4 square with a 2 by 2 hole in its middle.
  const std::vector<std::vector<P3>> holed{{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}},
                                           {{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}}};
  const std::vector<std::vector<P3>> wall_at_2{{{2, -1, -1}, {2, 5, -1}, {2, 5, 1}, {2, -1, 1}}};
  // Standing on the square's edge x = 0.
  const std::vector<std::vector<P3>> wall_on_edge{{{0, -1, 0}, {0, 3, 0}, {0, 3, 1}, {0, -1, 1}}};
  struct Row {
    const char* name;
    std::vector<std::vector<P3>> target;
    std::vector<std::vector<P3>> other;
    Affine placement;
    std::vector<std::pair<P3, P3>> edges;
    size_t faces;
  };
  const Row rows[] = {
      {"a wall across the square", kSquare, kWall, {}, {{{1, 0, 0}, {1, 2, 0}}}, 2},
      {"the wall placed by its group",
       kSquare,
       kWall,
       Affine::Translation({0.5, 0, 0}),
       {{{1.5, 0, 0}, {1.5, 2, 0}}},
       2},
      {"a wall through the hole", holed, wall_at_2, {}, {{{2, 0, 0}, {2, 1, 0}}, {{2, 3, 0}, {2, 4, 0}}}, 2},
      {"a wall along an existing edge", kSquare, wall_on_edge, {}, {}, 1},
      {"a wall beside the square", kSquare, kWall, Affine::Translation({5, 0, 0}), {}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CrossingScene s(row.target, row.other, row.placement);
    auto operation = s.model->BeginOperation("Intersect");
    const std::vector<FaceOccurrence> faces{s.Target()};
    const std::vector<FaceOccurrence> others{s.Other(row.placement)};
    auto edges = IntersectFaces(s.model->GetRootEntities(), *operation, faces, others);
    ASSERT_TRUE(edges.has_value()) << edges.error().message;
    test::ExpectValidModel(*s.model);
    EXPECT_EQ(Segments(*edges), row.edges);
    EXPECT_EQ(s.model->GetRootEntities().GetFaces().size(), row.faces);
    // The other face's own context is read, never changed.
    EXPECT_EQ(test::ContentsOf(s.other).GetEdges().size(), 4u);
  }
}

using Loops = std::vector<std::vector<P3>>;

// Faces in the root context and a group of faces crossing them.
struct FacesAndCutters {
  FacesAndCutters(const std::vector<Loops>& targets, const std::vector<Loops>& cutters) {
    test::SolidSceneBuilder scene;
    test::SolidShapes root(scene.Builder(), scene.Builder().RootEntities());
    for (const Loops& loops : targets) this->targets.push_back({root.AddFace(loops), {}, 0});
    const ComponentDefinition definition = scene.Builder().AddComponentDefinition("");
    test::SolidShapes inside(scene.Builder(), definition.GetEntities());
    for (const Loops& loops : cutters) this->cutters.push_back({inside.AddFace(loops), {}, 0});
    scene.Builder().AddGroup(scene.Builder().RootEntities(), "", definition, {}, std::nullopt, false);
    model.emplace(scene.Build());
  }

  std::vector<FaceOccurrence> targets;
  std::vector<FaceOccurrence> cutters;
  std::optional<Model> model;
};

// Each face of the context as its area and the corners of its loops, rounded and sorted, the list sorted: equal
// for two contexts holding the same faces.
std::vector<std::pair<int64_t, std::vector<std::array<int64_t, 3>>>> FaceOutlines(const Entities& context) {
  const auto round = [](double value) { return std::llround(value * 1e9); };
  std::vector<std::pair<int64_t, std::vector<std::array<int64_t, 3>>>> faces;
  for (const Face& face : context.GetFaces()) {
    auto& [area, corners] = faces.emplace_back(round(face.GetArea({})), std::vector<std::array<int64_t, 3>>{});
    for (const std::vector<P3>& loop : face.LoopPolygons({})) {
      for (const P3& p : loop) corners.push_back({round(p.x), round(p.y), round(p.z)});
    }
    std::ranges::sort(corners);
  }
  std::ranges::sort(faces);
  return faces;
}

// Faces crossed by several others are split by all their segments in one pass: the faces must be those that drawing
// the same edges one after another leaves.
TEST(IntersectFacesTest, FacesCutByManySegmentsAreThoseOfDrawingThemOneByOne) {
  const Loops holed{{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}}};
  const Loops big_square{{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}};
  const auto wall_x = [](double x) { return Loops{{{x, -1, -1}, {x, 5, -1}, {x, 5, 1}, {x, -1, 1}}}; };
  const auto wall_y = [](double y) { return Loops{{{-1, y, -1}, {5, y, -1}, {5, y, 1}, {-1, y, 1}}}; };
  // The four sides of a box standing through z = 0 over [1, 3] by [1, 3].
  const std::vector<Loops> box_sides{{{{1, 1, -1}, {3, 1, -1}, {3, 1, 1}, {1, 1, 1}}},
                                     {{{1, 3, -1}, {1, 3, 1}, {3, 3, 1}, {3, 3, -1}}},
                                     {{{1, 1, -1}, {1, 1, 1}, {1, 3, 1}, {1, 3, -1}}},
                                     {{{3, 1, -1}, {3, 3, -1}, {3, 3, 1}, {3, 1, 1}}}};
  struct Row {
    const char* name;
    std::vector<Loops> targets;
    std::vector<Loops> cutters;
    size_t faces;
  };
  const Row rows[] = {
      {"two walls crossing inside the square", {kSquare}, {wall_x(1), wall_y(1)}, 4},
      {"a wall across both triangles of a flat square",
       {{{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}}, {{{0, 0, 0}, {2, 2, 0}, {0, 2, 0}}}},
       {wall_x(1)},
       4},
      {"a box standing through the square", {big_square}, box_sides, 2},
      {"two walls through the hole of a square", {holed}, {wall_x(2), wall_y(2)}, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FacesAndCutters cut(row.targets, row.cutters);
    const Entities root = cut.model->GetRootEntities();
    auto operation = cut.model->BeginOperation("Intersect");
    auto edges = IntersectFaces(root, *operation, cut.targets, cut.cutters);
    ASSERT_TRUE(edges.has_value()) << edges.error().message;
    ASSERT_TRUE(operation->Commit().has_value());
    test::ExpectValidModel(*cut.model);
    EXPECT_EQ(root.GetFaces().size(), row.faces);

    FacesAndCutters drawn(row.targets, row.cutters);
    auto drawing = drawn.model->BeginOperation("Draw");
    for (const auto& [start, end] : Segments(*edges)) {
      ASSERT_TRUE(drawn.model->GetRootEntities().AddEdge(*drawing, start, end, std::nullopt, FaceFill{.fill = true}));
    }
    ASSERT_TRUE(drawing->Commit().has_value());
    EXPECT_EQ(FaceOutlines(root), FaceOutlines(drawn.model->GetRootEntities()));
  }
}

// A face tilted from the square's plane by angles down to just above the parallel test: the line of the two planes
// comes from a division by the squared sine of the angle, so it must stay finite.
TEST(IntersectFacesTest, NearlyParallelFacesLeaveOnlyFinitePositions) {
  for (const double slope : {1e-3, 1e-6, 1e-8, 2e-9}) {
    SCOPED_TRACE(slope);
    // The plane z = slope * (x - 1), crossing the square's plane along x = 1.
    const std::vector<std::vector<P3>> tilted{
        {{-1, -1, -2 * slope}, {3, -1, 2 * slope}, {3, 3, 2 * slope}, {-1, 3, -2 * slope}}};
    CrossingScene s(kSquare, tilted);
    auto operation = s.model->BeginOperation("Intersect");
    const std::vector<FaceOccurrence> faces{s.Target()};
    const std::vector<FaceOccurrence> others{s.Other({})};
    auto edges = IntersectFaces(s.model->GetRootEntities(), *operation, faces, others);
    ASSERT_TRUE(edges.has_value()) << edges.error().message;
    ASSERT_TRUE(operation->Commit().has_value());
    for (const Vertex& vertex : s.model->GetRootEntities().GetVertices()) {
      EXPECT_TRUE(cgmath::IsFinite(vertex.GetPosition())) << vertex.GetId().GetValue();
    }
    test::ExpectValidModel(*s.model);
  }
}

// Two facets folded along a shared edge, crossed by a face at a slight angle to both, near the origin and far from
// it: the segments the two facets give end at one point where the shared edge crosses the face, not at two points
// of their own lines a rounding over the angle apart, which would leave an edge of a nanometre between them.
TEST(IntersectFacesTest, FacetsBesideAnEdgeEndTheirCrossingsAtOnePointOnIt) {
  for (const double x : {0.0, 1e4, 5e4, 99990.0}) {
    SCOPED_TRACE(x);
    const P3 p{x, 0, 0};
    const P3 q{x + 0.3, 1, 0.01};
    test::SolidSceneBuilder scene;
    test::SolidShapes facets(scene.Builder(), scene.Builder().RootEntities());
    const Face first = facets.AddFace({{p, q, {x + 1, 0.2, 0.002}}});
    const Face second = facets.AddFace({{q, p, {x - 0.8, 0.6, 0.003}}});
    const ComponentDefinition definition = scene.Builder().AddComponentDefinition("");
    const Face crossing =
        test::SolidShapes(scene.Builder(), definition.GetEntities())
            .AddFace({{{x - 2, -2, 0.0049}, {x + 2, -2, 0.0051}, {x + 2, 3, 0.0052}, {x - 2, 3, 0.005}}});
    const Model model = scene.Build();
    const std::vector<FaceOccurrence> occurrences{{first, {}, 0}, {second, {}, 0}, {crossing, {}, 0}};
    const auto faces = detail::CollectIntersectionFaces(first.GetState().lock(), occurrences);
    ASSERT_TRUE(faces.has_value());
    ASSERT_TRUE((*faces)[0] && (*faces)[1] && (*faces)[2]);
    std::vector<detail::IntersectionSegment> from_first;
    std::vector<detail::IntersectionSegment> from_second;
    EXPECT_FALSE(detail::IntersectFacePair(*(*faces)[0], *(*faces)[2], from_first));
    EXPECT_FALSE(detail::IntersectFacePair(*(*faces)[1], *(*faces)[2], from_second));
    ASSERT_EQ(from_first.size(), 1u);
    ASSERT_EQ(from_second.size(), 1u);
    const std::vector<P3> first_ends{from_first[0].start, from_first[0].end};
    const std::vector<P3> second_ends{from_second[0].start, from_second[0].end};
    const bool shared = std::ranges::any_of(
        first_ends, [&](const P3& end) { return std::ranges::find(second_ends, end) != second_ends.end(); });
    EXPECT_TRUE(shared) << from_first[0].start.x - x << " " << from_first[0].end.x - x << " against "
                        << from_second[0].start.x - x << " " << from_second[0].end.x - x;
  }
}

TEST(IntersectFacesTest, PairsThatAreNeverIntersected) {
  CrossingScene s(kSquare, kWall);
  const Entities root = s.model->GetRootEntities();
  const FaceOccurrence wall = s.Other({});
  struct Row {
    const char* name;
    std::vector<FaceOccurrence> faces;
  };
  const Row rows[] = {
      {"the same face twice in one list", {s.Target(), s.Target()}},
      {"faces of one selected group", {{s.target_face, {}, 7}, {wall.face, wall.transform, 7}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const test::StateSnapshot before = test::Snapshot(*s.model->GetState());
    auto operation = s.model->BeginOperation("Intersect");
    auto edges = IntersectFaces(root, *operation, row.faces, row.faces);
    ASSERT_TRUE(edges.has_value()) << edges.error().message;
    EXPECT_TRUE(edges->empty());
    EXPECT_EQ(test::FirstDifference(before, test::Snapshot(*s.model->GetState())), "");
    EXPECT_FALSE(operation->HasChanges());
    operation->Abort();
  }
  // Self mode over both faces with no group numbers does cut the square.
  auto operation = s.model->BeginOperation("Intersect");
  const std::vector<FaceOccurrence> both{s.Target(), wall};
  auto edges = IntersectFaces(root, *operation, both, both);
  ASSERT_TRUE(edges.has_value()) << edges.error().message;
  EXPECT_EQ(Segments(*edges), (std::vector<std::pair<P3, P3>>{{{1, 0, 0}, {1, 2, 0}}}));
}

TEST(IntersectFacesTest, RefusalsChangeNothing) {
  CrossingScene s(kSquare, kWall);
  CrossingScene elsewhere(kSquare, kWall);
  const Entities root = s.model->GetRootEntities();
  const uint64_t wall_id = s.other_face.GetId().GetValue();
  struct Row {
    const char* name;
    std::vector<FaceOccurrence> others;
    ModelError expected;
  };
  const Row rows[] = {
      {"a face of another model",
       {elsewhere.Other({})},
       ModelError::InvalidEntity("an intersected face belongs to another model or is deleted",
                                 elsewhere.other_face.GetId())},
      {"a transform that cannot be inverted",
       {s.Other(Affine::Scaling(1, 1, 1e-16))},
       ModelError(ModelError::kInvalidArgument, "an intersected face has an unsupported transform", {wall_id})},
      {"a transform that is not finite",
       {s.Other(Affine::Translation({std::nan(""), 0, 0}))},
       ModelError(ModelError::kInvalidArgument, "an intersected face has an unsupported transform", {wall_id})},
  };
  const std::vector<FaceOccurrence> faces{s.Target()};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const test::StateSnapshot before = test::Snapshot(*s.model->GetState());
    auto operation = s.model->BeginOperation("Intersect");
    auto edges = IntersectFaces(root, *operation, faces, row.others);
    ASSERT_FALSE(edges.has_value());
    EXPECT_EQ(edges.error(), row.expected);
    EXPECT_EQ(test::FirstDifference(before, test::Snapshot(*s.model->GetState())), "");
    operation->Abort();
  }
  auto stale = s.model->BeginOperation("Stale");
  stale->Abort();
  auto edges = IntersectFaces(root, *stale, faces, faces);
  ASSERT_FALSE(edges.has_value());
  EXPECT_EQ(edges.error().code, ModelError::kInvalidState);
}

}  // namespace
}  // namespace model
