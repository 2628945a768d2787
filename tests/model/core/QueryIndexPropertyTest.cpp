// The query indices must answer exactly as a scan of the member lists would, whatever sequence of edits came first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "EditTestSupport.h"
#include "TestModel.h"
#include "core/detail/CommittedRangeCheck.h"
#include "model/ComponentDefinition.h"
#include "model/EdgeInsertionResult.h"
#include "model/Entities.h"
#include "model/FaceFill.h"
#include "model/Group.h"

namespace model::detail {
namespace {

using test::Ids;
using test::TestModel;

class Oracle {
 public:
  explicit Oracle(ModelState& state) : state_(state) {}

  template <typename Payload, typename Keep>
  std::vector<EntityId> Scan(const MemberIds& list, Keep keep) const {
    std::vector<EntityId> found;
    for (const EntityId id : list) {
      const EntityRecord& record = state_.entities[id];
      if (record.deleted) continue;
      if (const auto* payload = record.payload.GetIf<Payload>(); payload != nullptr && keep(*payload)) {
        found.push_back(id);
      }
    }
    return found;
  }

  // Nothing for an id that is no vertex record or whose payload was released after its deletion.
  std::optional<Point3> Position(EntityId vertex) const {
    const EntityRecord* record = state_.entities.Find(vertex);
    const auto* payload = record == nullptr ? nullptr : record->payload.GetIf<VertexRecord>();
    if (payload == nullptr) return std::nullopt;
    return payload->position;
  }
  // An edge without two positioned ends has no box and lies in none.
  bool EdgeInBox(const EdgeRecord& edge, const BBox3& box) const {
    const auto start = Position(edge.start);
    const auto end = Position(edge.end);
    return start && end && box.Intersects(BBox3::FromCorners(*start, *end));
  }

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
  std::vector<EntityId> EdgesInBox(uint64_t context, const BBox3& box) const {
    return Scan<EdgeRecord>(state_.contexts[context].edges, [&](const EdgeRecord& e) { return EdgeInBox(e, box); });
  }
  std::vector<EntityId> EdgesNearPlane(uint64_t context, const Point3& origin, const Vector3& normal,
                                       double reach) const {
    const auto near = [&](EntityId vertex) {
      const auto position = Position(vertex);
      return position && std::abs(cgmath::Dot(*position - origin, normal)) <= reach;
    };
    return Scan<EdgeRecord>(state_.contexts[context].edges,
                            [&](const EdgeRecord& e) { return near(e.start) && near(e.end); });
  }
  std::vector<EntityId> InstancesOf(EntityId definition) const {
    std::vector<EntityId> found;
    for (uint64_t id = 0; id < state_.entities.Count(); ++id) {
      const EntityRecord& record = state_.entities[EntityId{id}];
      const auto* container = record.payload.GetIf<ContainerRecord>();
      if (!record.deleted && container != nullptr && container->definition == definition) found.push_back(EntityId{id});
    }
    return found;
  }

 private:
  ModelState& state_;
};

// Random coordinates, boxes and picks shared by the two kinds of edit sequence.
class Dice {
 public:
  explicit Dice(uint32_t seed) : random_(seed) {}

  // Planes the plane query was asked, to be asked again after more edits.
  std::vector<std::pair<Point3, Vector3>> asked_planes;

  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }

  double Coordinate() {
    // Mostly a small neighbourhood so boxes and cells overlap; sometimes far away or huge.
    if (Chance(0.02)) return (Chance(0.5) ? 1 : -1) * std::pow(10.0, Uniform(3, 300));
    return std::uniform_real_distribution<double>(-10, 10)(random_);
  }
  Point3 RandomPoint() { return {Coordinate(), Coordinate(), Coordinate()}; }
  BBox3 RandomBox() {
    const Point3 a = RandomPoint();
    const Point3 extent{std::abs(Coordinate()) * 0.3, std::abs(Coordinate()) * 0.3, std::abs(Coordinate()) * 0.3};
    return {a, {a.x + extent.x, a.y + extent.y, a.z + extent.z}};
  }

  // A random member of a list, or none.
  EntityId Any(const MemberIds& list) {
    if (list.empty()) return EntityId::None();
    return list[static_cast<size_t>(Uniform(0, static_cast<int>(list.size()) - 1))];
  }

