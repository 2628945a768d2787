// Tests of the classification of faces meeting at an edge by their side vectors.
#include <gtest/gtest.h>

#include <vector>

#include "topology/detail/EdgeJunction.h"

namespace model::test {
namespace {

using detail::EdgeJunction;
using Side = cgmath::Vector3<double>;

TEST(EdgeJunctionTest, ClassifiesBySideVectorsAndOrientation) {
  const Side x{1, 0, 0};
  const Side nx{-1, 0, 0};
  const Side y{0, 1, 0};
  const Side ny{0, -1, 0};
  // Also of unit length (0.36 + 0.64 = 1), but opposite to none of the other four sides.
  const Side diagonal{0.6, 0.8, 0};
  struct Case {
    const char* name;
    std::vector<Side> sides;
    // Handed to the classifier as it is, not derived from the sides: x, nx, y, ny are a crossing
    // with a sum of 0 and kOther with 2.
    int64_t orientation_sum;
    EdgeJunction expected;
  };
  // A sheet is a pair of opposite sides. One pair and a third side off its line make a branch, and
  // two pairs on different lines make a crossing, in whatever order they come. A third side equal
  // to x, or a second pair on the same line, gives kOther.
  const Case cases[] = {
      {"two faces", {x, nx}, 0, EdgeJunction::kUnclassified},
      {"branch after the sheet", {x, nx, y}, 1, EdgeJunction::kBranch},
      {"branch between the sheet's faces", {x, y, nx}, 1, EdgeJunction::kBranch},
      {"branch first", {y, x, nx}, -1, EdgeJunction::kBranch},
      {"three fins", {x, y, diagonal}, 1, EdgeJunction::kOther},
      {"a branch folded onto the sheet", {x, nx, x}, 1, EdgeJunction::kOther},
      {"crossing, pairs in order", {x, nx, y, ny}, 0, EdgeJunction::kCrossing},
      {"crossing, pairs interleaved", {x, y, nx, ny}, 0, EdgeJunction::kCrossing},
      {"crossing, pairs nested", {x, y, ny, nx}, 0, EdgeJunction::kCrossing},
      {"crossing with unbalanced orientation", {x, nx, y, ny}, 2, EdgeJunction::kOther},
      {"two sheets on one plane", {x, nx, nx, x}, 0, EdgeJunction::kOther},
      {"one opposite pair and two fins", {x, nx, y, diagonal}, 0, EdgeJunction::kOther},
      {"five faces", {x, nx, y, ny, diagonal}, 0, EdgeJunction::kOther},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(detail::ClassifyEdgeJunction(c.sides, c.orientation_sum), c.expected);
  }
}

}  // namespace
}  // namespace model::test
