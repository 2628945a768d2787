// Edge plans: reused existing edges, moved edges with their source's attributes, soft rises, and inherited plans.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlannerFixtures.h"
#include "core/detail/ModelState.h"

namespace model::test::extrusion {
namespace {

using detail::EdgeKey;
using detail::EdgePlan;
using detail::EdgeRecord;
using detail::MakeEdgeKey;
using detail::VertexKey;

// Two unit squares of one sheet, both selected; the edge along y = 0 of the first carries a material, a curve and a
// layer, and the shared edge at x = 1 is soft or hard.
struct EdgePlanFixture {
  // Both squares go into one sheet and the marks are written straight into the model's stored
  // records, before any planner exists. The constructor must therefore finish before a test calls
  // Solved, or the plans would be made from unmarked edges.
  explicit EdgePlanFixture(bool soft_shared_edge) : fixture(SquaresInARow(2)) {
    auto& state = *fixture.model.GetState();
    // Taking front() without a check relies on the two corners being joined by an edge, as they
    // are along a side of a unit square.
    bottom = state.EdgesBetween(0, fixture.Vertex({0, 0, 0}), fixture.Vertex({1, 0, 0})).front();
    shared = state.EdgesBetween(0, fixture.Vertex({1, 0, 0}), fixture.Vertex({1, 1, 0})).front();
    EdgeRecord& bottom_record = state.entities[bottom].payload.Get<EdgeRecord>();
    // Face ids serve as values here only because they are ids at hand that can be told apart; no
    // test looks at what they refer to. The curve sits on the record itself, outside the
    // attributes, so it can be dropped while the rest is copied.
    bottom_record.attributes.Set(&detail::EdgeAttributes::material, fixture.faces[0]);
    bottom_record.curve = fixture.faces[1];
    bottom_record.attributes.Set(&detail::EdgeAttributes::layer, fixture.faces[0]);
    EdgeRecord& shared_record = state.entities[shared].payload.Get<EdgeRecord>();
    shared_record.soft = soft_shared_edge;
    // A different id from the one on the bottom edge, so a rise that took its layer from the wrong
    // edge would not match.
    shared_record.attributes.Set(&detail::EdgeAttributes::layer, fixture.faces[1]);
  }

  // Group -1 names the existing vertex itself, and a group from 0 up names the copy of that vertex
  // moved with the group.
  VertexKey Key(const P3& at, int32_t group) const { return {fixture.Vertex(at), group}; }
  // Returns a copy, so a test can clear a field of the expected record without touching the model.
  EdgeRecord Record(EntityId edge) const { return fixture.model.GetState()->entities[edge].payload.Get<EdgeRecord>(); }