 private:
  std::mt19937 random_;
};

// Asks one random query of one context, or of the instances of a definition, and compares it with the scan.
void CheckRandomQuery(ModelState& state, Dice& dice, std::span<const EntityId> definitions) {
  const Oracle oracle(state);
  const auto context = static_cast<uint64_t>(dice.Uniform(0, static_cast<int>(state.contexts.size()) - 1));
  const ContextContents& contents = state.contexts[context];
  // Vertices and edges from the lists, or now and then any id of the store (deleted, foreign or of another type).
  const auto pick = [&](const MemberIds& list) {
    return dice.Chance(0.1) ? EntityId(static_cast<uint64_t>(dice.Uniform(0, static_cast<int>(state.entities.Count()))))
                            : dice.Any(list);
  };
  const EntityId v = pick(contents.vertices);
  const EntityId w = pick(contents.vertices);
  const EntityId e = pick(contents.edges);
  switch (dice.Uniform(0, 6)) {
    case 0:
      EXPECT_EQ(Ids(state.EdgesAtVertex(context, v)), oracle.EdgesAtVertex(context, v));
      break;
    case 1:
      EXPECT_EQ(Ids(state.EdgesBetween(context, v, w)), oracle.EdgesBetween(context, v, w));
      break;
    case 2:
      EXPECT_EQ(Ids(state.EdgeUsesAtEdge(context, e)), oracle.EdgeUsesAtEdge(context, e));
      break;
    case 3: {
      const BBox3 box = dice.RandomBox();
      EXPECT_EQ(state.VerticesInBox(context, box), oracle.VerticesInBox(context, box));
      break;
    }
    case 4: {
      const BBox3 box = dice.RandomBox();
      EXPECT_EQ(state.EdgesInBox(context, box), oracle.EdgesInBox(context, box));
      break;
    }
    case 6: {
      // Mostly a plane through a listed edge, so that some edges lie in it; its reach now thin, now wide.
      const EntityRecord* record = state.entities.Find(e);
      const EdgeRecord* edge = record == nullptr ? nullptr : record->payload.GetIf<EdgeRecord>();
      const auto end_or_random = [&](std::optional<EntityId> vertex) {
        const auto position = vertex ? oracle.Position(*vertex) : std::nullopt;
        return position ? *position : dice.RandomPoint();
      };
      Point3 origin = end_or_random(edge ? std::optional(edge->start) : std::nullopt);
      const Point3 along = end_or_random(edge ? std::optional(edge->end) : std::nullopt);
      Vector3 normal = cgmath::Cross(along - origin, dice.RandomPoint() - Point3{0, 0, 0});
      // Half the time a plane asked before, after the edits since: slid along itself, its normal nudged or turned
      // round, as the segments across one face ask of it.
      if (!dice.asked_planes.empty() && dice.Chance(0.5)) {
        const auto& [old_origin, old_normal] =
            dice.asked_planes[static_cast<size_t>(dice.Uniform(0, int(dice.asked_planes.size()) - 1))];
        const Vector3 slide = cgmath::Cross(old_normal, dice.RandomPoint() - Point3{0, 0, 0});
        const double slide_length = cgmath::Length(slide);
        origin =
            old_origin + (slide_length > 0 && std::isfinite(slide_length) ? slide * (1e-3 / slide_length) : Vector3{});
        const Vector3 nudge{1e-14 * dice.Uniform(-3, 3), 1e-14 * dice.Uniform(-3, 3), 1e-14 * dice.Uniform(-3, 3)};
        normal = (old_normal + nudge) * (dice.Chance(0.3) ? -1.0 : 1.0);
      }
      const double length = cgmath::Length(normal);
      if (!(length > 0.0) || !std::isfinite(length)) break;
      if (dice.asked_planes.size() < 16) dice.asked_planes.emplace_back(origin, normal / length);
      const double reach = dice.Chance(0.5) ? kPlanarTolerance : std::abs(dice.Coordinate()) * 0.2;
      // A direction off every axis, so that no group of edges is passed over unasked; every other id refused.
      const Vector3 direction{1, 2, 3};
      for (const uint64_t parity : {0, 1}) {
        const auto accepts = [&](EntityId id) { return id.GetValue() % 2 == parity; };
        std::vector<EntityId> near = oracle.EdgesNearPlane(context, origin, normal / length, reach);
        std::erase_if(near, [&](EntityId id) { return !accepts(id); });
        EXPECT_EQ(state.LowestEdgeInPlaneAcross(context, origin, normal / length, reach, direction, accepts),
                  near.empty() ? std::nullopt : std::optional(near.front()));
      }
      break;
    }
    case 5: {
      if (definitions.empty()) break;
      const EntityId definition = definitions[static_cast<size_t>(dice.Uniform(0, int(definitions.size()) - 1))];
      EXPECT_EQ(Ids(state.InstancesOf(definition)), oracle.InstancesOf(definition));
      break;
    }
  }
  // Every live vertex lies within the indexed bounds, which only grow between rebuilds.
  const BBox3 bounds = state.IndexedBounds(context);
  for (const EntityId vertex :
       oracle.VerticesInBox(context, {{-INFINITY, -INFINITY, -INFINITY}, {INFINITY, INFINITY, INFINITY}})) {
    ASSERT_TRUE(bounds.Contains(*oracle.Position(vertex)));
  }
}

// Edits made directly on the state in the writer's order of notes, list changes and owner updates.
class RandomEdits {
 public:
  explicit RandomEdits(uint32_t seed) : dice_(seed) {
    definitions_.push_back(model_.AddDefinition());
    definitions_.push_back(model_.AddDefinition());
  }

