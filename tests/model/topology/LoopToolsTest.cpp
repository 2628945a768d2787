// Tests of loop projection, the captured-face point test and the canonical forms of loops and holes.
#include <gtest/gtest.h>

#include <vector>

#include "TestModel.h"
#include "topology/detail/LoopTools.h"

namespace model::test {
namespace {

using detail::CanonicalEdgeUses;
using detail::LoopEdges;
using detail::Plane;

// Lies in z = 0 with its axes along x and y, so a projected point keeps the model's x and y and
// the tests can write expected values directly in model coordinates.
const Plane kGround{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}};

// A closed loop of new edges through the points, each edge stored forwards or, for odd i, backwards.
LoopEdges AddSquareLoop(TestModel& model, double x0, double y0, double side) {
  const std::vector<Point3> points{{x0, y0, 0}, {x0 + side, y0, 0}, {x0 + side, y0 + side, 0}, {x0, y0 + side, 0}};
  std::vector<EntityId> vertices;
  for (const Point3& p : points) vertices.push_back(model.AddVertex(p));
  LoopEdges loop;
  for (size_t i = 0; i < vertices.size(); ++i) {
    const EntityId from = vertices[i];
    // The modulo closes the loop: the last of the four edges runs from vertex 3 back to vertex 0.
    const EntityId to = vertices[(i + 1) % vertices.size()];
    // An edge stored from `to` to `from` is marked reversed, so its use still runs around the
    // square. Code that ignored the flag would read edges 1 and 3 from the wrong end.
    const bool backwards = i % 2 == 1;
    loop.edges.push_back(backwards ? model.AddEdge(to, from) : model.AddEdge(from, to));
    loop.reversed.push_back(backwards);
  }
  return loop;
}

TEST(LoopToolsTest, ProjectionFollowsTheEdgeUsesAndReadsDeletedRecords) {
  TestModel model;
  const LoopEdges loop = AddSquareLoop(model, 1, 2, 3);
  // Edge 1 carries the side from (4, 2) to (4, 5). Both points are still expected, so projection
  // has to read the record even after deletion.
  model.Delete(loop.edges[1]);
  const std::vector<cgmath::Point2<double>> expected{{1, 2}, {4, 2}, {4, 5}, {1, 5}};
  EXPECT_EQ(detail::ProjectLoopEdges(*model, kGround, loop), expected);
}

TEST(LoopToolsTest, APointInsideTheHoleIsOutsideTheCapturedFace) {
  TestModel model;
  // The hole spans 1 to 3 inside an outer square from 0 to 4. Both loops turn the same way, so the
  // test cannot rely on holes running opposite to the outer loop.
  const std::vector<LoopEdges> face{AddSquareLoop(model, 0, 0, 4), AddSquareLoop(model, 1, 1, 2)};
  struct Case {
    const char* name;
    cgmath::Point2<double> point;
    bool inside;
  };
  for (const Case& c : {Case{"between hole and outer loop", {0.5, 0.5}, true}, Case{"in the hole", {2, 2}, false},
                        Case{"outside", {5, 2}, false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(detail::CapturedFaceContains(*model, kGround, face, c.point), c.inside);
  }
  // A face without loops contains no point.
  EXPECT_FALSE(detail::CapturedFaceContains(*model, kGround, {}, {0.5, 0.5}));
}

TEST(LoopToolsTest, CanonicalLoopStartsAtTheLeastUseAndKeepsTheDirection) {
  const LoopEdges loop{{EntityId(7), EntityId(3), EntityId(5)}, {false, true, false}};
  EXPECT_EQ(detail::CanonicalLoop(loop),
            (CanonicalEdgeUses{{EntityId(3), true}, {EntityId(5), false}, {EntityId(7), false}}));

  // Reversing flips both the order and the flags, giving 5 true, 3 false, 7 true. Started at the
  // least use, that reads 3, 7, 5, which stays distinct from the forward form.
  LoopEdges reversed = loop;
  reversed.Reverse();
  EXPECT_EQ(detail::CanonicalLoop(reversed),
            (CanonicalEdgeUses{{EntityId(3), false}, {EntityId(7), true}, {EntityId(5), true}}));
  EXPECT_TRUE(detail::CanonicalLoop(LoopEdges{}).empty());
}

TEST(LoopToolsTest, CanonicalLoopOfARepeatedLeastUseTakesTheLeastRotation) {
  // The least edge use appears twice, so both rotations that start with it are compared.
  const LoopEdges loop{{EntityId(2), EntityId(9), EntityId(2), EntityId(4)}, {false, false, false, false}};
  // The candidates are 2, 9, 2, 4 and 2, 4, 2, 9. They first differ at the second use, where 4
  // beats 9.
  EXPECT_EQ(
      detail::CanonicalLoop(loop),
      (CanonicalEdgeUses{{EntityId(2), false}, {EntityId(4), false}, {EntityId(2), false}, {EntityId(9), false}}));
}

TEST(LoopToolsTest, CanonicalHolesIgnoreOrderAndStartingUse) {
  const LoopEdges outer{{EntityId(1), EntityId(2), EntityId(3)}, {false, false, false}};
  const LoopEdges hole_a{{EntityId(10), EntityId(11), EntityId(12)}, {true, true, true}};
  const LoopEdges hole_b{{EntityId(20), EntityId(21), EntityId(22)}, {false, false, false}};
  const LoopEdges hole_a_rotated{{EntityId(12), EntityId(10), EntityId(11)}, {true, true, true}};
  const LoopEdges hole_b_rotated{{EntityId(21), EntityId(22), EntityId(20)}, {false, false, false}};

  const std::vector<LoopEdges> first{outer, hole_a, hole_b};
  // Swaps the holes and also starts each at another edge, so equality needs both the rotation and
  // the order of holes to be normalised.
  const std::vector<LoopEdges> second{outer, hole_b_rotated, hole_a_rotated};
  EXPECT_EQ(detail::CanonicalHoles(first), detail::CanonicalHoles(second));
  EXPECT_EQ(detail::CanonicalHoles(first).size(), 2u);

  // Reversed, the hole reads 10, 12, 11 with false flags instead of 10, 11, 12 with true ones, so
  // direction remains part of a hole's identity.
  LoopEdges flipped = hole_a;
  flipped.Reverse();
  EXPECT_NE(detail::CanonicalHoles(first), detail::CanonicalHoles(std::vector<LoopEdges>{outer, flipped, hole_b}));
  // The first loop is the outer one and is not counted as a hole.
  EXPECT_TRUE(detail::CanonicalHoles(std::vector<LoopEdges>{outer}).empty());
}

}  // namespace
}  // namespace model::test
