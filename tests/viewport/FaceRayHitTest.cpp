// Tests of the even-odd loop test, section plane clipping and where a ray meets a face.
#include <gtest/gtest.h>

#include <vector>

#include "QueryFixtures.h"
#include "detail/FaceRayHit.h"

namespace viewport::test {
namespace {

using Loop = std::vector<P3>;

TEST(FaceRayHitTest, PointsInPolygonsCountLevelVerticesOnce) {
  // The line y = 1 runs through the vertices (0, 1) and (2, 1), each shared by two edges. Counting
  // such a vertex once per edge would turn an odd number of crossings even and put (0.5, 1)
  // outside. At the top vertex both edges lie below, so (0, 2) must not see a single crossing.
  const Loop diamond = {{1, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 1, 0}};
  struct Row {
    const char* name;
    P3 point;
    bool inside;
  };
  const Row rows[] = {
      {"the centre", {1, 1, 0}, true},
      {"level with the left and right vertices, inside", {0.5, 1, 0}, true},
      {"level with the left and right vertices, outside", {-1, 1, 0}, false},
      {"level with the top vertex, outside", {0, 2, 0}, false},
      {"outside a corner", {1.9, 1.9, 0}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(detail::PointInPolygon(row.point, diamond, 2), row.inside);
  }
  // A loop without points contains nothing.
  EXPECT_FALSE(detail::PointInPolygon({0, 0, 0}, Loop{}, 2));
  // Dropping x reads (y, z).
  EXPECT_TRUE(detail::PointInPolygon({9, 1, 1}, Loop{{0, 0, 0}, {0, 2, 0}, {0, 2, 2}, {0, 0, 2}}, 0));
}

TEST(FaceRayHitTest, ClippingGrowsWithTheDistanceFromThePlanesPoint) {
  // A plane is a point and a normal, and the side the normal points to is kept.
  const std::vector<detail::ClipPlane> planes = {{{0, 0, 0}, {0, 0, 1}}};
  struct Row {
    const char* name;
    P3 point;
    bool clipped;
  };
  // The allowance scales with distance: 5e-8 behind passes at 100 units from the plane's point,
  // while 1e-6 at 1 unit is clipped.
  const Row rows[] = {
      {"on the kept side", {0, 0, 1}, false},
      {"1e-10 behind the plane", {0, 0, -1e-10}, false},
      {"1e-6 behind the plane at distance 1", {1, 0, -1e-6}, true},
      {"5e-8 behind the plane at distance 100", {100, 0, -5e-8}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(detail::IsClippedByPlanes(planes, row.point), row.clipped);
  }
  // Without planes nothing is clipped, however far down the point is.
  EXPECT_FALSE(detail::IsClippedByPlanes({}, {0, 0, -5}));
}

TEST(FaceRayHitTest, RaysMeetFacesInsideTheOuterLoopAndOutsideHoles) {
  // A 4 x 4 square at z = 0 with a 2 x 2 hole in its middle.
  const std::vector<Loop> face = {{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}},
                                  {{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}}};
  struct Row {
    const char* name;
    P3 origin;
    V3 direction;
    std::optional<P3> hit;
  };
  // The parallel ray runs within the plane z = 0 and starts inside the outer loop, yet it counts
  // as a miss.
  const Row rows[] = {
      {"down onto the face", {0.5, 0.5, 5}, {0, 0, -1}, P3{0.5, 0.5, 0}},
      {"down through the hole", {2, 2, 5}, {0, 0, -1}, std::nullopt},
      {"pointing away", {0.5, 0.5, 5}, {0, 0, 1}, std::nullopt},
      {"parallel to the face", {0.5, 0.5, 0}, {1, 0, 0}, std::nullopt},
      {"down beside the face", {5, 5, 5}, {0, 0, -1}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Starts at a value no hit can give. From z = 5 straight down with a unit direction, a hit
    // sets it to exactly 5.
    double t = -1;
    EXPECT_EQ(detail::IntersectRayWithFace({row.origin, row.direction}, face, {}, &t), row.hit);
    if (row.hit) {
      EXPECT_EQ(t, 5);
    }
  }
  const std::vector<detail::ClipPlane> keep_right = {{{2, 0, 0}, {1, 0, 0}}};
  EXPECT_FALSE(detail::IntersectRayWithFace({{0.5, 0.5, 5}, {0, 0, -1}}, face, keep_right).has_value())
      << "the hit lies on the cut-away side";
}

}  // namespace
}  // namespace viewport::test
