// The query indices must answer exactly as a scan of the member lists would, whatever sequence of edits came first.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "TestModel.h"

namespace model::detail {
namespace {

using test::TestModel;

// Plays random edits on a model and, after each batch, puts one random question both to the query
// indices and to a plain scan of the records. The scanning side holds nothing but a reference to
// the model's state, so it sees each edit at once and has no cache that could go stale. The
// editing side owns the model, the random generator and the scanner, and alternates edits and
// queries until the steps run out or a check fails. Answers are compared as vectors, so the
// indices must match the scan in order as well as in content.
class Oracle {
 public:
  explicit Oracle(ModelState& state) : state_(state) {}

  // Results keep the order of `list`. Deleted records are skipped here because a list can still
  // name them, and an entry with another payload type is passed over.
  template <typename Payload, typename Keep>
  std::vector<EntityId> Scan(const IdList& list, Keep keep) const {
    std::vector<EntityId> found;
    for (const EntityId id : list) {
      const EntityRecord& record = state_.entities[id];
      if (record.deleted) continue;
      if (const auto* payload = std::get_if<Payload>(&record.payload); payload != nullptr && keep(*payload)) {
        found.push_back(id);
      }
    }
    return found;
  }

  // Does not look at the deleted flag; std::get throws if the record's payload is not a vertex.
  Point3 Position(EntityId vertex) const { return std::get<VertexRecord>(state_.entities[vertex].payload).position; }
  BBox3 EdgeBox(const EdgeRecord& edge) const { return BBox3::FromCorners(Position(edge.start), Position(edge.end)); }

  // The single condition lists an edge that starts and ends at `v` once, not twice.
  std::vector<EntityId> EdgesAtVertex(uint64_t context, EntityId v) const {
    return Scan<EdgeRecord>(state_.contexts[context].edges,
                            [&](const EdgeRecord& e) { return e.start == v || e.end == v; });
  }
  std::vector<EntityId> EdgesBetween(uint64_t context, EntityId a, EntityId b) const {
    return Scan<EdgeRecord>(state_.contexts[context].edges, [&](const EdgeRecord& e) {
      return (e.start == a && e.end == b) || (e.start == b && e.end == a);
    });
  }
  std::vector<EntityId> EdgeUsesAtEdge(uint64_t context, EntityId edge) const {
    return Scan<EdgeUseRecord>(state_.contexts[context].edge_uses,
                               [&](const EdgeUseRecord& u) { return u.edge == edge; });
  }
  std::vector<EntityId> VerticesInBox(uint64_t context, const BBox3& box) const {
    return Scan<VertexRecord>(state_.contexts[context].vertices,
                              [&](const VertexRecord& v) { return box.Contains(v.position); });
  }
  // Tests the edge's bounding box, not the segment: an edge from (0,0,0) to (10,10,0) is found by
  // a small box around (9,1,0) that the segment itself misses.
  std::vector<EntityId> EdgesInBox(uint64_t context, const BBox3& box) const {
    return Scan<EdgeRecord>(state_.contexts[context].edges,
                            [&](const EdgeRecord& e) { return box.Intersects(EdgeBox(e)); });
  }
  // Walks all entities by id instead of a member list, so the expected order is ascending id, with
  // groups and component instances mixed.
  std::vector<EntityId> InstancesOf(EntityId definition) const {
    std::vector<EntityId> found;
    for (uint64_t id = 0; id < state_.entities.Count(); ++id) {
      const EntityRecord& record = state_.entities[EntityId{id}];
      const auto* container = std::get_if<ContainerRecord>(&record.payload);
      if (!record.deleted && container != nullptr && container->definition == definition) found.push_back(EntityId{id});
    }
    return found;
  }

 private:
  ModelState& state_;
};

class RandomEdits {
 public:
  explicit RandomEdits(uint32_t seed) : random_(seed), oracle_(*model_) {
    definitions_.push_back(model_.AddDefinition());
    definitions_.push_back(model_.AddDefinition());
  }

