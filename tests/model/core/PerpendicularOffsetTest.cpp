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

}  // namespace
}  // namespace model::detail
