// Tests of planning a bent face as the planar regions of its old triangulation.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "BuilderShapes.h"
#include "core/detail/ModelState.h"
#include "foundation/geometry/PolygonNormal.h"
#include "operations/detail/WarpRegions.h"

namespace model::detail {
namespace {

using test::P3;

// Plans are checked for flat faces whose corners may first be moved straight in the model state,
// without opening an operation. A face is built from point loops and its corners are listed;
// PlanPlanarRegions then gets those corners, the positions held before the move and the state with
// the new positions. The checks read the returned vertex loops against that same state, so the
// model has to live as long as the ids taken from it. Corner indexes follow the listed loops, with
// the outer loop first.
struct WarpedFace {
  Model model;
  EntityId face;
  std::vector<std::vector<LoopCorner>> loops;
  OldPositions old_positions;

  // Moves the `index`-th corner of the outer loop by `offset`, remembering where it was.
  void Raise(size_t index, const Vector3& offset) {
    const EntityId vertex = loops.front()[index].vertex;
    Point3& position = model.GetState()->entities[vertex].payload.Get<VertexRecord>().position;
    // The old position must be stored before the assignment below, because `position` refers to
    // the live record. Raising the same corner twice keeps the first stored position.
    old_positions.emplace(vertex, position);
    position = position + offset;
  }
  Vector3 LoopNormal(const std::vector<EntityId>& loop) const {
    std::vector<Point3> points;
    for (const EntityId vertex : loop)
      points.push_back(model.GetState()->entities[vertex].payload.Get<VertexRecord>().position);
    // Uses the current positions, so after Raise this is the bent shape's normal. A loop without a
    // normal gives the zero vector, which fails the strict sign checks on z.
    return geometry::PolygonNormal(points).value_or(Vector3{});
  }
};

WarpedFace MakeWarpedFace(const std::vector<std::vector<P3>>& loops) {
  ModelBuilder builder;
  const Face face = test::AddPolygonFace(builder, builder.RootEntities(), loops);
  Model model = *builder.Build();
  // Corners are read before the return, whose first initializer moves the model away.
  std::vector<std::vector<LoopCorner>> corners = FaceLoopCorners(*model.GetState(), face.GetId());
  return {std::move(model), face.GetId(), std::move(corners), {}};
}

// Lets a test compare which vertices a loop has without fixing its starting corner or direction.
std::vector<EntityId> SortedVertices(const std::vector<EntityId>& loop) {
  std::vector<EntityId> sorted = loop;
  std::ranges::sort(sorted);
  return sorted;
}

TEST(PlanPlanarRegionsTest, UnbentFaceIsRetracedWithItsHole) {
  WarpedFace warped = MakeWarpedFace({test::Square(0, 0, 4), test::Square(1, 1, 1)});
  const std::optional<WarpSplitPlan> plan = PlanPlanarRegions(warped.loops, {}, *warped.model.GetState()).value();
  ASSERT_TRUE(plan.has_value());
  ASSERT_EQ(plan->faces.size(), 1u);
  const std::vector<std::vector<EntityId>>& loops = plan->faces[0];
  ASSERT_EQ(loops.size(), 2u);
  std::vector<EntityId> outer;
  for (const LoopCorner& corner : warped.loops[0]) outer.push_back(corner.vertex);
  EXPECT_EQ(loops[0], outer);  // the builder made the outer corners first, so the loop starts where it did
  EXPECT_GT(warped.LoopNormal(loops[0]).z, 0);
  // The hole must run opposite to the outer loop, so its normal points down.
  EXPECT_LT(warped.LoopNormal(loops[1]).z, 0);
}

// Heights round the loop become 0, 0.5, 0, 0.5. Either diagonal gives two triangles, so the test
// doesn't fix which one is chosen.
TEST(PlanPlanarRegionsTest, OppositeCornersRaisedGiveTwoTrianglesFacingUp) {
  WarpedFace warped = MakeWarpedFace({test::Square(0, 0, 1)});
  warped.Raise(1, {0, 0, 0.5});
  warped.Raise(3, {0, 0, 0.5});
  const std::optional<WarpSplitPlan> plan =
      PlanPlanarRegions(warped.loops, warped.old_positions, *warped.model.GetState()).value();
  ASSERT_TRUE(plan.has_value());
  ASSERT_EQ(plan->faces.size(), 2u);
  std::vector<EntityId> covered;
  for (const std::vector<std::vector<EntityId>>& face : plan->faces) {
    ASSERT_EQ(face.size(), 1u);
    ASSERT_EQ(face[0].size(), 3u);
    EXPECT_GT(warped.LoopNormal(face[0]).z, 0);
    covered.insert(covered.end(), face[0].begin(), face[0].end());
  }
  // Two triangles list six corners, and the ends of the shared diagonal appear twice. Removing
  // duplicates leaves four, which proves that no corner was dropped.
  std::ranges::sort(covered);
  covered.erase(std::ranges::unique(covered).begin(), covered.end());
  EXPECT_EQ(covered.size(), 4u);
}

TEST(PlanPlanarRegionsTest, OneRaisedCornerOfAPentagonKeepsTheRestWhole) {
  WarpedFace warped = MakeWarpedFace({{{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {2, 2, 0}, {0, 2, 0}}});
  // Corner 2 goes from (3, 1, 0) to (3, 1, 1). The other four stay at z = 0 and form one region,
  // leaving a triangle for the raised corner.
  warped.Raise(2, {0, 0, 1});
  const std::optional<WarpSplitPlan> plan =
      PlanPlanarRegions(warped.loops, warped.old_positions, *warped.model.GetState()).value();
  ASSERT_TRUE(plan.has_value());
  ASSERT_EQ(plan->faces.size(), 2u);
  // The unmoved triangles seed first, so the region in the old plane comes first.
  std::vector<EntityId> unmoved = {warped.loops[0][0].vertex, warped.loops[0][1].vertex, warped.loops[0][3].vertex,
                                   warped.loops[0][4].vertex};
  std::ranges::sort(unmoved);
  EXPECT_EQ(SortedVertices(plan->faces[0][0]), unmoved);
  EXPECT_EQ(plan->faces[1][0].size(), 3u);
}

TEST(PlanPlanarRegionsTest, NothingWithoutAnOldNormal) {
  WarpedFace warped = MakeWarpedFace({test::Square(0, 0, 1)});
  // Before the move every corner sat on one line.
  for (size_t i = 0; i < 4; ++i) {
    // Only the old positions are collinear, at x = 0, 1, 2 and 3; the model keeps its square. The
    // planner must report this as a successful result holding no plan, not as an error.
    warped.old_positions[warped.loops[0][i].vertex] = Point3{static_cast<double>(i), 0, 0};
  }
  EXPECT_FALSE(PlanPlanarRegions(warped.loops, warped.old_positions, *warped.model.GetState()).value().has_value());
}

}  // namespace
}  // namespace model::detail
