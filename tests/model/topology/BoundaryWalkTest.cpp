// Tests of the boundary walk within a plane of a drawing context.
#include <gtest/gtest.h>

#include <unordered_set>

#include "TestModel.h"
#include "ValidModel.h"
#include "topology/detail/BoundaryWalk.h"

namespace model::test {
namespace {

using detail::Plane;

// A unit square in z = 0, its bottom edge stored from left to right in the frame of `plane_`.
class BoundaryWalkTest : public testing::Test {
 protected:
  void SetUp() override {
    a_ = model_.AddVertex({0, 0, 0});
    b_ = model_.AddVertex({1, 0, 0});
    c_ = model_.AddVertex({1, 1, 0});
    d_ = model_.AddVertex({0, 1, 0});
    // The bottom and right edges run counter-clockwise around the square, but the top (d to c) and
    // the left (a to d) are stored against that direction, so the walks also cross edges from end
    // to start.
    bottom_ = model_.AddEdge(a_, b_);
    right_ = model_.AddEdge(b_, c_);
    top_ = model_.AddEdge(d_, c_);
    left_ = model_.AddEdge(a_, d_);
  }

  // Walks in context 0 from the given edge, taken from its end to its start when `reversed` is
  // set. The set is new for each call, so results of earlier walks cannot leak in.
  std::unordered_set<EntityId> Walk(EntityId edge, bool reversed) {
    std::unordered_set<EntityId> edges;
    detail::CollectBoundaryEdges(*model_, 0, plane_, edge, reversed, edges);
    return edges;
  }
  std::unordered_set<EntityId> Square() const { return {bottom_, right_, top_, left_}; }

  TestModel model_;
  Plane plane_{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
  EntityId a_, b_, c_, d_, bottom_, right_, top_, left_;
};

TEST_F(BoundaryWalkTest, EitherSideOfAnIsolatedSquareCollectsItsFourEdges) {
  ExpectValidModel(*model_);
  EXPECT_EQ(Walk(bottom_, false), Square());
  EXPECT_EQ(Walk(bottom_, true), Square());
  // Reversed, the top edge runs from c to d and has the inside on its left, like the bottom edge
  // walked forwards.
  EXPECT_EQ(Walk(top_, true), Square());
}

TEST_F(BoundaryWalkTest, ADanglingEdgeOutsideBelongsToTheOutsideWalkOnly) {
  const EntityId far = model_.AddVertex({2, 2, 0});
  const EntityId dangling = model_.AddEdge(c_, far);
  ExpectValidModel(*model_);

  EXPECT_EQ(Walk(bottom_, false), Square());  // the inside lies left of the bottom edge walked forwards
  std::unordered_set<EntityId> outside = Square();
  outside.insert(dangling);
  // Walked backwards, the bottom edge has the outside on its left. At c that walk goes out to the
  // far vertex, finds nothing else there and comes back, so the dangling edge joins the four.
  EXPECT_EQ(Walk(bottom_, true), outside);
  EXPECT_EQ(Walk(dangling, false), outside);
}

TEST_F(BoundaryWalkTest, EdgesJoiningTheSameTwoVerticesAreCollectedTogether) {
  const EntityId twin = model_.AddEdge(b_, a_);
  std::unordered_set<EntityId> expected = Square();
  expected.insert(twin);
  EXPECT_EQ(Walk(bottom_, false), expected);
  EXPECT_EQ(Walk(twin, false), expected);
  EXPECT_EQ(Walk(right_, false), expected);
}

TEST_F(BoundaryWalkTest, EdgesLeavingThePlaneAreNoTurns) {
  // This vertex stands straight above b, so the new edge is a third one at a corner that both
  // walks pass and would show up in the sets if it were taken as a turn.
  const EntityId above = model_.AddVertex({1, 0, 1});
  model_.AddEdge(b_, above);
  ExpectValidModel(*model_);
  EXPECT_EQ(Walk(bottom_, false), Square());
  EXPECT_EQ(Walk(bottom_, true), Square());
}

TEST_F(BoundaryWalkTest, AWalkFromAnEdgeThatStartsAndEndsAtOneVertexStopsThere) {
  // Two more edges meet at a, and neither may be collected.
  const EntityId closed = model_.AddEdge(a_, a_);
  EXPECT_EQ(Walk(closed, false), std::unordered_set<EntityId>{closed});
}

TEST_F(BoundaryWalkTest, EdgesOfAnotherContextOrDeletedAreNotUsable) {
  const EntityId definition = model_.AddDefinition();
  const uint64_t other = model_->entities[definition].payload.Get<detail::ComponentDefinitionRecord>().context;
  // Both end vertices and the edge are made in the definition's context, while the walk is asked
  // for context 0.
  const EntityId e = model_.AddVertex({2, 0, 0}, other);
  const EntityId f = model_.AddVertex({3, 0, 0}, other);
  const EntityId foreign = model_.AddEdge(e, f, other);
  EXPECT_TRUE(Walk(foreign, false).empty());

  model_.Delete(right_);
  // With the right edge gone the bottom edge dangles from the path around the other three.
  EXPECT_EQ(Walk(bottom_, false), (std::unordered_set<EntityId>{bottom_, left_, top_}));
}

}  // namespace
}  // namespace model::test
