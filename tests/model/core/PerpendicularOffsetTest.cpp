// Tests of the perpendicular offset of a dimension.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/detail/PerpendicularOffset.h"

namespace model::detail {
namespace {

using P = cgmath::Point3<double>;
using V = cgmath::Vector3<double>;

TEST(PerpendicularOffsetTest, DropsTheComponentAlongTheMeasuredSegment) {
  const double nan = std::nan("");
  struct Row {
    const char* name;
    P start;
    P end;
    V offset;
    V expected;
  };
  const std::vector<Row> rows = {
      {"along x", {0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}},
      {"already perpendicular", {0, 0, 0}, {0, 0, 4}, {3, 0, 0}, {3, 0, 0}},
      {"a component along of 1e-10 stays", {0, 0, 0}, {5, 0, 0}, {1e-10, 2, 0}, {1e-10, 2, 0}},
      {"a component along of 1e-6 goes", {0, 0, 0}, {5, 0, 0}, {1e-6, 2, 0}, {0, 2, 0}},
      {"a long offset keeps a component 1e-10 of its length", {0, 0, 0}, {1, 0, 0}, {1e-2, 1e8, 0}, {1e-2, 1e8, 0}},
      {"diagonal", {1, 1, 0}, {3, 3, 0}, {1, 0, 0}, {0.5, -0.5, 0}},
      {"coinciding points keep the offset", {2, 2, 2}, {2, 2, 2}, {1, 2, 3}, {1, 2, 3}},
      {"overflowing distance keeps the offset", {-1e200, 0, 0}, {1e200, 0, 0}, {1, 2, 0}, {1, 2, 0}},
      {"not finite keeps the offset", {nan, 0, 0}, {1, 0, 0}, {1, 2, 0}, {1, 2, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const V result = PerpendicularOffset(row.start, row.end, row.offset);
    EXPECT_NEAR(result.x, row.expected.x, 1e-12);
    EXPECT_NEAR(result.y, row.expected.y, 1e-12);
    EXPECT_NEAR(result.z, row.expected.z, 1e-12);
  }
}

constexpr double kMax = std::numeric_limits<double>::max();

// Opening projects a dimension's offset again each time; a projected offset must come back bit for bit, or saving
// a reopened project would never settle. Projecting (0.5, 1.5, 1) once against (3, 1, 0) leaves a rounding error
// that a second plain projection moves.
TEST(PerpendicularOffsetTest, AProjectedOffsetProjectsToItself) {
  struct Row {
    const char* name;
    P start;
    P end;
    V offset;
  };
  const std::vector<Row> rows = {
      {"skewed", {0, 0, 0}, {3, 1, 0}, {0.5, 1.5, 1}},
      {"nearly along the segment", {1, 2, 3}, {4, 8, 3}, {3, 6.000001, 0.5}},
      {"far from the origin", {1e6, -2e6, 3e5}, {1e6 + 7, -2e6 + 3, 3e5 - 1}, {0.3, 0.7, 0.11}},
      {"a long offset", {0, 0, 0}, {0.1, 0.3, 0.7}, {4e7, -3e7, 1e7}},
      // One projection of these leaves more than the tolerance along the segment: the offset is mostly along it.
      {"5e7 nearly along the segment",
       {0, 0, 0},
       {0.38952182998269191, 0.29559345035949502, 0.58041106183845081},
       {19990284.463751778, 15169873.949550925, 29786730.968575459}},
      {"1e15 nearly along the segment",
       {0, 0, 0},
       {0.040970110219981981, -0.96095739528036572, 0.013376322418061193},
       {39765899475924.484, -932712530578635.38, 12983159912876.555}},
      {"the largest double along the segment", {0, 0, 0}, {0.1, 0.3, 0.7}, {0.1 * kMax, 0.3 * kMax, 0.7 * kMax}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const V once = PerpendicularOffset(row.start, row.end, row.offset);
    EXPECT_NE(once, row.offset);
    EXPECT_TRUE(cgmath::IsFinite(once));
    EXPECT_LE(std::abs(cgmath::Dot(once, row.end - row.start)),
              1e-9 * std::max(1.0, cgmath::Length(once)) * cgmath::Length(row.end - row.start));
    const V twice = PerpendicularOffset(row.start, row.end, once);
    EXPECT_EQ(twice.x, once.x);
    EXPECT_EQ(twice.y, once.y);
    EXPECT_EQ(twice.z, once.z);
  }
}

// Offsets whose products with the segment overflow: kept as they are when the offset across the segment can't be
// a double (it would be longer than the largest one), otherwise projected; never made infinite or NaN.
TEST(PerpendicularOffsetTest, OverflowingProductsGiveAFiniteOffset) {
  struct Row {
    const char* name;
    V along;
    V offset;
    V expected;
  };
  const std::vector<Row> rows = {
      {"dot product overflowing both ways", {2, -2, 0}, {kMax, kMax, 0}, {kMax, kMax, 0}},
      {"across part longer than the largest double", {-1, 2, 0}, {kMax, kMax, 0}, {kMax, kMax, 0}},
      {"already across the segment", {1, 1, 0}, {kMax, -kMax, kMax}, {kMax, -kMax, kMax}},
      {"along part removed", {1, 0, 0}, {kMax, kMax / 2, 0}, {0, kMax / 2, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const V result = PerpendicularOffset({0, 0, 0}, P{0, 0, 0} + row.along, row.offset);
    EXPECT_EQ(result, row.expected);
    EXPECT_EQ(PerpendicularOffset({0, 0, 0}, P{0, 0, 0} + row.along, result), result);
  }
}

}  // namespace
}  // namespace model::detail
