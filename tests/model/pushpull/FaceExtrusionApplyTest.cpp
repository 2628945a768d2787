// Tests of applying a multi-face extrusion plan: plans built by hand in the planner's form are written as one undo
// step that passes the validator, and a plan that no longer fits the model is refused without touching it.
#include <gtest/gtest.h>

#include <algorithm>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "EditTestSupport.h"
#include "ValidModel.h"
#include "extrusion/detail/FaceExtrusionPlan.h"
#include "model/Edge.h"
#include "model/EdgeInsertionResult.h"
#include "model/ModelOperation.h"
#include "model/MultiFaceExtrusion.h"
#include "model/Vertex.h"
#include "pushpull/PushPullFixtures.h"

namespace model {
namespace face_extrusion_apply_test {

using detail::ExtrudeFacesPlanData;
using detail::VertexKey;
using test::P3;
using test::V3;
using test::pushpull::BoxCorners;
using test::pushpull::BoxFaces;
using test::pushpull::BuildMesh;
using test::pushpull::FaceAtHeight;
using test::pushpull::FaceRings;
using test::pushpull::IsClosedOriented;
using test::pushpull::MeshSpec;
using test::pushpull::Ring;

using Plan = std::shared_ptr<const ExtrudeFacesPlanData>;

const std::string kStale = "extrusion plan is expired, foreign or stale";
const std::string kNeedsOperation = "Extrude requires the active model operation.";

// Rings name mesh points by index; Up(i) names the copy of point i that moves with group 0.
constexpr int kCopy = 1000;

constexpr int Up(int point) {
  return point + kCopy;
}

Ring Up(const Ring& ring) {
  Ring moved;
  for (const int point : ring) moved.push_back(Up(point));
  return moved;
}

Ring Reversed(Ring ring) {
  std::ranges::reverse(ring);
  return ring;
}

// A face to create, as rings of point indices.
struct FaceRecipe {
  std::vector<Ring> rings;
  bool reported = false;
  bool hidden = false;
};

// What a hand-made plan deletes and makes.
struct PlanRecipe {
  std::vector<size_t> deleted_faces;  // in mesh order
  V3 offset;
  std::vector<FaceRecipe> faces;
  // New edges from a point to its own moved copy are planned soft and smooth.
  bool soft_risers = false;
};

// The walls of a ring moved by the plan: one quad per edge, from the edge to its moved copy, facing out when the
// ring faces along the move.
std::vector<FaceRecipe> Walls(const Ring& ring) {
  std::vector<FaceRecipe> walls;
  for (size_t j = 0; j < ring.size(); ++j) {
    const int a = ring[j];
    const int b = ring[(j + 1) % ring.size()];
    walls.push_back({{{a, b, Up(b), Up(a)}}});
  }
  return walls;
}

class HandPlans {
 public:
  explicit HandPlans(const MeshSpec& mesh) : model(BuildMesh(mesh)), points_(mesh.points) {
    for (const Vertex& vertex : model.GetRootEntities().GetVertices()) {
      for (size_t i = 0; i < points_.size(); ++i) {
        if (vertex.GetPosition() == points_[i]) vertices_.emplace(static_cast<int>(i), vertex.GetId());
      }
    }
  }

  // The plan in the planner's form, stamped with the model as it is now: moved copies at their point plus the
  // offset, an edge between two unmoved points that an edge joins reused, every other edge new.
  Plan Make(const PlanRecipe& recipe) const {
    auto plan = std::make_shared<ExtrudeFacesPlanData>();
    const std::shared_ptr<detail::ModelState> state = model.GetState();
    plan->model = state;
    plan->revision = state->revision;
    plan->edit_stamp = state->edit_stamp;
    const std::vector<Face> faces = model.GetRootEntities().GetFaces();
    for (const size_t index : recipe.deleted_faces) plan->deleted_faces.insert(faces.at(index).GetId());
    for (const FaceRecipe& face : recipe.faces) {
      detail::NewFace& made = plan->new_faces.emplace_back();
      made.reported = face.reported;
      made.record.hidden = face.hidden;
      for (const Ring& ring : face.rings) {
        std::vector<VertexKey>& keys = made.loops.emplace_back();
        for (const int point : ring) keys.push_back(Key(point));
        for (const int point : ring) {
          if (point >= kCopy) plan->vertex_positions[Key(point)] = points_.at(point - kCopy) + recipe.offset;
        }
      }
      for (const std::vector<VertexKey>& keys : made.loops) {
        for (size_t j = 0; j < keys.size(); ++j) PlanEdge(recipe, *plan, keys[j], keys[(j + 1) % keys.size()]);
      }
    }
    return plan;
  }

  EntityId VertexId(int point) const { return vertices_.at(point); }

  Model model;

