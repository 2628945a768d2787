// Tests of curve upkeep: detaching edges from their curves and breaking curves where other edges meet them.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "HealingTestSupport.h"
#include "topology/detail/CurveChains.h"

namespace model::test {
namespace {

using Runs = std::vector<std::vector<size_t>>;

class CurveChainsTest : public TopologyTest {
 protected:
  // A curve over a chain of `count` edges around a circle; a closed chain ends where it starts.
  void WriteChain(size_t count, bool closed, bool arc) {
    // An open chain needs one vertex more than it has edges: 5 edges take 6 polygon vertices. A
    // closed chain of 6 takes 6, its last edge leading back to vertex 0.
    Write([&](MutationWriter& writer) {
      path_ = WritePath(writer, RegularPolygon(closed ? count : count + 1), closed);
      curve_ = WriteCurve(writer, path_.edges, arc);
    });
  }

  // Keeps the order of the indices, which matters because the result is compared with a curve's
  // edge list: {5, 0} and {0, 5} are different runs.
  std::vector<EntityId> EdgesAt(const std::vector<size_t>& indices) const {
    std::vector<EntityId> edges;
    for (const size_t i : indices) edges.push_back(path_.edges[i]);
    return edges;
  }

  // The curves that replaced the chain's curve, in creation order, as indices into the chain; every other edge of
  // the chain is without a curve. `others` are curves of other edges, which stay.
  void ExpectRuns(const Runs& expected, const std::vector<EntityId>& others = {}) {
    // The original curve must be gone even when a single piece is left or none at all.
    EXPECT_TRUE(Record(curve_).deleted);
    std::vector<EntityId> pieces;
    for (const EntityId curve : Root().curves) {
      if (std::find(others.begin(), others.end(), curve) == others.end()) pieces.push_back(curve);
    }
    // Fails if one of `others` has vanished from the root's list, which the filter above would not
    // notice.
    EXPECT_EQ(Root().curves.size(), pieces.size() + others.size());
    ASSERT_EQ(pieces.size(), expected.size());
    // Edges outside the expected runs keep an empty entry here, so the last loop also checks that
    // they no longer point to a curve. It covers the link from edge to curve, the loop before it
    // the link from curve to edges.
    std::vector<std::optional<EntityId>> curve_of_edge(path_.edges.size());
    for (size_t k = 0; k < expected.size(); ++k) {
      EXPECT_EQ(Record(pieces[k]).type, EntityType::kCurve);
      EXPECT_EQ(Read<detail::CurveRecord>(pieces[k]).edges, EdgesAt(expected[k]));
      for (const size_t i : expected[k]) curve_of_edge[i] = pieces[k];
    }
    for (size_t i = 0; i < path_.edges.size(); ++i) EXPECT_EQ(CurveOf(path_.edges[i]), curve_of_edge[i]) << i;
  }

  // The root's list must hold this one curve and nothing else, so this check suits only models in
  // which no stray edge has a curve.
  void ExpectUnchanged(const std::vector<EntityId>& chain) {
    ASSERT_EQ(Root().curves, detail::IdList{curve_});
    EXPECT_EQ(detail::CurveEdgeList(Record(curve_)), chain);
    for (const EntityId edge : chain) EXPECT_EQ(CurveOf(edge), curve_);
  }