  void Run(int steps) {
    for (int step = 0; step < steps && !testing::Test::HasFailure(); ++step) {
      SCOPED_TRACE(step);
      // Mostly a few edits between queries; now and then a burst that passes the pending limits.
      const int edits = dice_.Chance(0.05) ? dice_.Uniform(100, 400) : dice_.Uniform(0, 4);
      for (int i = 0; i < edits; ++i) Edit();
      CheckRandomQuery(*model_, dice_, definitions_);
    }
  }

 private:
  uint64_t Context() { return static_cast<uint64_t>(dice_.Uniform(0, static_cast<int>(model_->contexts.size()) - 1)); }

  // A random live member of a list, or none.
  EntityId Pick(const MemberIds& list) {
    const EntityId id = dice_.Any(list);
    return id.IsNone() || model_->entities[id].deleted ? EntityId::None() : id;
  }

  void Edit() {
    const uint64_t context = Context();
    const ContextContents& contents = model_->contexts[context];
    switch (dice_.Uniform(0, 12)) {
      case 0:
      case 1:
        model_.AddVertex(dice_.RandomPoint(), context);
        break;
      case 2:
      case 3: {
        const EntityId a = Pick(contents.vertices);
        const EntityId b = dice_.Chance(0.1) ? a : Pick(contents.vertices);
        if (!a.IsNone() && !b.IsNone()) model_.AddEdge(a, b, context);
        break;
      }
      case 4:
      case 5:
        if (const EntityId v = Pick(contents.vertices); !v.IsNone()) model_.MoveVertex(v, dice_.RandomPoint());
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
          model_.Edit<EdgeRecord>(e, [&](EdgeRecord& edge) { (dice_.Chance(0.5) ? edge.start : edge.end) = v; });
        }
        break;
      }
      case 9: {
        const EntityId e = Pick(contents.edges);
        if (e.IsNone()) break;
        if (const EntityId u = Pick(contents.edge_uses); !u.IsNone() && dice_.Chance(0.5)) {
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
        placement.definition = definitions_[static_cast<size_t>(dice_.Uniform(0, 1))];
        const MemberIds& instances = model_->contexts[0].instances;
        if (const EntityId existing = Pick(instances); !existing.IsNone() && dice_.Chance(0.5)) {
          if (dice_.Chance(0.5)) {
            model_.Delete(existing);
          } else {
            model_.Edit<ContainerRecord>(existing, [&](ContainerRecord& c) { c.definition = placement.definition; });
          }
        } else {
          model_.Add(dice_.Chance(0.5) ? EntityType::kGroup : EntityType::kComponentInstance, placement, 0);
        }
        break;
      }
      case 12:
        // Taken out of its lists without being deleted, as when its record is about to be reused elsewhere.
        if (const EntityId e = Pick(contents.edges); !e.IsNone()) {
          model_.SetMember(context, ListNumber::kEdges, e, false);
          model_.SetMember(context, ListNumber::kElements, e, false);
        }
        break;
    }
    if (dice_.Chance(0.01)) model_->InvalidateContext(context);
  }

  Dice dice_;
  TestModel model_;
  std::vector<EntityId> definitions_;
};

