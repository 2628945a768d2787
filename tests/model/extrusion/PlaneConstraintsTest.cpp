// The least-squares displacement of plane constraints and its fold-back limits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "BuilderShapes.h"
#include "extrusion/detail/PlaneConstraints.h"

namespace model::test::extrusion {
namespace {

using detail::extrusion::AppendDistinctPlane;
using detail::extrusion::LeastSquaresPoint;
using detail::extrusion::PlaneConstraint;
using detail::extrusion::SolveDisplacement;

V3 Unit(V3 v) {
  return v / std::sqrt(Dot(v, v));
}

struct JacobiCase {
  const char* name;
  std::vector<PlaneConstraint> constraints;
  V3 expected;
};

TEST(ExtrudePlaneConstraints, LeastSquaresPointSolvesTheJacobiCases) {
  const V3 x{1, 0, 0};
  const V3 y{0, 1, 0};
  const V3 z{0, 0, 1};
  const V3 diagonal = Unit({1, 1, 0});
  const std::vector<JacobiCase> cases{
      {"no constraints", {}, {0, 0, 0}},
      {"one plane", {{z, 2.5}}, {0, 0, 2.5}},
      {"a box corner", {{x, 1}, {y, 1}, {z, 1}}, {1, 1, 1}},
      // The line where both planes meet, at its point nearest the start.
      {"two planes at 45 degrees", {{x, 1}, {diagonal, 1}}, {1, std::sqrt(2.0) - 1, 0}},
      {"two square planes", {{x, -1}, {z, 1}}, {-1, 0, 1}},
      // Folded flat: the conditions cancel and nothing is left to move along.
      {"opposite planes", {{z, 1}, {-z, 1}}, {0, 0, 0}},
      {"opposite planes of different offsets", {{z, 2}, {-z, 0}}, {0, 0, 1}},
  };
  for (const JacobiCase& c : cases) {
    const V3 solved = LeastSquaresPoint(c.constraints);
    EXPECT_NEAR(solved.x, c.expected.x, 1e-12) << c.name;
    EXPECT_NEAR(solved.y, c.expected.y, 1e-12) << c.name;
    EXPECT_NEAR(solved.z, c.expected.z, 1e-12) << c.name;
  }
}

TEST(ExtrudePlaneConstraints, LeastSquaresPointMeetsThreeObliquePlanes) {
  const std::vector<PlaneConstraint> constraints{
      {Unit({1, 2, 3}), 0.7}, {Unit({-2, 1, 0.5}), -1.3}, {Unit({0.3, -1, 2}), 2.1}};
  const V3 solved = LeastSquaresPoint(constraints);
  for (const PlaneConstraint& c : constraints) EXPECT_NEAR(Dot(c.normal, solved), c.offset, 1e-12);
}

TEST(ExtrudePlaneConstraints, DistinctPlanesCompareNormalsOnly) {
  std::vector<PlaneConstraint> list;
  AppendDistinctPlane(list, {{0, 0, 1}, 1});
  AppendDistinctPlane(list, {{0, 0, 1}, 5});           // same normal: the first stays
  AppendDistinctPlane(list, {Unit({1e-6, 0, 1}), 1});  // within the parallel tolerance
  AppendDistinctPlane(list, {{0, 0, -1}, 1});          // opposite: distinct
  AppendDistinctPlane(list, {Unit({1e-4, 0, 1}), 1});  // beyond the tolerance
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].offset, 1);
  EXPECT_EQ(list[1].normal.z, -1);
}

TEST(ExtrudePlaneConstraints, NeighboursHoldTheVertexOnlyWhenTheyAllAgree) {
  const std::vector<PlaneConstraint> moved{{{0, 0, 1}, 1}};
  // A square neighbour keeps the vertex in its plane.
  const auto held = SolveDisplacement(moved, {{{1, 0, 0}, 0}}, 1);
  ASSERT_TRUE(held);
  EXPECT_NEAR(held->x, 0, 1e-15);
  EXPECT_NEAR(held->z, 1, 1e-15);
  // A neighbour along the moved face's plane slides it.
  const auto slid = SolveDisplacement(moved, {{Unit({1, 0, -1}), 0}}, 1);
  ASSERT_TRUE(slid);
  EXPECT_NEAR(slid->x, 1, 1e-12);
  EXPECT_NEAR(slid->z, 1, 1e-12);
  // Two neighbours that cannot both hold it are dropped together.
  const auto dropped = SolveDisplacement(moved, {{Unit({1, 0, -1}), 0}, {Unit({1, 0, 1}), 0}}, 1);
  ASSERT_TRUE(dropped);
  EXPECT_EQ(dropped->x, 0);
  EXPECT_EQ(dropped->z, 1);
}

TEST(ExtrudePlaneConstraints, AMoveShorterThanHalfTheDistanceFoldsBack) {
  const V3 x{1, 0, 0};
  // (x · d = 2, -x · d = 0) gives exactly half of 2.
  const auto half = SolveDisplacement({{x, 2}, {-x, 0}}, {}, 2);
  ASSERT_TRUE(half);
  EXPECT_EQ(half->x, 1);
  EXPECT_FALSE(SolveDisplacement({{x, 2}, {-x, 0.2}}, {}, 2));
  EXPECT_FALSE(SolveDisplacement({{x, 1}, {-x, 1}}, {}, 1));
  EXPECT_FALSE(SolveDisplacement({{x, std::numeric_limits<double>::infinity()}}, {}, 1));
  // Negative distances measure by their length.
  EXPECT_TRUE(SolveDisplacement({{x, -1}}, {}, -1));
}

}  // namespace
}  // namespace model::test::extrusion
