// Tests of the coplanar merge: which face pairs merge, into what, and the boundary stretches they share.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "extrusion/ShellShapes.h"
#include "extrusion/detail/CoplanarMerge.h"

namespace model::detail::extrusion::shapes {
namespace {

TEST(SharedBoundarySegmentsTest, OverlapsOfCollinearEdges) {
  const PolygonSet unit = {Rectangle(0, 0, 1, 1)};
  struct Row {
    const char* name;
    PolygonSet other;
    std::vector<BoundarySegment> shared;
  };
  // The shared edge runs from (1,0) to (1,1), and a partial overlap is clipped to what both have:
  // y from 0 to 1 against 0.5 to 3 gives 0.5 to 1. Touching at a point, or overlapping by as
  // little as 1e-9, yields no segment.
  const Row rows[] = {
      {"whole edge", {Rectangle(1, 0, 2, 1)}, {{P3{1, 0, 0}, P3{1, 1, 0}}}},
      {"part of an edge", {Rectangle(1, 0.5, 2, 3)}, {{P3{1, 0.5, 0}, P3{1, 1, 0}}}},
      {"corner only", {Rectangle(1, 1, 2, 2)}, {}},
      {"overlap of 1e-9", {Rectangle(1, 1 - 1e-9, 2, 2)}, {}},
      {"parallel edge 1e-6 away", {Rectangle(1 + 1e-6, 0, 2, 1)}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<BoundarySegment> shared = SharedBoundarySegments(unit, row.other);
    ASSERT_EQ(shared.size(), row.shared.size());
    for (size_t k = 0; k < shared.size(); ++k) {
      // Compares start with start and end with end, so a segment returned in the opposite
      // direction fails.
      for (size_t end = 0; end < 2; ++end) EXPECT_LE(cgmath::Distance(shared[k][end], row.shared[k][end]), 1e-12);
    }
  }
}

TEST(MergeCoplanarTest, MergesOnlyCoplanarNeighboursAlongAStretchOfBoundary) {
  const PolygonSet unit = {Rectangle(0, 0, 1, 1)};
  struct Row {
    const char* name;
    PolygonSet other;
    bool merged;
  };
  // Every row expects a successful call: a pair that can't merge, even one with no loops or with
  // three points on a line, gives an empty optional and not an error.
  const Row rows[] = {
      {"side by side", {Rectangle(1, 0, 2, 1)}, true},
      {"sharing a corner", {Rectangle(1, 1, 2, 2)}, false},
      {"overlapping", {Rectangle(0.5, 0, 1.5, 1)}, false},
      {"neighbour in a parallel plane 1e-6 away", {Rectangle(1, 0, 2, 1, 1e-6)}, false},
      {"wound the other way", {Reversed(Rectangle(1, 0, 2, 1))}, false},
      {"no loops", {}, false},
      {"degenerate", {{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto merged = MergeCoplanar(unit, row.other);
    ASSERT_TRUE(merged) << merged.error().message;
    EXPECT_EQ(merged->has_value(), row.merged);
  }
}

TEST(MergeCoplanarTest, SideBySideSquaresBecomeOneRectangle) {
  const auto merged = MergeCoplanar({Rectangle(0, 0, 1, 1)}, {Rectangle(1, 0, 2, 1)});
  ASSERT_TRUE(merged && *merged);
  const PolygonSet& polygon = **merged;
  ASSERT_EQ(polygon.size(), 1u);
  // Joining the squares leaves (1,0) and (1,1) in the middle of straight sides; a count of four
  // requires both to be dropped.
  EXPECT_EQ(polygon.front().size(), 4u);
  EXPECT_NEAR(PolygonArea(polygon), 2.0, 1e-12);
  const cgmath::BBox3<double> box = PolygonsBounds(polygon);
  EXPECT_EQ(box.min, (P3{0, 0, 0}));
  EXPECT_EQ(box.max, (P3{2, 1, 0}));
}

TEST(MergeCoplanarTest, AFaceFillingAHoleClosesIt) {
  // The hole is wound against the outer loop, so the frame covers 9 - 1 = 8. The filling square
  // shares the hole's whole rim, and merging must remove that loop and bring the area to 9.
  const PolygonSet framed = {Rectangle(0, 0, 3, 3), Reversed(Rectangle(1, 1, 2, 2))};
  const auto merged = MergeCoplanar(framed, {Rectangle(1, 1, 2, 2)});
  ASSERT_TRUE(merged && *merged);
  ASSERT_EQ((*merged)->size(), 1u);
  EXPECT_EQ((*merged)->front().size(), 4u);
  EXPECT_NEAR(PolygonArea(**merged), 9.0, 1e-12);
}

}  // namespace
}  // namespace model::detail::extrusion::shapes