// Edits through the real writer inside operations: nested scopes that finish or roll back (truncating the store, so
// that the next creations reuse the ids), commits that release deleted payloads, aborts, undo and redo. Queries run
// between edits inside the scopes too, so the indices hold state that every rollback and replay must correct.
class WriterEdits {
 public:
  explicit WriterEdits(uint32_t seed) : dice_(seed) {
    auto operation = model_.BeginOperation("Definitions");
    {
      MutationWriter writer(State());
      for (int i = 0; i < 2; ++i) {
        definitions_.push_back(test::WriteDefinition(writer, writer.AddContext()));
      }
      writer.Finish();
    }
    EXPECT_TRUE(operation->Commit().has_value());
  }

  void Run(int steps) {
    for (int step = 0; step < steps && !testing::Test::HasFailure(); ++step) {
      SCOPED_TRACE(step);
      switch (dice_.Uniform(0, 5)) {
        case 0:
          if (model_.CanUndo()) {
            EXPECT_TRUE(model_.Undo().has_value());
          }
          break;
        case 1:
          if (model_.CanRedo()) {
            EXPECT_TRUE(model_.Redo().has_value());
          }
          break;
        default:
          Operation();
          break;
      }
      CheckRandomQuery(State(), dice_, definitions_);
    }
  }

 private:
  ModelState& State() { return *model_.GetState(); }
  uint64_t Context() { return static_cast<uint64_t>(dice_.Uniform(0, static_cast<int>(State().contexts.size()) - 1)); }
  EntityId Pick(const MemberIds& list) { return dice_.Any(list); }

  void Operation() {
    auto operation = model_.BeginOperation("Random");
    ASSERT_TRUE(operation.has_value());
    {
      MutationWriter writer(State());
      Scope(writer, 0);
      writer.Finish();
    }
    if (dice_.Chance(0.2)) {
      operation->Abort();
    } else {
      EXPECT_TRUE(operation->Commit().has_value());
    }
  }

  void Scope(MutationWriter& writer, int depth) {
    const int edits = dice_.Chance(0.05) ? dice_.Uniform(100, 300) : dice_.Uniform(1, 6);
    for (int i = 0; i < edits && !testing::Test::HasFailure(); ++i) {
      if (dice_.Chance(0.3)) CheckRandomQuery(State(), dice_, definitions_);
      if (depth < 2 && dice_.Chance(0.1)) {
        MutationWriter inner(State());
        Scope(inner, depth + 1);
        if (dice_.Chance(0.5)) inner.Finish();
        continue;
      }
      Edit(writer);
    }
  }

  void Edit(MutationWriter& writer) {
    const uint64_t context = Context();
    const ContextContents& contents = State().contexts[context];
    switch (dice_.Uniform(0, 11)) {
      case 0:
      case 1:
        test::WriteVertex(writer, dice_.RandomPoint(), context);
        break;
      case 2:
      case 3: {
        const EntityId a = Pick(contents.vertices);
        const EntityId b = dice_.Chance(0.1) ? a : Pick(contents.vertices);
        if (!a.IsNone() && !b.IsNone()) test::WriteEdge(writer, a, b, context);
        break;
      }
      case 4:
      case 5:
        if (const EntityId v = Pick(contents.vertices); !v.IsNone()) {
          writer.Edit(v).payload.Get<VertexRecord>().position = dice_.RandomPoint();
        }
        break;
      case 6: {
        // Vertices, edges and edge uses are erased.
        const MemberIds& list = dice_.Chance(0.4)   ? contents.vertices
                                : dice_.Chance(0.5) ? contents.edges
                                                    : contents.edge_uses;
        if (const EntityId id = Pick(list); !id.IsNone()) writer.Delete(id);
        break;
      }
      case 7: {
        const EntityId e = Pick(contents.edges);
        const EntityId v = Pick(contents.vertices);
        if (!e.IsNone() && !v.IsNone()) {
          auto& edge = writer.Edit(e).payload.Get<EdgeRecord>();
          (dice_.Chance(0.5) ? edge.start : edge.end) = v;
        }
        break;
      }
      case 8: {
        const EntityId e = Pick(contents.edges);
        if (e.IsNone()) break;
        if (const EntityId u = Pick(contents.edge_uses); !u.IsNone() && dice_.Chance(0.5)) {
          writer.Edit(u).payload.Get<EdgeUseRecord>().edge = e;
        } else {
          EdgeUseRecord use;
          use.edge = e;
          writer.SetMember(context, ListNumber::kEdgeUses, writer.Create(EntityType::kEdgeUse, use), true);
        }
        break;
      }
      case 9: {
        const EntityId definition = definitions_[static_cast<size_t>(dice_.Uniform(0, 1))];
        const MemberIds& placed = State().contexts[0].elements;
        const EntityId existing = Pick(placed);
        const bool container =
            !existing.IsNone() && (State().entities[existing].type == EntityType::kGroup ||
                                   State().entities[existing].type == EntityType::kComponentInstance);
        if (container && dice_.Chance(0.5)) {
          if (dice_.Chance(0.5)) {
            writer.Delete(existing);
          } else {
            writer.Edit(existing).payload.Get<ContainerRecord>().definition = definition;
          }
        } else {
          ContainerRecord placement;
          placement.definition = definition;
          test::WriteContainer(writer, dice_.Chance(0.5) ? EntityType::kGroup : EntityType::kComponentInstance,
                               std::move(placement));
        }
        break;
      }
      case 10:
        // Taken out of its lists without being deleted, as when its record is about to be reused elsewhere.
        if (const EntityId e = Pick(contents.edges); !e.IsNone()) {
          writer.SetMember(context, ListNumber::kEdges, e, false);
          writer.SetMember(context, ListNumber::kElements, e, false);
        }
        break;
      case 11:
        // A new context now and then; it is invalidated on creation and again when rolled back or undone.
        if (dice_.Chance(0.2)) writer.AddContext();
        break;
    }
  }