  Path path_;
  EntityId curve_;
};

TEST_F(CurveChainsTest, DetachingEdgesLeavesTheRunsBetweenThemAsPlainCurves) {
  struct Case {
    std::string name;
    size_t edges;
    bool closed;
    bool arc;
    std::vector<size_t> detached;
    Runs runs;
  };
  // A run needs at least two edges to stay a curve: taking edge 1 out of three leaves {0} and {2},
  // and both lose theirs. In a closed chain runs continue past the last index: without edges 1 and
  // 4 of six, {2, 3} and {5, 0} remain.
  const std::vector<Case> cases{
      {"middle edge of five", 5, false, false, {2}, {{0, 1}, {3, 4}}},
      {"second edge of three: single edges keep no curve", 3, false, false, {1}, {}},
      {"both ends of an open chain", 5, false, false, {0, 4}, {{1, 2, 3}}},
      {"one edge of a closed six: the rest starts after it", 6, true, false, {2}, {{3, 4, 5, 0, 1}}},
      {"two edges of a closed six: the ends join", 6, true, false, {1, 4}, {{2, 3}, {5, 0}}},
      {"every edge", 4, false, false, {0, 1, 2, 3}, {}},
      {"an arc's pieces are plain curves", 5, false, true, {2}, {{0, 1}, {3, 4}}},
      {"a closed arc detached once is no arc", 4, true, true, {0}, {{1, 2, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new model for each case keeps curves of the previous case out of the root's list, which
    // the checks read in full.
    model_ = Model();
    WriteChain(c.edges, c.closed, c.arc);
    Write([&](MutationWriter& writer) { detail::DetachEdgesFromCurves(writer, 0, EdgesAt(c.detached)); });
    ExpectRuns(c.runs);
  }
}

TEST_F(CurveChainsTest, DetachingEdgesOfNoCurveChangesNothing) {
  Path loose;
  Write([&](MutationWriter& writer) { loose = WritePath(writer, Rectangle(5, 5, 6, 6), true); });
  WriteChain(3, false, false);
  // Taken once the loose path and the curve both exist, so a difference can come only from the
  // detaching.
  const StateSnapshot before = Snapshot(State());
  Write([&](MutationWriter& writer) { detail::DetachEdgesFromCurves(writer, 0, loose.edges); });
  EXPECT_EQ(FirstDifference(before, Snapshot(State())), "");
}

TEST_F(CurveChainsTest, CurvesBreakAtVerticesWhereOtherEdgesMeetTheirChain) {
  struct Case {
    std::string name;
    size_t edges;
    bool closed;
    std::vector<size_t> touched;  // chain vertices where a stray edge starts
    bool stray_in_a_curve;
    // An empty list is not the same as nothing: it means that the curve was deleted and no piece
    // was long enough to replace it.
    std::optional<Runs> runs;  // nothing: the curve stays as it was
  };
  // Edge i starts at chain vertex i. Touching vertices 2 and 4 of a closed six gives edges 2 and 3
  // as one piece and 4, 5, 0, 1 as the other. A single touch cuts the ring but leaves all six
  // edges in one piece, so the curve stays, as it does when an open chain is touched at its end.
  const std::vector<Case> cases{
      {"open chain touched in the middle", 4, false, {2}, false, Runs{{0, 1}, {2, 3}}},
      {"an edge of another curve breaks too", 4, false, {2}, true, Runs{{0, 1}, {2, 3}}},
      {"single-edge pieces keep no curve", 3, false, {1, 2}, false, Runs{}},
      {"closed chain touched once away from its closing vertex", 6, true, {3}, false, std::nullopt},
      {"closed chain touched twice: the piece through the closing vertex is one",
       6,
       true,
       {2, 4},
       false,
       Runs{{2, 3}, {4, 5, 0, 1}}},
      {"closed chain touched at its closing vertex and once more", 6, true, {0, 3}, false, Runs{{0, 1, 2}, {3, 4, 5}}},
      {"open chain touched at an end", 4, false, {0}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model_ = Model();
    WriteChain(c.edges, c.closed, false);
    std::vector<EntityId> vertices;
    Write([&](MutationWriter& writer) {
      for (const size_t i : c.touched) {
        const EntityId vertex = path_.vertices[i];
        const Point3 at = Record(vertex).payload.Get<detail::VertexRecord>().position;
        // The stray edge shares the chain's own vertex and ends at a new one away from the chain,
        // so it meets the chain by sharing a vertex and not merely by position.
        const EntityId stray = WriteEdge(writer, vertex, WriteVertex(writer, {at.x * 2, at.y * 2, 1}));
        if (c.stray_in_a_curve) WriteCurve(writer, std::vector<EntityId>{stray});
        vertices.push_back(vertex);
      }
    });
    // The chain's curve was written first and heads the list, so whatever follows it belongs to
    // stray edges. This has to be read before the restoring, which may delete that curve and add
    // pieces.
    const std::vector<EntityId> strays(std::next(Root().curves.begin()), Root().curves.end());
    Write([&](MutationWriter& writer) { detail::RestoreCurveChains(writer, State(), 0, vertices); });
    if (!c.runs) {
      ExpectUnchanged(path_.edges);
      continue;
    }
    ExpectRuns(*c.runs, strays);
  }
}

TEST_F(CurveChainsTest, AVertexWhereOnlyTheCurvesOwnEdgesMeetIsNoBreak) {
  WriteChain(4, false, false);
  // All chain vertices are offered as candidates. The inner ones join two edges of the same curve
  // and the ends have one edge, so there is nothing to break at.
  Write([&](MutationWriter& writer) { detail::RestoreCurveChains(writer, State(), 0, path_.vertices); });
  ExpectUnchanged(path_.edges);
}

}  // namespace
}  // namespace model::test