  // HasFailure covers the whole running test, so after one failure the remaining seeds make no
  // steps either.
  void Run(int steps) {
    for (int step = 0; step < steps && !testing::Test::HasFailure(); ++step) {
      SCOPED_TRACE(step);
      // Mostly a few edits between queries; now and then a burst that passes the pending limits.
      const int edits = Chance(0.05) ? Uniform(100, 400) : Uniform(0, 4);
      // A count of 0 puts two queries in a row with no edit between them. A step averages 0.95 * 2
      // + 0.05 * 250 = 14.4 edits, most of them from bursts.
      for (int i = 0; i < edits; ++i) Edit();
      Query();
    }
  }

 private:
  // Both ends are included and `lo` must not exceed `hi`, hence the size - 1 at the callers.
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }
  uint64_t Context() { return static_cast<uint64_t>(Uniform(0, static_cast<int>(model_->contexts.size()) - 1)); }

  double Coordinate() {
    // Mostly a small neighbourhood so boxes and cells overlap; sometimes far away or huge.
    if (Chance(0.02)) return (Chance(0.5) ? 1 : -1) * std::pow(10.0, Uniform(3, 300));
    return std::uniform_real_distribution<double>(-10, 10)(random_);
  }
  // The braces fix the order of the three draws, which keeps a seed's sequence repeatable.
  Point3 RandomPoint() { return {Coordinate(), Coordinate(), Coordinate()}; }

  // A random live member of a list, or none.
  EntityId Pick(const IdList& list) {
    // Must come first: an empty list would ask Uniform for the range 0 to -1.
    if (list.empty()) return EntityId::None();
    const EntityId id = list[static_cast<size_t>(Uniform(0, static_cast<int>(list.size()) - 1))];
    // A deleted member gives none instead of a second draw, so some edits do nothing.
    return model_->entities[id].deleted ? EntityId::None() : id;
  }

  void Edit() {
    const uint64_t context = Context();
    const ContextContents& contents = model_->contexts[context];
    switch (Uniform(0, 12)) {
      case 0:
      case 1:
        model_.AddVertex(RandomPoint(), context);
        break;
      case 2:
      case 3: {
        const EntityId a = Pick(contents.vertices);
        const EntityId b = Chance(0.1) ? a : Pick(contents.vertices);
        if (!a.IsNone() && !b.IsNone()) model_.AddEdge(a, b, context);
        break;
      }
      case 4:
      case 5:
        // Moving a vertex leaves the edge records untouched yet changes the boxes of the edges
        // ending there, so EdgesInBox has to follow vertex moves too.
        if (const EntityId v = Pick(contents.vertices); !v.IsNone()) model_.MoveVertex(v, RandomPoint());
        break;
      case 6:
        if (const EntityId v = Pick(contents.vertices); !v.IsNone()) model_.Delete(v);
        break;
      case 7:
        if (const EntityId e = Pick(contents.edges); !e.IsNone()) model_.Delete(e);
        break;
      case 8: {
        const EntityId e = Pick(contents.edges);
        const EntityId v = Pick(contents.vertices);
        if (!e.IsNone() && !v.IsNone()) {
          // The conditional yields a reference to one end, which is reattached to `v`; the edge
          // must then be found at its new vertex and no longer at the old one, unless its other
          // end is still there.
          model_.Edit<EdgeRecord>(e, [&](EdgeRecord& edge) { (Chance(0.5) ? edge.start : edge.end) = v; });
        }
        break;
      }
      case 9: {
        const EntityId e = Pick(contents.edges);
        if (e.IsNone()) break;
        if (const EntityId u = Pick(contents.edge_uses); !u.IsNone() && Chance(0.5)) {
          model_.Edit<EdgeUseRecord>(u, [&](EdgeUseRecord& use) { use.edge = e; });
        } else {
          EdgeUseRecord use;
          use.edge = e;
          model_.Add(EntityType::kEdgeUse, use, context);
        }
        break;
      }
      case 10:
        if (const EntityId u = Pick(contents.edge_uses); !u.IsNone()) model_.Delete(u);
        break;
      case 11: {
        ContainerRecord placement;
        placement.definition = definitions_[static_cast<size_t>(Uniform(0, 1))];
        const IdList& instances = model_->contexts[0].instances;
        // With a live placement, a quarter of the draws delete it, a quarter retarget it and half
        // add another; with none, one is added. Retargeting may choose the definition it already
        // has.
        if (const EntityId existing = Pick(instances); !existing.IsNone() && Chance(0.5)) {
          if (Chance(0.5)) {
            model_.Delete(existing);
          } else {
            model_.Edit<ContainerRecord>(existing, [&](ContainerRecord& c) { c.definition = placement.definition; });
          }
        } else {
          model_.Add(Chance(0.5) ? EntityType::kGroup : EntityType::kComponentInstance, placement, 0);
        }
        break;
      }
      case 12:
        // Taken out of its lists without being deleted, as when its record is about to be reused elsewhere.
        if (const EntityId e = Pick(contents.edges); !e.IsNone()) {
          // The record stays live, so a deleted flag cannot explain its absence; the scan loses it
          // only because it reads this list.
          model_.SetMember(context, ListNumber::kEdges, e, false);
          model_.SetMember(context, ListNumber::kElements, e, false);
        }
        break;
    }
    // The exact comparison in Query holds whether or not this has run.
    if (Chance(0.01)) model_->InvalidateContext(context);
  }