  Dice dice_;
  Model model_;
  std::vector<EntityId> definitions_;
};

TEST(QueryIndexProperty, IndicesAnswerAsAScanOverRandomEdits) {
  for (const uint32_t seed : {1u, 2u, 3u, 20261213u, 4242u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    RandomEdits(seed).Run(1500);
  }
}

TEST(QueryIndexProperty, IndicesAnswerAsAScanThroughScopesRollbackUndoAndRedo) {
  // The edits commit far and huge positions on purpose, which no entry lets through.
  const CommittedRangeWaiver far_positions;
  for (const uint32_t seed : {1u, 2u, 3u, 20261213u, 4242u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    WriterEdits(seed).Run(400);
  }
}

// Every answer of a context's edge lookups and grid, for each of its vertices and edges and a few boxes and planes.
struct ContextAnswers {
  std::vector<std::vector<EntityId>> at_vertex;
  std::vector<std::vector<EntityId>> between;
  std::vector<std::vector<EntityId>> in_box;
  std::vector<std::optional<EntityId>> in_plane;
  friend bool operator==(const ContextAnswers&, const ContextAnswers&) = default;
};

ContextAnswers AskEverything(ModelState& state, std::span<const EntityId> vertices, std::span<const EntityId> edges,
                             std::span<const BBox3> boxes) {
  ContextAnswers answers;
  for (const EntityId v : vertices) answers.at_vertex.push_back(Ids(state.EdgesAtVertex(0, v)));
  for (const EntityId e : edges) {
    const auto* edge = state.entities[e].payload.GetIf<EdgeRecord>();
    answers.between.push_back(Ids(state.EdgesBetween(0, edge->start, edge->end)));
  }
  for (const BBox3& box : boxes) {
    answers.in_box.push_back(state.VerticesInBox(0, box));
    answers.in_box.push_back(state.EdgesInBox(0, box));
    const Point3 origin = box.min;
    for (const Vector3& normal : {Vector3{0, 0, 1}, Vector3{0, 1, 0}}) {
      answers.in_plane.push_back(state.LowestEdgeInPlaneAcross(0, origin, normal, kPlanarTolerance, Vector3{1, 2, 3},
                                                               [](EntityId id) { return id.GetValue() % 3 != 0; }));
    }
  }
  return answers;
}

// A context past the size at which the whole builds work on several threads: the indices kept up to date through
// batches of edits, and then built whole from the lists, answer every query alike.
TEST(QueryIndexProperty, AWholeBuildOfALargeContextAnswersAsTheIndicesKeptUpToDate) {
  constexpr int kVertices = 20000;
  constexpr int kEdges = 70000;
  constexpr int kBatch = 2000;
  std::mt19937 random(122);
  const auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  // Vertices on a coarse lattice, so that many share cells, planes and positions.
  const auto lattice_point = [&] { return Point3{uniform(0, 60) * 0.25, uniform(0, 60) * 0.25, uniform(0, 3) * 0.5}; };
  TestModel model;
  std::vector<EntityId> vertices;
  for (int i = 0; i < kVertices; ++i) vertices.push_back(model.AddVertex(lattice_point()));
  const auto any_vertex = [&] { return vertices[static_cast<size_t>(uniform(0, kVertices - 1))]; };
  std::vector<EntityId> edges;
  std::vector<BBox3> boxes;
  for (int i = 0; i < 8; ++i) {
    const Point3 corner = lattice_point();
    boxes.push_back({corner, {corner.x + 1, corner.y + 1, corner.z + 0.5}});
  }
  while (edges.size() < kEdges) {
    for (int i = 0; i < kBatch; ++i) {
      // Some loops at one vertex and some edges repeating a pair, besides the plain ones.
      EntityId start = any_vertex();
      EntityId end = any_vertex();
      const int kind = uniform(0, 19);
      if (kind == 0) {
        end = start;
      } else if (kind == 1 && !edges.empty()) {
        const EdgeRecord& last = model->entities[edges.back()].payload.Get<EdgeRecord>();
        start = last.end;
        end = last.start;
      }
      edges.push_back(model.AddEdge(start, end));
    }
    // Edits between the batches: deleted edges, moved vertices, edges taken out of their list.
    for (int i = 0; i < 20; ++i) {
      const EntityId edge = edges[static_cast<size_t>(uniform(0, static_cast<int>(edges.size()) - 1))];
      if (model->entities[edge].deleted || !model->contexts[0].edges.Contains(edge)) continue;
      switch (uniform(0, 2)) {
        case 0:
          model.Delete(edge);
          break;
        case 1:
          model.MoveVertex(any_vertex(), lattice_point());
          break;
        case 2:
          model.SetMember(0, ListNumber::kEdges, edge, false);
          model.SetMember(0, ListNumber::kElements, edge, false);
          break;
      }
    }
    // A query now and then applies the notes since the last.
    (void)model->EdgesAtVertex(0, any_vertex());
    (void)model->EdgesInBox(0, boxes.front());
    (void)model->LowestEdgeInPlaneAcross(0, boxes.front().min, Vector3{0, 0, 1}, kPlanarTolerance, Vector3{1, 2, 3},
                                         [](EntityId) { return true; });
  }
  std::erase_if(edges, [&](EntityId e) { return model->entities[e].deleted; });
  const ContextAnswers kept = AskEverything(*model, vertices, edges, boxes);
  model->InvalidateContext(0);
  const ContextAnswers built = AskEverything(*model, vertices, edges, boxes);
  EXPECT_TRUE(kept == built);
  // The answers are no empty shells: vertices meet edges, boxes hold some.
  EXPECT_GT(std::ranges::count_if(kept.at_vertex, [](const auto& at) { return at.size() > 2; }), 0);
  EXPECT_GT(std::ranges::count_if(kept.in_box, [](const auto& in) { return !in.empty(); }), 0);
  EXPECT_GT(std::ranges::count_if(kept.in_plane, [](const auto& in) { return in.has_value(); }), 0);
}

// Sessions that grow a context tenfold with edges of another length than those its grid was built for, edited and
// asked as they grow: the grid fits its cell again on the way, every answer is a scan's, and at the end the indices
// answer as a whole build of them does.
TEST(QueryIndexProperty, IndicesAnswerAsAScanInSessionsThatGrowTheContextTenfold) {
  const struct {
    const char* name;
    int first_edges;
    double first_length;
    double grown_length;
  } sessions[] = {
      {"short edges drawn into a sparse context of long ones", 60, 4.0, 0.01},
      {"long edges drawn into a context of short ones", 60, 0.01, 3.0},
      {"short edges drawn into an empty context", 0, 0.0, 0.01},
  };
  constexpr int kRowEdges = 40;
  for (const auto& session : sessions) {
    SCOPED_TRACE(session.name);
    std::mt19937 random(129);
    const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    Dice dice(129);
    TestModel model;
    std::vector<EntityId> vertices;
    std::vector<EntityId> edges;
    const auto add_edge = [&](const Point3& from, const Point3& to) {
      vertices.push_back(model.AddVertex(from));
      vertices.push_back(model.AddVertex(to));
      edges.push_back(model.AddEdge(vertices[vertices.size() - 2], vertices.back()));
    };
    for (int i = 0; i < session.first_edges; ++i) {
      const Point3 from{uniform(-8, 8), uniform(-8, 8), uniform(0, 1)};
      const double angle = uniform(0, 6.28);
      add_edge(from, {from.x + session.first_length * std::cos(angle), from.y + session.first_length * std::sin(angle),
                      from.z});
    }
    (void)model->EdgesInBox(0, {{-1, -1, -1}, {1, 1, 1}});
    const double first_cell = model->IndexOf(0).grid.cell_size;
    const size_t grown_edges = 10 * static_cast<size_t>(std::max(session.first_edges, 60));
    const Oracle oracle(*model);
    for (int row = 0; edges.size() < grown_edges && !testing::Test::HasFailure(); ++row) {
      SCOPED_TRACE(row);
      // A zig-zag row of edges beside the last, its vertices shared, then a few edits of earlier ones.
      const double y = row * session.grown_length * 2;
      EntityId previous = model.AddVertex({0, y, 0});
      vertices.push_back(previous);
      for (int i = 1; i <= kRowEdges; ++i) {
        const EntityId next = model.AddVertex({i * session.grown_length, y + (i % 2) * session.grown_length * 0.5, 0});
        vertices.push_back(next);
        edges.push_back(model.AddEdge(previous, next));
        previous = next;
      }
      for (int i = 0; i < 3; ++i) {
        const EntityId edge = edges[static_cast<size_t>(dice.Uniform(0, static_cast<int>(edges.size()) - 1))];
        if (model->entities[edge].deleted) continue;
        if (dice.Chance(0.5)) {
          model.Delete(edge);
        } else {
          const EntityId vertex = vertices[static_cast<size_t>(dice.Uniform(0, static_cast<int>(vertices.size()) - 1))];
          if (!model->entities[vertex].deleted) model.MoveVertex(vertex, {uniform(0, 1), y + uniform(0, 0.1), 0});
        }
      }
      // Small boxes beside the newest row and the oldest, as the next edits there ask, and random queries.
      for (const double at : {y, 0.0}) {
        const BBox3 box{{uniform(0, kRowEdges * session.grown_length), at - session.grown_length, -0.01},
                        {kRowEdges * session.grown_length, at + session.grown_length, 0.01}};
        EXPECT_EQ(model->EdgesInBox(0, box), oracle.EdgesInBox(0, box));
        EXPECT_EQ(model->VerticesInBox(0, box), oracle.VerticesInBox(0, box));
      }
      for (int i = 0; i < 3; ++i) CheckRandomQuery(*model, dice, {});
    }
    EXPECT_NE(model->IndexOf(0).grid.cell_size, first_cell) << "the grid kept the cell of its first build";
    std::erase_if(vertices, [&](EntityId v) { return model->entities[v].deleted; });
    std::erase_if(edges, [&](EntityId e) { return model->entities[e].deleted; });
    const std::vector<BBox3> boxes{
        {{0, 0, -1}, {0.1, 0.1, 1}}, {{-8, -8, -1}, {8, 8, 2}}, {{0.2, 0.05, 0}, {0.3, 0.3, 0}}};
    const ContextAnswers kept = AskEverything(*model, vertices, edges, boxes);
    model->InvalidateContext(0);
    EXPECT_TRUE(kept == AskEverything(*model, vertices, edges, boxes));
  }
}

// What a session drawn through the kernel's edits leaves, in a group whose context grows a hundredfold from a few
// long edges to rows of short ones: records, ids and their order, the lists, the context's bounds and hull, and the
// group's box.
struct DrawnSession {
  test::StateSnapshot snapshot;
  std::vector<ContextDerivedData> derived;
  std::optional<BBox3> group_box;
};

DrawnSession DrawSession(bool whole_builds) {
  Model model;
  ModelState& state = *model.GetState();
  std::mt19937 random(2026);
  const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
  std::optional<Group> group;
  const auto edit = [&](const auto& body) {
    // Before each operation, either nothing (the lookups kept up to date) or every context's lookups dropped, so
    // that the operation's first query builds them whole.
    if (whole_builds) {
      for (uint64_t context = 0; context < state.contexts.size(); ++context) state.InvalidateContext(context);
    }
    auto operation = model.BeginOperation("Draw");
    ASSERT_TRUE(operation.has_value());
    body(*operation);
    ASSERT_TRUE(operation->Commit().has_value());
  };
  edit([&](const ModelOperation& operation) { group = *model.GetRootEntities().AddGroup(operation); });
  const Entities entities = group->GetDefinition().GetEntities();
  for (int i = 0; i < 12; ++i) {
    const Point3 from{uniform(-3, 3), uniform(-3, 3), 0};
    edit([&](const ModelOperation& operation) {
      ASSERT_TRUE(
          entities
              .AddEdge(operation, from, {from.x + uniform(1, 2), from.y + uniform(-1, 1), 0}, std::nullopt, FaceFill{})
              .has_value());
    });
  }
  for (int row = 0; row < 30; ++row) {
    const double y = 0.02 * row;
    std::vector<Point3> points;
    for (int i = 0; i <= 40; ++i) points.push_back({0.01 * i, y + (i % 2) * 0.005, 0});
    edit([&](const ModelOperation& operation) {
      ASSERT_TRUE(entities.AddEdges(operation, points, std::nullopt, FaceFill{}).has_value());
      // Short segments across the row just drawn and the one before, splitting edges and closing faces.
      for (int i = 0; i < 6; ++i) {
        const double x = uniform(0, 0.4);
        ASSERT_TRUE(entities
                        .AddEdge(operation, {x, y - 0.015, 0}, {x + uniform(-0.004, 0.004), y + 0.008, 0}, std::nullopt,
                                 FaceFill{})
                        .has_value());
      }
    });
  }
  return {test::Snapshot(state), state.context_derived, group->GetBounds()};
}

TEST(QueryIndexProperty, ASessionThatGrowsAContextDrawsWhatWholeBuildsOfItsLookupsDraw) {
  const DrawnSession kept = DrawSession(false);
  const DrawnSession built = DrawSession(true);
  EXPECT_EQ(test::FirstDifference(kept.snapshot, built.snapshot), "");
  ASSERT_EQ(kept.derived.size(), built.derived.size());
  for (size_t context = 0; context < kept.derived.size(); ++context) {
    SCOPED_TRACE(context);
    EXPECT_EQ(kept.derived[context].bounds, built.derived[context].bounds);
    EXPECT_EQ(kept.derived[context].geometry_bounds, built.derived[context].geometry_bounds);
    EXPECT_EQ(kept.derived[context].hull, built.derived[context].hull);
  }
  EXPECT_EQ(kept.group_box, built.group_box);
  ASSERT_TRUE(kept.group_box.has_value());
  EXPECT_GT(kept.snapshot.records.size(), 2000u) << "the session drew too little to grow its context";
}

// An operation that filled a context with far more than it held, asked along the way, and then rolled back gives
// back the lookups it grew: they are built again from what the lists hold, and answer as before. One that added
// little beside what the context holds leaves them kept, its notes applied.
TEST(QueryIndexProperty, ARollbackGivesBackTheLookupsItsNotesOutweigh) {
  const struct {
    const char* name;
    int committed_edges;
    int rolled_back_edges;
    bool given_back;
  } cases[] = {
      {"a large run over a small context", 40, 4000, true},
      {"a small run over a large context", 4000, 40, false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    Model model;
    ModelState& state = *model.GetState();
    const auto draw = [&](int edges, double y, bool commit) {
      auto operation = model.BeginOperation("Rows");
      ASSERT_TRUE(operation.has_value());
      {
        MutationWriter writer(state);
        EntityId previous = test::WriteVertex(writer, {0, y, 0});
        for (int i = 1; i <= edges; ++i) {
          const EntityId next = test::WriteVertex(writer, {0.01 * (i % 200), y + 0.01 * (i / 200), 0});
          test::WriteEdge(writer, previous, next);
          previous = next;
          if (i % 100 == 0) {
            (void)state.EdgesInBox(0, {{0, y, -1}, {0.1, y + 0.1, 1}});
            (void)state.EdgesAtVertex(0, previous);
          }
        }
        writer.Finish();
      }
      if (commit) {
        ASSERT_TRUE(operation->Commit().has_value());
      } else {
        operation->Abort();
      }
    };
    draw(test.committed_edges, 0, true);
    const BBox3 everywhere{{-1, -1, -1}, {10, 100, 1}};
    const std::vector<EntityId> before = state.EdgesInBox(0, everywhere);
    draw(test.rolled_back_edges, 50, false);
    const ContextIndex& index = state.IndexOf(0);
    EXPECT_EQ(!index.grid_valid && index.grid.item_cells.Size() == 0, test.given_back);
    EXPECT_EQ(!index.edges_valid && index.edge_ends.Size() == 0, test.given_back);
    EXPECT_EQ(state.EdgesInBox(0, everywhere), before);
    const Oracle oracle(state);
    const EntityId vertex = state.contexts[0].vertices[5];
    EXPECT_EQ(Ids(state.EdgesAtVertex(0, vertex)), oracle.EdgesAtVertex(0, vertex));
    EXPECT_EQ(state.VerticesInBox(0, everywhere), oracle.VerticesInBox(0, everywhere));
  }
}

}  // namespace
}  // namespace model::detail
