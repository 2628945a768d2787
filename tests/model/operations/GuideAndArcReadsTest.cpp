// Tests of the reads of guides and arc curves.
#include <gtest/gtest.h>

#include <vector>

#include "BuilderShapes.h"
#include "CheckLog.h"
#include "model/ModelBuilder.h"

namespace model {
namespace {

using test::P3;
using test::V3;

TEST(GuideReadsTest, PointOrLine) {
  ModelBuilder b;
  const Entities root = b.RootEntities();
  struct Row {
    V3 direction;
    bool point;
  };
  // A direction whose squared length underflows to zero reads as a point.
  const std::vector<Row> rows = {{{0, 0, 0}, true}, {{1e-200, 0, 0}, true}, {{0, 3, 0}, false}};
  // Squaring 1e-200 would give 1e-400, far below the smallest positive double of about 5e-324, so
  // the result is exactly 0, while {0, 3, 0} gives 9. The tiny direction must still read back
  // unchanged.
  std::vector<Guide> guides;
  for (const Row& row : rows) guides.push_back(b.AddGuide(root, {1, 2, 3}, row.direction, false));
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(guides[i].GetPosition(), (P3{1, 2, 3}));
    EXPECT_EQ(guides[i].GetDirection(), rows[i].direction);
    EXPECT_EQ(guides[i].IsPoint(), rows[i].point);
  }
}

TEST(ArcCurveReadsTest, FieldsComeBackAsStored) {
  ModelBuilder b;
  const Entities root = b.RootEntities();
  const Vertex start = b.AddVertex(root, {1, 0, 0});
  const Vertex end = b.AddVertex(root, {0, 1, 0});
  const Edge edge = b.AddEdge(root, start, end, std::nullopt, false, false, false);
  // In doubles 0.1 + 0.2 is 0.30000000000000004 and not 0.3, so rounding on the way in or out
  // would show.
  const P3 center{0.1 + 0.2, -0.0, 1e-300};
  const ArcCurve arc =
      b.AddArcCurve(root, std::vector<Edge>{edge}, center, 1.5, {0, 0, 1}, {1, 0, 0}, -7.0, 12.5, false);
  EXPECT_EQ(arc.GetCenter(), center);
  // Doubles compare -0.0 and 0.0 as equal, so a lost sign shows only through signbit.
  EXPECT_TRUE(std::signbit(arc.GetCenter().y));
  EXPECT_EQ(arc.GetRadius(), 1.5);
  EXPECT_EQ(arc.GetNormal(), (V3{0, 0, 1}));
  EXPECT_EQ(arc.GetXAxis(), (V3{1, 0, 0}));
  // Angles are not brought into any range.
  EXPECT_EQ(arc.GetStartAngle(), -7.0);
  EXPECT_EQ(arc.GetEndAngle(), 12.5);
  EXPECT_FALSE(arc.IsCircle());
}

TEST(GuideReadsDeathTest, ReadOfAnotherKindEndsTheProcess) {
  ModelBuilder b;
  const Vertex vertex = b.AddVertex(b.RootEntities(), {0, 0, 0});
  // Pairing a guide handle with a vertex's id passes here; the type is checked on the read.
  const Guide wrong(vertex.GetState(), vertex.GetId());
  // EXPECT_DEATH matches its pattern against the child's stderr, so the check text has to go
  // there.
  test::LogChecksToStderr();
  EXPECT_DEATH((void)wrong.GetDirection(), "does not resolve as its requested type");
}

}  // namespace
}  // namespace model