  PlannerFixture fixture;
  EntityId bottom;
  EntityId shared;
};

// The expected record of a soft edge with no attribute beyond an optional layer. Smooth is
// expected along with soft, although the fixture sets only soft on the shared edge.
EdgeRecord Soft(std::optional<EntityId> layer = std::nullopt) {
  EdgeRecord record;
  record.soft = true;
  record.smooth = true;
  record.attributes.Set(&detail::EdgeAttributes::layer, layer);
  return record;
}

// Compares only the half of a plan that counts: the edge id when an edge is reused, the record
// when a new one is made. An expected {} therefore means a new edge with a default record.
void ExpectPlan(const EdgePlan& plan, const EdgePlan& expected, const std::string& name) {
  EXPECT_EQ(plan.use_existing, expected.use_existing) << name;
  if (expected.use_existing) {
    EXPECT_EQ(plan.existing_edge, expected.existing_edge) << name;
  } else {
    EXPECT_EQ(plan.record, expected.record) << name;
  }
}

TEST(ExtrudeEdgePlans, EachRuleDecidesItsEdges) {
  const EdgePlanFixture f(true);
  const ExtrudeFacesPlanner planner = f.fixture.Solved({0, 1}, 1);
  // The soft rise below depends on this edge being known as shared inside the group, so the test
  // stops here if it is not.
  ASSERT_TRUE(planner.shared_edges.contains(f.shared));
  EdgeRecord moved_bottom = f.Record(f.bottom);
  moved_bottom.curve = std::nullopt;
  struct Case {
    const char* name;
    EdgeKey key;
    EdgePlan expected;
  };
  // Both squares are in group 0. At (1, 0, 0) the shared edge ends, so the step from group -1 to
  // group 0 there is soft and takes that edge's layer, faces[1]. At (0, 0, 0) no shared edge ends,
  // and in group 1 there are no faces at all, so both of those rises get a default record. The
  // pairs from (0, 0, 0) to (1, 1, 0) are diagonals of the first square, which no edge joins.
  const std::vector<Case> cases{
      {"two existing vertices reuse their edge",
       MakeEdgeKey(f.Key({0, 0, 0}, -1), f.Key({1, 0, 0}, -1)),
       {.existing_edge = f.bottom, .use_existing = true, .record = {}}},
      {"two existing vertices without an edge", MakeEdgeKey(f.Key({0, 0, 0}, -1), f.Key({1, 1, 0}, -1)), {}},
      {"a moved edge copies its source, curve left out",
       MakeEdgeKey(f.Key({0, 0, 0}, 0), f.Key({1, 0, 0}, 0)),
       {.existing_edge = {}, .use_existing = false, .record = moved_bottom}},
      {"two moved copies without an edge between their vertices",
       MakeEdgeKey(f.Key({0, 0, 0}, 0), f.Key({1, 1, 0}, 0)),
       {}},
      {"copies of one vertex in two groups", MakeEdgeKey(f.Key({0, 0, 0}, 0), f.Key({0, 0, 0}, 1)), {}},
      {"a rise where a soft shared edge of the group meets the vertex",
       MakeEdgeKey(f.Key({1, 0, 0}, -1), f.Key({1, 0, 0}, 0)),
       {.existing_edge = {}, .use_existing = false, .record = Soft(f.fixture.faces[1])}},
      {"a rise at a vertex without a shared edge", MakeEdgeKey(f.Key({0, 0, 0}, -1), f.Key({0, 0, 0}, 0)), {}},
      {"a rise into a group without faces there", MakeEdgeKey(f.Key({1, 0, 0}, -1), f.Key({1, 0, 0}, 1)), {}},
      {"an existing vertex and another vertex's copy", MakeEdgeKey(f.Key({0, 0, 0}, -1), f.Key({1, 0, 0}, 0)), {}},
  };
  for (const Case& c : cases) ExpectPlan(planner.PlanEdge(c.key), c.expected, c.name);
}

TEST(ExtrudeEdgePlans, ARiseBesideAHardSharedEdgeIsHard) {
  const EdgePlanFixture f(false);
  const ExtrudeFacesPlanner planner = f.fixture.Solved({0, 1}, 1);
  // The same key gives a soft rise in the test above; only the flag on the shared edge differs.
  // The layer is not carried over either, since the whole record must equal the default one.
  ExpectPlan(planner.PlanEdge(MakeEdgeKey(f.Key({1, 0, 0}, -1), f.Key({1, 0, 0}, 0))), {}, "hard shared edge");
}

TEST(ExtrudeEdgePlans, SoftKeysAndInheritedKeysFollowTheirRules) {
  const EdgePlanFixture f(true);
  ExtrudeFacesPlanner planner = f.fixture.Solved({0, 1}, 1);
  // The keys need not form real faces: PlanEdge is asked about each one directly, and the tables
  // filled in below decide how it is treated. The soft key is a diagonal with no source edge, so
  // its softness can come only from the table.
  const EdgeKey existing = MakeEdgeKey(f.Key({0, 0, 0}, -1), f.Key({1, 0, 0}, -1));
  const EdgeKey moved = MakeEdgeKey(f.Key({0, 0, 0}, 0), f.Key({1, 0, 0}, 0));
  const EdgeKey soft = MakeEdgeKey(f.Key({0, 0, 0}, 0), f.Key({1, 1, 0}, 0));
  const EdgeKey piece_of_existing = MakeEdgeKey(f.Key({0, 0, 0}, -1), f.Key({0, 1, 0}, 0));
  const EdgeKey piece_of_piece = MakeEdgeKey(f.Key({0, 1, 0}, -1), f.Key({0, 1, 0}, 0));
  const EdgeKey piece_of_soft = MakeEdgeKey(f.Key({1, 1, 0}, -1), f.Key({0, 1, 0}, 0));
  planner.soft_edges = {soft, existing};
  // The origins form a chain: piece_of_piece leads to piece_of_existing, which leads to the side
  // at x = 2. A lookup that took a single step would stop at a key joining no existing edge and
  // lose the attributes.
  planner.edge_origins = {{piece_of_existing, MakeEdgeKey(f.Key({2, 0, 0}, -1), f.Key({2, 1, 0}, -1))},
                          {piece_of_piece, piece_of_existing},
                          {piece_of_soft, soft}};
  // A soft key is soft even where an existing edge joins its vertices, and carries none of its attributes.
  ExpectPlan(planner.PlanEdge(existing), {.existing_edge = {}, .use_existing = false, .record = Soft()}, "soft");
  // The outer side of the second square, found by its existing vertices because its id is needed
  // for the expected record.
  const EntityId right =
      f.fixture.model.GetState()->EdgesBetween(0, f.Key({2, 0, 0}, -1).vertex, f.Key({2, 1, 0}, -1).vertex).front();
  // Pieces of a reused edge get edges of their own, with its attributes; other plans pass through unchanged.
  const EdgePlan copy{.existing_edge = {}, .use_existing = false, .record = f.Record(right)};
  ExpectPlan(planner.PlanEdge(piece_of_existing), copy, "piece of a reused edge");
  ExpectPlan(planner.PlanEdge(piece_of_piece), copy, "piece of a piece");
  // This piece is not in soft_edges itself; it is soft only through its origin.
  ExpectPlan(planner.PlanEdge(piece_of_soft), {.existing_edge = {}, .use_existing = false, .record = Soft()},
             "piece of a soft edge");
  EdgeRecord moved_bottom = f.Record(f.bottom);
  moved_bottom.curve = std::nullopt;
  // This key is in neither table, so the ordinary rule for moved edges still applies after both
  // have been filled.
  ExpectPlan(planner.PlanEdge(moved), {.existing_edge = {}, .use_existing = false, .record = moved_bottom}, "moved");
}

}  // namespace
}  // namespace model::test::extrusion
