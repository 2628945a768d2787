// Tests of the perpendicular offset of a dimension.
#include <gtest/gtest.h>

#include <cmath>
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
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const V once = PerpendicularOffset(row.start, row.end, row.offset);
    EXPECT_NE(once, row.offset);
    const V twice = PerpendicularOffset(row.start, row.end, once);
    EXPECT_EQ(twice.x, once.x);
    EXPECT_EQ(twice.y, once.y);
    EXPECT_EQ(twice.z, once.z);
  }
}

}  // namespace
}  // namespace model::detail