 private:
  VertexKey Key(int point) const {
    return point >= kCopy ? VertexKey{vertices_.at(point - kCopy), 0} : VertexKey{vertices_.at(point), -1};
  }

  void PlanEdge(const PlanRecipe& recipe, ExtrudeFacesPlanData& plan, const VertexKey& a, const VertexKey& b) const {
    const detail::EdgeKey key = detail::MakeEdgeKey(a, b);
    detail::EdgePlan& edge = plan.edge_plans[key];
    if (!a.IsMoved() && !b.IsMoved()) {
      for (const Edge& existing : Vertex(model.GetState(), a.vertex).GetEdges()) {
        if (existing.GetStart().GetId() == b.vertex || existing.GetEnd().GetId() == b.vertex) {
          edge.use_existing = true;
          edge.existing_edge = existing.GetId();
        }
      }
      EXPECT_TRUE(edge.use_existing) << "hand plans only join unmoved points along their edges";
      return;
    }
    const bool riser = key.first.vertex == key.second.vertex;
    edge.record.soft = recipe.soft_risers && riser;
    edge.record.smooth = recipe.soft_risers && riser;
  }

  std::vector<P3> points_;
  std::map<int, EntityId> vertices_;
};

struct Counts {
  size_t faces = 0;
  size_t edges = 0;
  size_t vertices = 0;
  friend bool operator==(const Counts&, const Counts&) = default;
};

Counts CountsOf(const Model& model) {
  const Entities root = model.GetRootEntities();
  return {root.GetFaces().size(), root.GetEdges().size(), root.GetVertices().size()};
}

std::ostream& operator<<(std::ostream& out, const Counts& counts) {
  return out << counts.faces << " faces, " << counts.edges << " edges, " << counts.vertices << " vertices";
}

// Applies in an operation of its own, committed when it changed something.
std::expected<std::vector<Face>, ModelError> ApplyCommitted(Model& model, const Plan& plan) {
  auto operation = model.BeginOperation("Extrude");
  EXPECT_TRUE(operation.has_value());
  auto applied = ApplyFaceExtrusionPlan(model.GetRootEntities(), *operation, plan);
  if (applied && operation->HasChanges()) {
    EXPECT_TRUE(operation->Commit().has_value());
  }
  return applied;
}

const Ring kBoxTop{4, 5, 6, 7};
const Ring kSquare{0, 1, 2, 3};

MeshSpec UnitBox() {
  return {BoxCorners(0, 0, 0, 1, 1, 1), BoxFaces()};
}

MeshSpec FreeSquare() {
  return {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{kSquare}}};
}

// The top of a unit box moved up 1 with a wall on each of its edges: the sides keep the old top edges.
PlanRecipe WalledBoxTop() {
  PlanRecipe recipe{.deleted_faces = {1}, .offset = {0, 0, 1}, .faces = {{{Up(kBoxTop)}, true}}};
  for (FaceRecipe& wall : Walls(kBoxTop)) recipe.faces.push_back(wall);
  return recipe;
}

// The same move with the sides rebuilt up to the moved top: the old top edges and corners are left unused.
PlanRecipe ReshapedBoxTop() {
  PlanRecipe recipe{.deleted_faces = {1, 2, 3, 4, 5}, .offset = {0, 0, 1}, .faces = {{{Up(kBoxTop)}, true}}};
  const std::vector<FaceRings> box = BoxFaces();
  for (size_t side = 2; side < box.size(); ++side) {
    Ring raised;
    for (const int point : box[side].front()) raised.push_back(point >= 4 ? Up(point) : point);
    recipe.faces.push_back({{raised}});
  }
  return recipe;
}

// A free square pulled up 1 into a box: the moved square, its walls, and a base facing down.
PlanRecipe SquareWithBase() {
  PlanRecipe recipe{.deleted_faces = {0}, .offset = {0, 0, 1}, .faces = {{{Up(kSquare)}, true}}, .soft_risers = true};
  for (FaceRecipe& wall : Walls(kSquare)) recipe.faces.push_back(wall);
  recipe.faces.push_back({{Reversed(kSquare)}, false, true});
  return recipe;
}

TEST(FaceExtrusionApplyTest, WritesThePlannedSolid) {
  struct Case {
    std::string name;
    MeshSpec mesh;
    PlanRecipe plan;
    Counts after;
    double top_height;
    // Old corners the plan leaves without edges, removed with their edges.
    std::vector<int> removed_points;
  };
  const std::vector<Case> cases{
      {"walled box top", UnitBox(), WalledBoxTop(), {10, 20, 12}, 2, {}},
      {"reshaped box top", UnitBox(), ReshapedBoxTop(), {6, 12, 8}, 2, {4, 5, 6, 7}},
      {"free square with base", FreeSquare(), SquareWithBase(), {6, 12, 8}, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HandPlans plans(c.mesh);
    Model& model = plans.model;
    const uint64_t undo_count = model.GetUndoCount();
    auto applied = ApplyCommitted(model, plans.Make(c.plan));
    ASSERT_TRUE(applied.has_value()) << applied.error().message;
    EXPECT_EQ(CountsOf(model), c.after);
    EXPECT_TRUE(IsClosedOriented(model));
    test::ExpectValidModel(model);
    EXPECT_EQ(model.GetUndoCount(), undo_count + 1) << "one undo step";
    ASSERT_EQ(applied->size(), 1u) << "only the moved face is reported";
    EXPECT_EQ(FaceAtHeight(model, c.top_height, 1), applied->front());
    for (int point = 0; point < static_cast<int>(c.mesh.points.size()); ++point) {
      const bool removed = std::ranges::find(c.removed_points, point) != c.removed_points.end();
      EXPECT_EQ(Vertex(model.GetState(), plans.VertexId(point)).IsValid(), !removed) << "point " << point;
    }
  }
}

// New edges run from the vertex of their smaller key to that of the larger; a face meeting an edge against that
// direction uses it reversed. New faces and edges take the plan's attributes, reused edges keep their own.
TEST(FaceExtrusionApplyTest, EdgesRunFromTheSmallerKeyAndTakeThePlannedAttributes) {
  HandPlans plans(FreeSquare());
  Model& model = plans.model;
  auto applied = ApplyCommitted(model, plans.Make(SquareWithBase()));
  ASSERT_TRUE(applied.has_value()) << applied.error().message;
  for (const Edge& edge : model.GetRootEntities().GetEdges()) {
    const P3 start = edge.GetStart().GetPosition();
    const P3 end = edge.GetEnd().GetPosition();
    const bool riser = start.x == end.x && start.y == end.y;
    EXPECT_EQ(edge.IsSoft(), riser);
    EXPECT_EQ(edge.IsSmooth(), riser);
    if (riser) {
      EXPECT_LT(start.z, end.z) << "an unmoved key sorts before its moved copy";
    } else if (start.z == 1) {
      // Moved copies of one group sort by their vertex ids, which follow the square's points 0 to 3.
      const auto index = [](const P3& p) { return p.y == 0 ? (p.x == 0 ? 0 : 1) : (p.x == 1 ? 2 : 3); };
      EXPECT_LT(index(start), index(end));
    }
  }
  const std::optional<Face> base = FaceAtHeight(model, 0, -1);
  ASSERT_TRUE(base.has_value());
  EXPECT_TRUE(base->IsHidden());
  EXPECT_FALSE(applied->front().IsHidden());
}

TEST(FaceExtrusionApplyTest, UndoAndRedoReplayTheWholeApply) {
  HandPlans plans(UnitBox());
  Model& model = plans.model;
  const test::StateSnapshot before = test::Snapshot(*model.GetState());
  ASSERT_TRUE(ApplyCommitted(model, plans.Make(ReshapedBoxTop())).has_value());
  const test::StateSnapshot applied = test::Snapshot(*model.GetState());
  EXPECT_EQ(model.GetUndoName(), "Extrude");
  ASSERT_TRUE(model.Undo().has_value());
  test::ExpectSameModelAs(test::Snapshot(*model.GetState()), before);
  ASSERT_TRUE(model.Redo().has_value());
  test::ExpectSameModelAs(test::Snapshot(*model.GetState()), applied);
  test::ExpectValidModel(model);
}

// A zero-distance plan deletes nothing: it writes nothing, records no change and stays applicable.
TEST(FaceExtrusionApplyTest, APlanThatMovesNothingWritesNothing) {
  HandPlans plans(UnitBox());
  Model& model = plans.model;
  const Plan plan = plans.Make({});
  const test::StateSnapshot before = test::Snapshot(*model.GetState());
  auto operation = model.BeginOperation("Extrude");
  ASSERT_TRUE(operation.has_value());
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto applied = ApplyFaceExtrusionPlan(model.GetRootEntities(), *operation, plan);
    ASSERT_TRUE(applied.has_value()) << applied.error().message;
    EXPECT_TRUE(applied->empty());
  }
  EXPECT_FALSE(operation->HasChanges());
  EXPECT_EQ(test::FirstDifference(before, test::Snapshot(*model.GetState())), "");
}

void CommitAFarEdge(Model& model) {
  auto operation = model.BeginOperation("Line");
  ASSERT_TRUE(operation.has_value());
  ASSERT_TRUE(model.GetRootEntities().AddEdge(*operation, {5, 5, 0}, {6, 5, 0}, std::nullopt, {}).has_value());
  ASSERT_TRUE(operation->Commit().has_value());
}

// The apply fails with `code` and `message`, and the model is record for record as it was.
void ExpectRefused(Model& model, const ModelOperation& operation, const Plan& plan, int32_t code,
                   const std::string& message) {
  const test::StateSnapshot before = test::Snapshot(*model.GetState());
  auto applied = ApplyFaceExtrusionPlan(model.GetRootEntities(), operation, plan);
  ASSERT_FALSE(applied.has_value());
  EXPECT_EQ(applied.error().code, code);
  EXPECT_EQ(applied.error().message, message);
  EXPECT_EQ(test::FirstDifference(before, test::Snapshot(*model.GetState())), "");
}

// A commit, undo or redo after planning makes the plan stale.
TEST(FaceExtrusionApplyTest, RefusesAPlanMadeBeforeTheLastCommitUndoOrRedo) {
  struct Case {
    std::string name;
    std::function<void(Model&)> before_planning;
    std::function<void(Model&)> after_planning;
  };
  const auto nothing = [](Model&) {};
  const auto undo = [](Model& model) { ASSERT_TRUE(model.Undo().has_value()); };
  const auto redo = [](Model& model) { ASSERT_TRUE(model.Redo().has_value()); };
  const std::vector<Case> cases{
      {"commit", nothing, CommitAFarEdge},
      {"undo", CommitAFarEdge, undo},
      {"redo",
       [&](Model& model) {
         CommitAFarEdge(model);
         undo(model);
       },
       redo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HandPlans plans(UnitBox());
    Model& model = plans.model;
    c.before_planning(model);
    const Plan plan = plans.Make(WalledBoxTop());
    c.after_planning(model);
    auto operation = model.BeginOperation("Extrude");
    ASSERT_TRUE(operation.has_value());
    ExpectRefused(model, *operation, plan, ModelError::kInvalidState, kStale);
  }
}

// Inside one operation any finished edit, the plan's own apply included, makes every earlier plan stale.
TEST(FaceExtrusionApplyTest, RefusesAPlanMadeBeforeAnEditOfTheOperation) {
  HandPlans plans(UnitBox());
  Model& model = plans.model;
  const Plan before_edit = plans.Make(WalledBoxTop());
  auto operation = model.BeginOperation("Extrude");
  ASSERT_TRUE(operation.has_value());
  ASSERT_TRUE(model.GetRootEntities().AddEdge(*operation, {5, 5, 0}, {6, 5, 0}, std::nullopt, {}).has_value());
  ExpectRefused(model, *operation, before_edit, ModelError::kInvalidState, kStale);

  const Plan fresh = plans.Make(WalledBoxTop());
  ASSERT_TRUE(ApplyFaceExtrusionPlan(model.GetRootEntities(), *operation, fresh).has_value());
  ExpectRefused(model, *operation, fresh, ModelError::kInvalidState, kStale);
  ASSERT_TRUE(operation->Commit().has_value());
  test::ExpectValidModel(model);
}

TEST(FaceExtrusionApplyTest, RefusesAPlanOfAnotherModelOrContextAndNoPlan) {
  HandPlans plans(UnitBox());
  Model& model = plans.model;
  HandPlans other(UnitBox());
  auto other_context = std::make_shared<ExtrudeFacesPlanData>(*plans.Make(WalledBoxTop()));
  other_context->context = 1;
  struct Case {
    std::string name;
    Plan plan;
  };
  const std::vector<Case> cases{
      {"no plan", nullptr},
      {"another model", other.Make(WalledBoxTop())},
      {"a model that is gone", HandPlans(UnitBox()).Make(WalledBoxTop())},
      {"another context", other_context},
  };
  auto operation = model.BeginOperation("Extrude");
  ASSERT_TRUE(operation.has_value());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRefused(model, *operation, c.plan, ModelError::kInvalidState, kStale);
  }
}

// Without this model's active operation nothing is written, whether the plan fits or not.
TEST(FaceExtrusionApplyTest, NeedsTheModelsActiveOperation) {
  HandPlans plans(UnitBox());
  Model& model = plans.model;
  const Plan plan = plans.Make(WalledBoxTop());
  Model other = BuildMesh(UnitBox());
  auto foreign = other.BeginOperation("Extrude");
  ASSERT_TRUE(foreign.has_value());
  ExpectRefused(model, *foreign, plan, ModelError::kInvalidState, kNeedsOperation);
  ExpectRefused(model, *foreign, nullptr, ModelError::kInvalidState, kNeedsOperation);

  auto finished = model.BeginOperation("Extrude");
  ASSERT_TRUE(finished.has_value());
  finished->Abort();
  ExpectRefused(model, *finished, plan, ModelError::kInvalidState, kNeedsOperation);
}

}  // namespace face_extrusion_apply_test
}  // namespace model
