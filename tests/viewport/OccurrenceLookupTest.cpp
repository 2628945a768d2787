// Tests of the searches over a query scene's occurrence indices (by ray, world box, screen square and nearness)
// and of the box tests under them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "QueryFixtures.h"
#include "detail/BoxQuery.h"
#include "detail/QueryScene.h"
#include "detail/RayQuery.h"
#include "detail/ScreenSquare.h"
#include "viewport/Projection.h"

namespace viewport::test {
namespace {

using Box = cgmath::BBox3<double>;
using Global = std::vector<uint64_t>;

std::unique_ptr<detail::QueryScene> LookupSceneOf(const model::Model& model) {
  auto scene = detail::BuildQueryScene(model, nullptr, nullptr);
  EXPECT_TRUE(scene.has_value());
  return std::move(*scene);
}

// The unit square face at the root (edges 0-3, face 0), and a definition of one diagonal edge from (0,0,0) to
// (1,1,0) placed three times: shifted by (10,0,0) (edge 4), turned a quarter about z at (20,0,0) (edge 5) and
// turned an eighth about z at (30,0,0) (edge 6).
model::Model BuildLookupModel() {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  AddSquareFace(builder, root, {0, 0, 0}, 1);
  const model::ComponentDefinition diagonal = builder.AddComponentDefinition("diagonal");
  AddLooseEdge(builder, diagonal.GetEntities(), {0, 0, 0}, {1, 1, 0});
  builder.AddComponentInstance(root, "shifted", diagonal, Transform::Translation({10, 0, 0}), std::nullopt, false);
  builder.AddComponentInstance(root, "quarter", diagonal, QuarterTurnAt({20, 0, 0}), std::nullopt, false);
  const Transform eighth = Transform::Translation({30, 0, 0}).Compose(Transform::Rotation({0, 0, 0}, {0, 0, 1}, 45));
  builder.AddComponentInstance(root, "eighth", diagonal, eighth, std::nullopt, false);
  return BuildModel(builder);
}

TEST(RayQueryTest, RaysMeetPaddedBoxesWithinTheirLimit) {
  const Box unit{{0, 0, 0}, {1, 1, 1}};
  constexpr double kUnbounded = std::numeric_limits<double>::infinity();
  struct Row {
    const char* name;
    P3 origin;
    V3 direction;
    double limit;
    bool hits;
  };
  const Row rows[] = {
      {"straight through", {0.5, 0.5, -1}, {0, 0, 1}, kUnbounded, true},
      {"along an axis 0.9e-7 beside a face", {1 + 0.9e-7, 0.5, -1}, {0, 0, 1}, kUnbounded, true},
      {"along an axis 1.1e-7 beside a face", {1 + 1.1e-7, 0.5, -1}, {0, 0, 1}, kUnbounded, false},
      {"box wholly behind the origin", {0.5, 0.5, 3}, {0, 0, 1}, kUnbounded, false},
      {"origin inside the box", {0.5, 0.5, 0.5}, {0, 0, 1}, kUnbounded, true},
      {"entering at parameter 3 with limit 2", {0.5, 0.5, -3}, {0, 0, 1}, 2, false},
      {"entering at parameter 3 with limit 4", {0.5, 0.5, -3}, {0, 0, 1}, 4, true},
      {"grazing an edge of the box", {1, 1, -1}, {0, 0, 1}, kUnbounded, true},
      {"diagonal miss", {2, 0, -1}, {0, 1, 1}, kUnbounded, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(detail::RayHitsBox({{row.origin, row.direction}, row.limit}, unit), row.hits);
  }
}

TEST(BoxQueryTest, BoxesOverlapWhenTheyTouchOrNearlyDo) {
  const Box unit{{0, 0, 0}, {1, 1, 1}};
  struct Row {
    const char* name;
    Box other;
    bool overlaps;
  };
  // The tolerance on x for two unit boxes is 3e-9.
  const Row rows[] = {
      {"sharing a face", {{1, 0, 0}, {2, 1, 1}}, true},
      {"sharing a corner", {{1, 1, 1}, {2, 2, 2}}, true},
      {"2.9e-9 apart", {{1 + 2.9e-9, 0, 0}, {2, 1, 1}}, true},
      {"3.1e-9 apart", {{1 + 3.1e-9, 0, 0}, {2, 1, 1}}, false},
      {"the empty box", Box::Empty(), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(detail::BoxesOverlap(unit, row.other), row.overlaps);
    EXPECT_EQ(detail::BoxesOverlap(row.other, unit), row.overlaps);
  }
}

TEST(OccurrenceLookupTest, AnIndexWithoutOccurrencesFindsNothing) {
  const detail::OccurrenceIndex unbuilt;
  EXPECT_TRUE(unbuilt.QueryRay({{{0, 0, 0}, {0, 0, 1}}}).empty());
  EXPECT_TRUE(unbuilt.QueryBox(Box{{-1e9, -1e9, -1e9}, {1e9, 1e9, 1e9}}).empty());
  EXPECT_TRUE(unbuilt.FindNear({{0, 0, 0}, 1e9}).empty());
}

TEST(OccurrenceLookupTest, SearchesFollowEachOccurrencesTransform) {
  const model::Model model = BuildLookupModel();
  const auto scene = LookupSceneOf(model);
  const detail::OccurrenceIndex& edges = scene->edge_index;
  struct Row {
    const char* name;
    P3 point;
    double radius;
    Global found;
  };
  const Row rows[] = {
      {"the root square's corner", {1, 1, 0}, 0, {1, 2}},
      {"the shifted diagonal", {10.5, 0.5, 0}, 0, {4}},
      {"the quarter turn's far end", {19, 1, 0}, 0, {5}},
      {"where the quarter turn's end lies untransformed", {21, 1, 0}, 0.1, {}},
      {"the radius reaches two occurrences", {15, 0.5, 0}, 5, {4, 5}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(edges.FindNear({row.point, row.radius}), row.found);
  }

  // Straight down through the root square, and through no face where the squares are not.
  EXPECT_EQ(scene->face_index.QueryRay({{{0.5, 0.5, 5}, {0, 0, -1}}}), Global{0});
  EXPECT_TRUE(scene->face_index.QueryRay({{{0.5, 0.5, 5}, {0, 0, 1}}}).empty());
  EXPECT_EQ(edges.QueryRay({{{19.5, 0.5, 5}, {0, 0, -1}}}), Global{5});
}

TEST(OccurrenceLookupTest, ItemsFoundOnlyThroughTheCarriedBoxesAreDropped) {
  const model::Model model = BuildLookupModel();
  const auto scene = LookupSceneOf(model);
  // The eighth turn lays the diagonal along +y from (30,0,0) to (30,1.414,0); its carried box spans x from about
  // 29.29 to 30.71, the exact one only x = 30.
  const Box beside{{30.3, 0.5, -1}, {30.5, 0.6, 1}};
  EXPECT_TRUE(scene->edge_index.QueryBox(beside).empty());
  EXPECT_EQ(scene->edge_index.QueryBox(Box{{29.9, 0.5, -1}, {30.1, 0.6, 1}}), Global{6});
  EXPECT_TRUE(scene->edge_index.FindNear({{30.4, 0.55, 0}, 0.05}).empty());
}

TEST(OccurrenceLookupTest, OneContextPlacedTwiceYieldsItsItemsTwice) {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  const model::ComponentDefinition square = AddSquareDefinition(builder, "square");
  builder.AddComponentInstance(root, "a", square, {}, std::nullopt, false);
  builder.AddComponentInstance(root, "b", square, {}, std::nullopt, false);
  const model::Model model = BuildModel(builder);
  const auto scene = LookupSceneOf(model);
  EXPECT_EQ(scene->edge_index.QueryBox(Box{{0, 0, 0}, {0, 0, 0}}), (Global{0, 3, 4, 7}));
  EXPECT_EQ(scene->face_index.FindNear({{0.5, 0.5, 0}, 0}), (Global{0, 1}));
}

TEST(ScreenSquareTest, ProjectedBoxesReachTheSquareConservatively) {
  // Looking down -y from (0,-10,0): the origin is at the centre of a 100 x 100 view.
  const camera::Camera camera = camera::Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, true, 90);
  const auto projection = Projection::Create(camera, {100, 100});
  ASSERT_TRUE(projection.has_value());
  struct Row {
    const char* name;
    cgmath::Point2<float> centre;
    float half_size;
    Box box;
    bool reaches;
  };
  const Row rows[] = {
      {"a point box under the centre, half size 0", {50, 50}, 0, {{0, 0, 0}, {0, 0, 0}}, true},
      {"a box beside the square", {50, 50}, 2, {{5, 0, 0}, {6, 0, 0}}, false},
      {"a box wholly behind the eye", {50, 50}, 2, {{-1, -20, -1}, {1, -15, 1}}, false},
      {"a box across the eye plane", {0, 0}, 0, {{5, -20, 5}, {6, 0, 6}}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const detail::ScreenSquare square{&*projection, row.centre, row.half_size};
    EXPECT_EQ(square.Overlaps(row.box), row.reaches);
  }

  const model::Model model = BuildLookupModel();
  const auto scene = LookupSceneOf(model);
  // (10.5, 0, 0) lies off the shifted diagonal, inside its box: only that box reaches a square around it.
  const ProjectedPoint near_diagonal = projection->Project({10.5, 0, 0});
  const detail::ScreenSquare around{&*projection, near_diagonal.screen, 0.5f};
  EXPECT_EQ(scene->edge_index.QueryScreenSquare(around), Global{4});
}

}  // namespace
}  // namespace viewport::test
