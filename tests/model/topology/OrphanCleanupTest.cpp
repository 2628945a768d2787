// Tests of the clean-up of edges and vertices that replaced faces left unused.
#include <gtest/gtest.h>

#include <vector>

#include "HealingTestSupport.h"
#include "topology/detail/OrphanCleanup.h"

namespace model::test {
namespace {

// A unit square cut by its diagonal into two triangles, A (below the diagonal) and B, with a curve running along
// A's two outer edges and on into B, a dangling edge at B's far corner and an isolated vertex.
class OrphanCleanupTest : public TopologyTest {
 protected:
  void SetUp() override {
    Write([&](MutationWriter& writer) {
      square_ = WritePath(writer, Rectangle(0, 0, 1, 1), true);
      diagonal_ = WriteEdge(writer, square_.vertices[0], square_.vertices[2]);
      const std::vector<EntityId>& e = square_.edges;
      face_a_ = WriteFace(writer, {{{e[0], e[1], diagonal_}, {false, false, true}}});
      face_b_ = WriteFace(writer, {{{diagonal_, e[2], e[3]}, {false, false, false}}});
      curve_ = WriteCurve(writer, std::vector<EntityId>{e[0], e[1], e[2]});
      dangling_ = WriteEdge(writer, square_.vertices[3], WriteVertex(writer, {-1, 2, 0}));
      isolated_ = WriteVertex(writer, {5, 5, 5});
    });
  }

  std::vector<EntityId> FaceAEdges() const { return {square_.edges[0], square_.edges[1], diagonal_}; }

  void CleanUp(const std::vector<EntityId>& candidates) {
    Write([&](MutationWriter& writer) { detail::DeleteOrphanedTopology(writer, State(), 0, candidates); });
  }

  Path square_;
  EntityId diagonal_;
  EntityId face_a_;
  EntityId face_b_;
  EntityId curve_;
  EntityId dangling_;
  EntityId isolated_;
};

TEST_F(OrphanCleanupTest, EdgesOfAReplacedFaceGoWhileSharedOnesAndTheirVerticesStay) {
  Write([&](MutationWriter& writer) { writer.DeleteFaceWithLoops(face_a_); });
  CleanUp(FaceAEdges());

  // The diagonal still bounds B; the two outer edges of A are gone, and with them the corner only they reached.
  const std::vector<EntityId>& e = square_.edges;
  EXPECT_EQ(Root().edges, (detail::IdList{e[2], e[3], diagonal_, dangling_}));
  EXPECT_TRUE(Record(e[0]).deleted);
  EXPECT_TRUE(Record(e[1]).deleted);
  EXPECT_TRUE(Record(square_.vertices[1]).deleted);
  for (const EntityId kept : {square_.vertices[0], square_.vertices[2], square_.vertices[3], isolated_}) {
    EXPECT_FALSE(Record(kept).deleted) << kept.GetValue();
  }
  // The orphaned edges took their curve along; the curve's surviving edge no longer belongs to any.
  EXPECT_TRUE(Record(curve_).deleted);
  EXPECT_TRUE(Root().curves.empty());
  EXPECT_EQ(CurveOf(e[2]), std::nullopt);
}

TEST_F(OrphanCleanupTest, EdgesStillUsedAndAnEmptyCandidateListChangeNothing) {
  for (const std::vector<EntityId>& candidates : {std::vector<EntityId>{}, FaceAEdges()}) {
    const StateSnapshot before = Snapshot(State());
    CleanUp(candidates);
    EXPECT_EQ(FirstDifference(before, Snapshot(State())), "");
  }
}

TEST_F(OrphanCleanupTest, AVertexStaysWhileAnyEdgeEndsAtIt) {
  // Both faces go; the dangling edge is no candidate, so the corner it hangs from stays with it.
  Write([&](MutationWriter& writer) {
    writer.DeleteFaceWithLoops(face_a_);
    writer.DeleteFaceWithLoops(face_b_);
  });
  std::vector<EntityId> candidates = square_.edges;
  candidates.push_back(diagonal_);
  CleanUp(candidates);
  EXPECT_EQ(Root().edges, detail::IdList{dangling_});
  EXPECT_EQ(Root().vertices, (detail::IdList{square_.vertices[3], Read<detail::EdgeRecord>(dangling_).end, isolated_}));
}

}  // namespace
}  // namespace model::test
