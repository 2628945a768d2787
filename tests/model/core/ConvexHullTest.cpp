// Tests of the convex hull vertices and of the extreme-point prefilter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "core/detail/ConvexHull.h"
#include "core/detail/HullBuilder.h"
#include "core/detail/PointOrder.h"

namespace model::detail {
namespace {

using P = cgmath::Point3<double>;

// Compares hulls built from small hand-made shapes and seeded random clouds with known corners, a
// brute-force search or a second route through the code. ConvexHullPoints is tested from end to
// end, while HullBuilder and DropInteriorPoints are also called directly. Results are compared
// with exact equality, order included, which works because a hull here consists of input points
// and not of computed ones. The helpers draw from the caller's generator, so adding or moving a
// call changes the points that later calls produce.
std::vector<P> CubeCorners(double side = 1.0) {
  std::vector<P> corners;
  for (int k = 0; k < 8; ++k) corners.push_back({(k & 4) ? side : 0.0, (k & 2) ? side : 0.0, (k & 1) ? side : 0.0});
  return corners;  // already in lexicographic order
}

std::vector<P> Sorted(std::vector<P> points) {
  std::ranges::sort(points, LexicographicLess);
  return points;
}

// Points strictly inside the box [lo, hi]^3.
std::vector<P> RandomInside(std::mt19937& random, int count, double lo, double hi) {
  std::uniform_real_distribution<double> coordinate(lo, hi);
  std::vector<P> points;
  for (int i = 0; i < count; ++i) points.push_back({coordinate(random), coordinate(random), coordinate(random)});
  return points;
}

// Points on the unit sphere, all of them corners of their hull.
std::vector<P> RandomOnSphere(std::mt19937& random, int count) {
  std::normal_distribution<double> normal;
  std::vector<P> points;
  for (int i = 0; i < count; ++i) {
    cgmath::Vector3<double> v{normal(random), normal(random), normal(random)};
    // Scaling three independent normal values to length 1 favours no direction, so the points do
    // not crowd towards the corners of a box.
    points.push_back(cgmath::AsPoint(v / cgmath::Length(v)));
  }
  return points;
}

TEST(ConvexHullTest, GivesTheCornersInLexicographicOrder) {
  std::mt19937 random(7);
  std::vector<P> cube_with_inside = CubeCorners();
  for (const P& p : RandomInside(random, 40, 0.1, 0.9)) cube_with_inside.push_back(p);
  std::ranges::shuffle(cube_with_inside, random);
  std::vector<P> cube_twice = CubeCorners();
  for (const P& p : CubeCorners()) cube_twice.push_back(p);

  struct Row {
    const char* name;
    std::vector<P> points;
    std::vector<P> expected;
  };
  const std::vector<Row> rows = {
      {"no points", {}, {}},
      {"one point", {{1, 2, 3}}, {{1, 2, 3}}},
      {"four points come back sorted",
       {{3, 0, 0}, {0, 0, 1}, {0, 0, 0}, {1, 5, 0}},
       {{0, 0, 0}, {0, 0, 1}, {1, 5, 0}, {3, 0, 0}}},
      {"repeats count once", {{1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {1, 0, 0}}},
      {"collinear points give the two ends",
       {{2, 2, 2}, {0, 0, 0}, {1, 1, 1}, {3, 3, 3}, {0.5, 0.5, 0.5}},
       {{0, 0, 0}, {3, 3, 3}}},
      {"coplanar points lose the ones on sides and inside",
       {{0, 0, 5}, {2, 0, 5}, {2, 2, 5}, {0, 2, 5}, {1, 0, 5}, {2, 1, 5}, {1, 1, 5}, {0.5, 1.5, 5}},
       {{0, 0, 5}, {0, 2, 5}, {2, 0, 5}, {2, 2, 5}}},
      {"tilted coplanar hexagon with its centre",
       {{1, 0, 1},
        {0.5, 0.866, 0.5},
        {-0.5, 0.866, -0.5},
        {-1, 0, -1},
        {-0.5, -0.866, -0.5},
        {0.5, -0.866, 0.5},
        {0, 0, 0}},
       Sorted(
           {{1, 0, 1}, {0.5, 0.866, 0.5}, {-0.5, 0.866, -0.5}, {-1, 0, -1}, {-0.5, -0.866, -0.5}, {0.5, -0.866, 0.5}})},
      {"cube corners with points inside", cube_with_inside, CubeCorners()},
      {"cube corners given twice", cube_twice, CubeCorners()},
      {"cube with a point on an edge and one on a face",
       [] {
         // The first extra point halves the edge from (0, 0, 0) to (1, 0, 0) and the second is the
         // middle of the face z = 1. Both touch the hull without being corners, so they must go.
         std::vector<P> points = CubeCorners();
         points.push_back({0.5, 0, 0});
         points.push_back({0.5, 0.5, 1});
         return points;
       }(),
       CubeCorners()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ConvexHullPoints(row.points), row.expected);
  }
}

TEST(ConvexHullTest, PointsWithinTheToleranceOfOneAnotherAreAllKept) {
  // The offsets are far above the spacing of doubles near 1, about 2e-16, so these are five
  // distinct points. An exact hull would drop (1, 1, 1), which lies between the points with z = 1
  // - 1e-13 and z = 1 + 3e-13; here it has to stay.
  const std::vector<P> points = {{1, 1, 1}, {1 + 1e-13, 1, 1}, {1, 1 + 2e-13, 1}, {1, 1, 1 + 3e-13}, {1, 1, 1 - 1e-13}};
  EXPECT_EQ(ConvexHullPoints(points), Sorted(points));
}

TEST(ConvexHullTest, TheResultDoesNotDependOnTheInputOrder) {
  std::mt19937 random(11);
  std::vector<P> points = RandomOnSphere(random, 60);
  // The box's corners are 0.25 * sqrt(3) = 0.43 from the centre, well within the sphere, so the
  // hull should consist of the 60 sphere points alone.
  for (const P& p : RandomInside(random, 200, -0.25, 0.25)) points.push_back(p);
  const std::vector<P> hull = ConvexHullPoints(points);
  EXPECT_EQ(hull.size(), 60u);
  for (int round = 0; round < 3; ++round) {
    std::ranges::shuffle(points, random);
    EXPECT_EQ(ConvexHullPoints(points), hull);
  }
}

// Gives six times the signed volume of the tetrahedron; the sign tells on which side of the plane
// through a, b and c the point d lies, and 0 means all four are coplanar.
double Orientation(const P& a, const P& b, const P& c, const P& d) {
  return cgmath::Dot(cgmath::Cross(b - a, c - a), d - a);
}

// A point in general position is no corner when it lies inside a tetrahedron of four other points.
std::vector<P> CornersByBruteForce(const std::vector<P>& points) {
  std::vector<P> corners;
  const size_t n = points.size();
  for (size_t p = 0; p < n; ++p) {
    bool inside = false;
    for (size_t a = 0; a < n && !inside; ++a) {
      for (size_t b = a + 1; b < n && !inside; ++b) {
        for (size_t c = b + 1; c < n && !inside; ++c) {
          for (size_t d = c + 1; d < n && !inside; ++d) {
            if (p == a || p == b || p == c || p == d) continue;
            const P& q = points[p];
            const double whole = Orientation(points[a], points[b], points[c], points[d]);
            // Each value puts q in the place of one corner; divided by `whole` they are q's
            // barycentric coordinates, all positive only strictly inside. For the origin and the
            // three unit points, `whole` is 1 and q = (0.2, 0.2, 0.2) gives 0.4, 0.2, 0.2, 0.2. A
            // flat tetrahedron has `whole` = 0 and so never counts as containing q.
            const double sides[] = {
                Orientation(q, points[b], points[c], points[d]), Orientation(points[a], q, points[c], points[d]),
                Orientation(points[a], points[b], q, points[d]), Orientation(points[a], points[b], points[c], q)};
            inside = std::ranges::all_of(sides, [&](double side) { return side * whole > 0; });
          }
        }
      }
    }
    if (!inside) corners.push_back(points[p]);
  }
  return Sorted(corners);
}

TEST(ConvexHullTest, MatchesTheCornersFoundByBruteForce) {
  for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    // The search grows with the fifth power of the count: 24 points already mean up to 24 * 10626,
    // about 255,000, tetrahedron tests per seed.
    const std::vector<P> points = RandomInside(random, 24, -1, 1);
    EXPECT_EQ(ConvexHullPoints(points), CornersByBruteForce(points));
  }
}

TEST(ConvexHullTest, ThePrefilterOfLargeInputsKeepsEveryCorner) {
  std::mt19937 random(5);
  std::vector<P> points = RandomOnSphere(random, 300);
  for (const P& p : RandomInside(random, 2000, -0.45, 0.45)) points.push_back(p);
  ASSERT_GE(points.size(), 1024u);

  std::vector<P> distinct = Sorted(points);
  // The builder gets all 2300 points directly, so its result is the reference: a corner wrongly
  // discarded on the way through ConvexHullPoints would make the two differ.
  HullBuilder unfiltered(distinct);
  const auto expected = unfiltered.Build();
  ASSERT_TRUE(expected.has_value());
  EXPECT_EQ(ConvexHullPoints(points), *expected);
  EXPECT_EQ(expected->size(), 300u);
}

// A face linked to the wrong neighbour sends a later step to the table of last faces, which still builds the right
// hull, only slower: points in general position, a grid and a lattice keep the neighbours to the end.
TEST(ConvexHullTest, TheBuilderFollowsEachFacesNeighboursToTheEnd) {
  std::mt19937 random(9);
  std::vector<P> grid_sphere{{0, 0, 1}, {0, 0, -1}};
  for (int ring = 1; ring <= 30; ++ring) {
    // Dividing by 31 keeps the 30 rings off the poles, which were added once above, so no point
    // repeats: 30 * 60 + 2 = 1802. Four neighbouring points on two adjacent rings are coplanar up
    // to rounding, a hard case for the builder.
    const double polar = M_PI * ring / 31;
    for (int step = 0; step < 60; ++step) {
      const double azimuth = M_PI * step / 30;
      grid_sphere.push_back(
          {std::sin(polar) * std::cos(azimuth), std::sin(polar) * std::sin(azimuth), std::cos(polar)});
    }
  }
  std::vector<P> lattice;
  // Reads k as three base-6 digits, so k = 47 gives (5, 1, 1). The 216 points leave many exactly
  // collinear and coplanar.
  for (int k = 0; k < 6 * 6 * 6; ++k) lattice.push_back({k % 6 * 1.0, k / 6 % 6 * 1.0, k / 36 * 1.0});
  struct Row {
    const char* name;
    std::vector<P> points;
    size_t corners;
  };
  const Row rows[] = {{"on a sphere", RandomOnSphere(random, 2000), 2000},
                      {"in a cube", RandomInside(random, 3000, -1, 1), 0},
                      {"a sphere's grid", grid_sphere, grid_sphere.size()},
                      {"a lattice", lattice, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<P> points = Sorted(row.points);
    HullBuilder builder(points);
    const auto hull = builder.Build();
    ASSERT_TRUE(hull.has_value());
    // A count of 0 in a row means that the number of corners is not checked.
    if (row.corners > 0) {
      EXPECT_EQ(hull->size(), row.corners);
    }
    EXPECT_TRUE(builder.KeptNeighbours());
  }
}

TEST(ConvexHullTest, DropInteriorPointsKeepsPointsOnOrOutsideTheExtremeHull) {
  const std::vector<cgmath::Vector3<double>> axes = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
  // The extremes are the unit cube's corners reached along these axes; (1, 1, 0) and friends are missing, so the
  // extreme hull is smaller than the cube.
  const std::vector<P> points = {{0, 0, 0},       {1, 0, 0},     {0, 1, 0}, {0, 0, 1},      {1, 1, 1},
                                 {0.2, 0.2, 0.2}, {0.5, 0.5, 0}, {1, 1, 0}, {0.3, 0.3, 0.3}};
  // The extreme hull is bounded by x, y, z >= 0 and by planes such as x + y - z = 1. For (0.2,
  // 0.2, 0.2) that sum is 0.2, inside, so it goes; (0.5, 0.5, 0) gives exactly 1 and stays as a
  // boundary point; (1, 1, 0) gives 2 and lies outside. Survivors keep their input order.
  const std::vector<P> expected = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {0.5, 0.5, 0}, {1, 1, 0}};
  EXPECT_EQ(DropInteriorPoints(points, axes), expected);
}

// The passes run over chunks of the input side by side: with the points of the short input above scattered over
// many chunks among interior points, the same points are kept in the same order. Ties among the extremes go to the
// earlier point, which here lies in an earlier chunk, as in the short input.
TEST(ConvexHullTest, DropInteriorPointsOfALargeInputKeepsWhatTheShortInputKeeps) {
  const std::vector<cgmath::Vector3<double>> axes = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
  const std::vector<P> scattered = {{0, 0, 0},       {1, 0, 0},     {0, 1, 0}, {0, 0, 1},      {1, 1, 1},
                                    {0.2, 0.2, 0.2}, {0.5, 0.5, 0}, {1, 1, 0}, {0.3, 0.3, 0.3}};
  std::mt19937 random(7);
  std::vector<P> points = RandomInside(random, 300'000, 0.32, 0.38);
  // Overwrites random points at 5, 33336 and so on up to 266653, within the 300,000. The filler
  // has x + y - z of at most 0.38 + 0.38 - 0.32 = 0.44, below 1, so all of it is interior and must
  // vanish.
  for (size_t i = 0; i < scattered.size(); ++i) points[5 + i * 33'331] = scattered[i];
  const std::vector<P> expected = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {0.5, 0.5, 0}, {1, 1, 0}};
  EXPECT_EQ(DropInteriorPoints(points, axes), expected);
}

TEST(ConvexHullTest, DropInteriorPointsKeepsEverythingWhenTheExtremesAreFlat) {
  const std::vector<P> points = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 0}};
  // With every z at 0 the extremes enclose no volume, so nothing counts as interior and even the
  // square's centre (1, 1, 0) stays.
  EXPECT_EQ(DropInteriorPoints(points, kHullFixedDirections), points);
}

}  // namespace
}  // namespace model::detail
