// Tests of the world outline mesh: indices in range and every triangle a proper counter-clockwise one.
#include <gtest/gtest.h>

#include "model/WorldOutline.h"

namespace model {
namespace {

TEST(WorldOutline, TrianglesAreWholeAndInRange) {
  const auto vertices = WorldOutlineVertices();
  const auto indices = WorldOutlineIndices();
  ASSERT_FALSE(indices.empty());
  ASSERT_EQ(indices.size() % 3, 0u);
  for (const OutlineVertex& vertex : vertices) {
    EXPECT_LE(std::abs(vertex.longitude), 18000);
    EXPECT_LE(std::abs(vertex.latitude), 9000);
  }
  int64_t doubled_area = 0;  // in square hundredths of a degree
  for (size_t i = 0; i < indices.size(); i += 3) {
    ASSERT_LT(std::max({indices[i], indices[i + 1], indices[i + 2]}), vertices.size());
    const OutlineVertex a = vertices[indices[i]], b = vertices[indices[i + 1]], c = vertices[indices[i + 2]];
    const int64_t cross = int64_t{b.longitude - a.longitude} * (c.latitude - a.latitude) -
                          int64_t{b.latitude - a.latitude} * (c.longitude - a.longitude);
    EXPECT_GT(cross, 0) << "triangle " << i / 3;
    doubled_area += cross;
  }
  // Land covers roughly a quarter to a third of the longitude-latitude map (Antarctica stretched along the bottom).
  const double share = doubled_area / 2.0 / (36000.0 * 18000.0);
  EXPECT_GT(share, 0.2);
  EXPECT_LT(share, 0.45);
}

}  // namespace
}  // namespace model