  // Extents are non-negative, so `a` is the low corner. Beside a huge coordinate the extent is
  // lost to rounding: 1e300 + 3 is still 1e300, giving a box of no width there.
  BBox3 RandomBox() {
    const Point3 a = RandomPoint();
    const Point3 extent{std::abs(Coordinate()) * 0.3, std::abs(Coordinate()) * 0.3, std::abs(Coordinate()) * 0.3};
    return {a, {a.x + extent.x, a.y + extent.y, a.z + extent.z}};
  }

  // Copies the view because std::span has no equality operator.
  static std::vector<EntityId> Ids(std::span<const EntityId> view) { return {view.begin(), view.end()}; }

  void Query() {
    const uint64_t context = Context();
    const ContextContents& contents = model_->contexts[context];
    // Either pick may be none, or both the same vertex, and the index must agree with the scan
    // then too.
    const EntityId v = Pick(contents.vertices);
    const EntityId w = Pick(contents.vertices);
    const EntityId e = Pick(contents.edges);
    switch (Uniform(0, 5)) {
      case 0:
        EXPECT_EQ(Ids(model_->EdgesAtVertex(context, v)), oracle_.EdgesAtVertex(context, v));
        break;
      case 1:
        EXPECT_EQ(Ids(model_->EdgesBetween(context, v, w)), oracle_.EdgesBetween(context, v, w));
        break;
      case 2:
        EXPECT_EQ(Ids(model_->EdgeUsesAtEdge(context, e)), oracle_.EdgeUsesAtEdge(context, e));
        break;
      case 3: {
        const BBox3 box = RandomBox();
        EXPECT_EQ(model_->VerticesInBox(context, box), oracle_.VerticesInBox(context, box));
        break;
      }
      case 4: {
        const BBox3 box = RandomBox();
        EXPECT_EQ(model_->EdgesInBox(context, box), oracle_.EdgesInBox(context, box));
        break;
      }
      case 5: {
        const EntityId definition = definitions_[static_cast<size_t>(Uniform(0, 1))];
        EXPECT_EQ(Ids(model_->InstancesOf(definition)), oracle_.InstancesOf(definition));
        break;
      }
    }
    // Every live vertex lies within the indexed bounds, which only grow between rebuilds.
    const BBox3 bounds = model_->IndexedBounds(context);
    // The infinite box makes the scan return all live vertices of the context.
    for (const EntityId vertex :
         oracle_.VerticesInBox(context, {{-INFINITY, -INFINITY, -INFINITY}, {INFINITY, INFINITY, INFINITY}})) {
      ASSERT_TRUE(bounds.Contains(oracle_.Position(vertex)));
    }
  }

  std::mt19937 random_;
  TestModel model_;
  // Must stay declared after `model_`, whose state its constructor binds to.
  Oracle oracle_;
  std::vector<EntityId> definitions_;
};

TEST(QueryIndexProperty, IndicesAnswerAsAScanOverRandomEdits) {
  for (const uint32_t seed : {1u, 2u, 3u, 20261213u, 4242u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    RandomEdits(seed).Run(1500);
  }
}

}  // namespace
}  // namespace model::detail
