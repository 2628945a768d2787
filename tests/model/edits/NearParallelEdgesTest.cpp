// Tests of edges drawn nearly parallel to existing ones: the contacts found stay finite and the model stays valid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuilderShapes.h"
#include "ValidModel.h"
#include "edits/EdgeDrawingSupport.h"
#include "model/Edge.h"
#include "model/ValueChecks.h"
#include "model/Vertex.h"

namespace model {
namespace near_parallel_edges_test {

using test::P3;
using test::drawing::DrawOutline;
using test::drawing::EmptyModel;
using test::drawing::kLineFill;

struct Segment {
  P3 start;
  P3 end;
};

// Draws the segments in one operation, as a user's one drawing, and commits it.
void DrawAndCommit(Model& model, const std::vector<Segment>& segments) {
  auto operation = model.BeginOperation("draw");
  ASSERT_TRUE(operation.has_value());
  for (const Segment& segment : segments) {
    auto drawn = model.GetRootEntities().AddEdge(*operation, segment.start, segment.end, std::nullopt, kLineFill);
    ASSERT_TRUE(drawn.has_value()) << drawn.error().message;
  }
  ASSERT_TRUE(operation->Commit().has_value());
}

void ExpectFinitePositions(const Model& model) {
  for (const Vertex& vertex : model.GetRootEntities().GetVertices()) {
    const P3 p = vertex.GetPosition();
    EXPECT_TRUE(cgmath::IsFinite(p)) << "vertex " << vertex.GetId().GetValue() << " at " << p.x << ", " << p.y << ", "
                                     << p.z;
  }
}

// A second edge that leaves the end of the first at an angle the parallel test does not catch, where the
// closest-point denominator |d|^2 |e|^2 - (d.e)^2 used to cancel to zero and put two vertices at NaN.
TEST(NearParallelEdgesTest, EdgeLeavingAnEndAtAShallowAngleMeetsOnlyThere) {
  const double m = kMaxCoordinate;
  struct Case {
    std::string name;
    Segment first;
    Segment second;
  };
  const std::vector<Case> cases{
      {"1e-6 off a 999 m edge", {{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {1000, 1e-6, 0}}},
      {"1e-8 off a 9 m edge", {{0, 0, 0}, {1, 0, 0}}, {{1, 0, 0}, {10, 1e-8, 0}}},
      {"tilted on every axis", {{0, 0, 0}, {1, 2, 3}}, {{1, 2, 3}, {100, 200, 300.000001}}},
      {"across the whole range", {{-m, 0, 0}, {m, 0, 0}}, {{m, 0, 0}, {-m, 2e-9 * m, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = EmptyModel();
    DrawAndCommit(model, {c.first, c.second});
    ExpectFinitePositions(model);
    EXPECT_EQ(model.GetRootEntities().GetVertices().size(), 3u);
    EXPECT_EQ(model.GetRootEntities().GetEdges().size(), 2u);
    test::ExpectValidModel(model);
  }
}

// Edges drawn from 10 nm beside a corner of a 1 m square face, about 1e-8 rad off its side, each in an operation
// after the square's.
TEST(NearParallelEdgesTest, EdgeGrazingASquaresSideLeavesOnlyFinitePositions) {
  struct Case {
    std::string name;
    Segment segment;
  };
  const std::vector<Case> cases{
      {"from beyond the corner, outwards", {{1 + 1e-8, 0, 0}, {10, 1e-8, 0}}},
      {"from beyond the corner, back to the far corner", {{1 + 1e-8, 0, 0}, {0, -1e-8, 0}}},
      {"from inside the corner on its side, outwards", {{1 - 1e-8, 0, 0}, {10, 1e-8, 0}}},
      {"from inside the corner on its side, a metre on", {{1 - 1e-8, 0, 0}, {2, 1e-8, 0}}},
      {"from below the corner, outwards", {{1, -1e-8, 0}, {10, 1e-8, 0}}},
      {"from above the corner, back over the face", {{1, 1e-8, 0}, {-9, 9e-8, 0}}},
      {"from beside the corner, back over the face", {{1 + 1e-8, 1e-8, 0}, {-9, 9e-8, 0}}},
      {"from beyond the corner, under the face", {{1 + 1e-8, 0, 0}, {-9, -1e-7, 0}}},
      {"from above the corner, along the upright side", {{1, 1 + 1e-8, 0}, {1 + 1e-7, -9, 0}}},
      {"out of the face's plane", {{1 + 1e-8, 0, 0}, {-9, 0, 1e-7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model model = EmptyModel();
    test::drawing::CommitOutline(model, test::Square(0, 0, 1), true, kLineFill);
    ASSERT_EQ(model.GetRootEntities().GetFaces().size(), 1u);
    DrawAndCommit(model, {c.segment});
    ExpectFinitePositions(model);
    test::ExpectValidModel(model);
  }
}

// Nearly parallel edges that cross in their middles: one shared vertex where they cross, never a NaN.
TEST(NearParallelEdgesTest, ShallowCrossingSplitsBothAtOneFinitePoint) {
  for (const double slope : {1e-6, 1e-7, 1e-8}) {
    SCOPED_TRACE(slope);
    Model model = EmptyModel();
    DrawAndCommit(model, {{{0, 0, 0}, {10, 0, 0}}, {{0, -5 * slope, 0}, {10, 5 * slope, 0}}});
    ExpectFinitePositions(model);
    EXPECT_EQ(model.GetRootEntities().GetVertices().size(), 5u);
    EXPECT_EQ(model.GetRootEntities().GetEdges().size(), 4u);
    test::ExpectValidModel(model);
  }
}

}  // namespace near_parallel_edges_test
}  // namespace model
