// Tests of keeping the part of a polygon or a segment on the kept side of a plane.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "foundation/geometry/PlaneClip.h"

namespace cgmath {

// Readable points in failure messages; internal, so no other test file can clash with it.
static void PrintTo(const Point3<double>& p, std::ostream* out) {
  *out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
}

}  // namespace cgmath

namespace geometry {
namespace {

using P = cgmath::Point3<double>;

// Keeps x >= 1; the normal's length does not matter to which side is kept.
const cgmath::Plane3<double> kKeepRightOfOne{{1, 5, -3}, {2, 0, 0}};

// The edge from the last corner back to the first is clipped like the others. In "crossing", the
// side from (0, 2, 0) to the start has no part with x >= 1, while the two cut sides give (1, 0, 0)
// and (1, 2, 0).
TEST(PlaneClipTest, PolygonKeepsItsCornersOnTheKeptSideAndTheCrossings) {
  struct Row {
    const char* name;
    std::vector<P> polygon;
    std::vector<P> kept;
  };
  // A corner lying in the plane counts as kept, and its edges to removed corners still add their
  // crossings. So "touching from the removed side" gives (1, 0, 0) three times: the corner itself
  // and one crossing for each of its edges.
  const std::vector<Row> rows = {
      {"fully in", {{2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 1, 0}}, {{2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 1, 0}}},
      {"fully out", {{-2, 0, 0}, {0, 0, 0}, {0, 1, 0}}, {}},
      {"crossing", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {{1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 2, 0}}},
      {"one corner kept", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}}},
      {"touching from the kept side", {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}}, {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}}},
      {"touching from the removed side", {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}},
      {"two points, as one side there and back", {{0, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {2, 0, 0}, {1, 0, 0}}},
      {"empty", {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Exact equality holds because each proper crossing lies halfway along its edge, which doubles
    // represent without rounding. The order of the points, and the one the result starts with, are
    // compared too.
    EXPECT_EQ(ClipPolygonToPlane(row.polygon, kKeepRightOfOne), row.kept);
  }
}

TEST(PlaneClipTest, SegmentKeepsItsPartOnTheKeptSideInItsOwnDirection) {
  struct Row {
    const char* name;
    P start;
    P end;
    std::optional<std::pair<P, P>> kept;
  };
  // A segment that only touches the plane is kept with zero length, which differs from
  // std::nullopt for one with nothing left.
  const std::vector<Row> rows = {
      {"fully in", {2, 0, 0}, {3, 1, 0}, {{{2, 0, 0}, {3, 1, 0}}}},
      {"fully out", {-1, 0, 0}, {0, 4, 0}, std::nullopt},
      {"crossing, start removed", {0, 0, 0}, {2, 0, 0}, {{{1, 0, 0}, {2, 0, 0}}}},
      {"crossing, end removed", {3, 1, 0}, {-1, 1, 0}, {{{3, 1, 0}, {1, 1, 0}}}},
      {"touching from the kept side", {2, 0, 0}, {1, 0, 0}, {{{2, 0, 0}, {1, 0, 0}}}},
      {"touching from the removed side", {1, 0, 0}, {0, 0, 0}, {{{1, 0, 0}, {1, 0, 0}}}},
      {"lying in the plane", {1, 0, 0}, {1, 5, 2}, {{{1, 0, 0}, {1, 5, 2}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::optional<ClippedSegment> kept = ClipSegmentToPlane(row.start, row.end, kKeepRightOfOne);
    ASSERT_EQ(kept.has_value(), row.kept.has_value());
    // Both sides agree by now on whether a segment is left, so skipping the empty case keeps
    // row.kept from being read without a value.
    if (!kept) continue;
    EXPECT_EQ(kept->start, row.kept->first);
    EXPECT_EQ(kept->end, row.kept->second);
  }
}

}  // namespace
}  // namespace geometry
