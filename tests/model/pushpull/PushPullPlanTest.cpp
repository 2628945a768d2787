// Tests of planning and applying push/pull: the solids it builds, the distances it refuses, and the stamps that
// refuse a stale preparation or plan. Every refusal leaves the model record for record as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "EditTestSupport.h"
#include "ValidModel.h"
#include "model/ComponentDefinition.h"
#include "model/EdgeInsertionResult.h"
#include "model/Group.h"
#include "model/ModelOperation.h"
#include "pushpull/PushPullFixtures.h"

namespace model {
namespace pushpull_plan_test {

using test::P3;
using test::V3;
using test::pushpull::BoxCorners;
using test::pushpull::BoxFaces;
using test::pushpull::BuildMesh;
using test::pushpull::ExpectRefused;
using test::pushpull::ExtrudeCommitted;
using test::pushpull::FaceAtHeight;
using test::pushpull::IsClosedOriented;
using test::pushpull::MeshSpec;
using test::pushpull::Prepare;

// Default transform handed to the calls that take a frame, so distances and areas are measured in
// the root context's own units.
const cgmath::Affine3<double> kIdentity;

Model FreeSquare() {
  return BuildMesh({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{{0, 1, 2, 3}}}});
}

// A positive distance moves the face along its normal. The six faces are the moved square, the
// base left at z = 0 and four walls; the base must be reversed for the shell to be closed and
// consistently oriented.
TEST(PushPullPlanTest, FreeRectanglePulledIntoClosedBox) {
  Model model = FreeSquare();
  const Face square = model.GetRootEntities().GetFaces().front();
  auto result = ExtrudeCommitted(model, square, 1.0);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  ASSERT_TRUE(result->face.has_value());
  EXPECT_FALSE(result->cap_removed);
  EXPECT_EQ(result->face->GetNormal(), (V3{0, 0, 1}));
  EXPECT_EQ(model.GetRootEntities().GetFaces().size(), 6u);
  EXPECT_TRUE(IsClosedOriented(model));
  EXPECT_TRUE(FaceAtHeight(model, 0, -1).has_value()) << "the base face turns away from the new solid";
  EXPECT_TRUE(FaceAtHeight(model, 1, 1).has_value());
  test::ExpectValidModel(model);
}

// A negative distance moves against the normal, so the solid lies below z = 0. The base already
// faces out of it and keeps +z, while the moved face has to end up facing -z at z = -1.
TEST(PushPullPlanTest, FreeRectanglePushedKeepsItsBaseFacing) {
  Model model = FreeSquare();
  auto result = ExtrudeCommitted(model, model.GetRootEntities().GetFaces().front(), -1.0);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_TRUE(IsClosedOriented(model));
  EXPECT_TRUE(FaceAtHeight(model, 0, 1).has_value());
  EXPECT_TRUE(FaceAtHeight(model, -1, -1).has_value());
  test::ExpectValidModel(model);
}

TEST(PushPullPlanTest, BoxTopPulledAndPushedStaysClosed) {
  // From a height of 3 the top goes to 4.5 or 2. Both stay clear of the bottom at 0, so neither
  // distance is refused.
  for (const double distance : {1.5, -1.0}) {
    SCOPED_TRACE(distance);
    Model model = BuildMesh({BoxCorners(0, 0, 0, 1, 1, 3), BoxFaces()});
    auto result = ExtrudeCommitted(model, *FaceAtHeight(model, 3, 1), distance);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(model.GetRootEntities().GetFaces().size(), 6u) << "the sides grow or shrink in place";
    EXPECT_TRUE(FaceAtHeight(model, 3 + distance, 1).has_value());
    EXPECT_TRUE(IsClosedOriented(model));
    test::ExpectValidModel(model);
  }
}

// The front edge runs straight through a vertex: its two walls lie in one plane and come out as one face.
TEST(PushPullPlanTest, CoplanarWallsMergeIntoOneFace) {
  // Five boundary edges give five walls, which with cap and base would make seven faces. Merging
  // the two walls on y = 0 leaves six.
  Model model = BuildMesh({{{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{{0, 1, 2, 3, 4}}}});
  auto result = ExtrudeCommitted(model, model.GetRootEntities().GetFaces().front(), 1.0);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(model.GetRootEntities().GetFaces().size(), 6u);
  EXPECT_TRUE(IsClosedOriented(model));
  test::ExpectValidModel(model);
}

// The front edge bends at a vertex by `bend` metres out of the straight line. Walls that meet at less than the angle
// their planes must differ by to be told apart (about 4e-5 radians), yet whose union would lie off its own plane,
// stay two faces; a bend within the length tolerance still merges them.
TEST(PushPullPlanTest, WallsOfANearlyStraightEdgeMergeOnlyWhenTheirUnionIsFlat) {
  struct Row {
    const char* name;
    double bend;
    size_t faces;
  };
  // Each half of the front edge spans 0.5 in x, so it tilts by about bend / 0.5 and the two walls
  // differ by about 4 * bend: 1e-5 gives 4e-5 radians, 1.2e-5 gives 4.8e-5. The square lies at y
  // >= 0, so a negative bend points outwards. Six faces mean the walls merged, seven that they
  // stayed apart.
  const Row rows[] = {
      {"within the length tolerance", 5e-10, 6},
      {"outwards, walls 4e-5 radians apart", -1e-5, 7},
      {"inwards, walls 4e-5 radians apart", 1e-5, 7},
      {"outwards, walls 4.8e-5 radians apart", -1.2e-5, 7},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Model model = BuildMesh({{{0, 0, 0}, {0.5, row.bend, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{{0, 1, 2, 3, 4}}}});
    auto result = ExtrudeCommitted(model, model.GetRootEntities().GetFaces().front(), 0.1);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(model.GetRootEntities().GetFaces().size(), row.faces);
    EXPECT_TRUE(IsClosedOriented(model));
    test::ExpectValidModel(model);
  }
}

// A step: the lower top pulled up to the level of the higher one is merged with it, and the riser between them
// is swallowed by its wall, leaving a plain box.
TEST(PushPullPlanTest, CapMergesWithCoplanarFaceOfTheSameShell) {
  // The solid is 2 long and 1 wide. Its top is at z = 1 for x from 0 to 1 and at z = 2 for x from
  // 1 to 2, with the riser {6, 5, 8, 11} at x = 1 between them. The front and back are
  // six-cornered outlines of the step.
  Model model = BuildMesh({{{0, 0, 0},
                            {2, 0, 0},
                            {2, 1, 0},
                            {0, 1, 0},
                            {0, 0, 1},
                            {1, 0, 1},
                            {1, 1, 1},
                            {0, 1, 1},
                            {1, 0, 2},
                            {2, 0, 2},
                            {2, 1, 2},
                            {1, 1, 2}},
                           {{{0, 3, 2, 1}},
                            {{4, 5, 6, 7}},
                            {{8, 9, 10, 11}},
                            {{6, 5, 8, 11}},
                            {{0, 1, 9, 8, 5, 4}},
                            {{2, 3, 7, 6, 11, 10}},
                            {{3, 0, 4, 7}},
                            {{1, 2, 10, 9}}}});
  // Raising the lower top by 1 brings it to z = 2. Of the eight faces the riser disappears and the
  // two tops become one, which leaves six; the merged top measures 2 × 1.
  auto result = ExtrudeCommitted(model, *FaceAtHeight(model, 1, 1), 1.0);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  ASSERT_TRUE(result->face.has_value());
  EXPECT_NEAR(result->face->GetArea(kIdentity), 2.0, 1e-12) << "the cap took in the higher top";
  EXPECT_EQ(model.GetRootEntities().GetFaces().size(), 6u);
  EXPECT_TRUE(IsClosedOriented(model));
  test::ExpectValidModel(model);
}

TEST(PushPullPlanTest, ZeroAndNonFiniteDistances) {
  Model model = FreeSquare();
  const Face square = model.GetRootEntities().GetFaces().front();
  // Both stamps are read before the operation begins, so the checks below also show that opening
  // an operation and aborting it leaves them alone.
  const uint64_t revision = model.GetState()->revision;
  const uint64_t stamp = model.GetState()->edit_stamp;
  auto operation = model.BeginOperation("Extrude");
  ASSERT_TRUE(operation.has_value());
  // A distance this small counts as zero: the call succeeds, returns the same face and writes
  // nothing. ExtrudeAlong differs here, as it reports an error for a direction of this length.
  auto unchanged = square.Extrude(*operation, 1e-10, kIdentity);
  ASSERT_TRUE(unchanged.has_value()) << unchanged.error().message;
  EXPECT_EQ(unchanged->face, square);
  EXPECT_EQ(model.GetState()->edit_stamp, stamp);
  // A NaN distance is an error instead of a no-op, and the operation is still open to be aborted
  // afterwards.
  auto nan = square.Extrude(*operation, std::numeric_limits<double>::quiet_NaN(), kIdentity);
  ASSERT_FALSE(nan.has_value());
  EXPECT_EQ(nan.error().code, ModelError::kGeometry);
  EXPECT_EQ(nan.error().message, "extrusion distance must be finite");
  operation->Abort();
  EXPECT_EQ(model.GetState()->revision, revision);
}

TEST(PushPullPlanTest, TopOfClosedBoxStopsAtTheBottom) {
  Model model = BuildMesh({BoxCorners(0, 0, 0, 1, 1, 3), BoxFaces()});
  // The bottom lies 3 below the top, so a push of 3.5 would carry the top 0.5 past it.
  ExpectRefused(model, *FaceAtHeight(model, 3, 1), -3.5, "extrusion distance exceeds the opposite face");
}

TEST(PushPullPlanTest, PartlyOverlappingOppositeFaceIsRefused) {
  MeshSpec spec{BoxCorners(0, 0, 0, 1, 1, 3), BoxFaces()};
  // The plate takes point indices 8 to 11, right after the eight box corners. At z = 4 it covers
  // only the half of the top with x up to 0.5.
  spec.points.insert(spec.points.end(), {{0, 0, 4}, {0.5, 0, 4}, {0.5, 1, 4}, {0, 1, 4}});
  spec.faces.push_back({{8, 9, 10, 11}});
  Model model = BuildMesh(spec);
  // The top would travel from 3 to 4.5 and meet the plate after 1. Part of it would hit the plate
  // and part would pass, so the extrusion is refused as a whole.
  ExpectRefused(model, *FaceAtHeight(model, 3, 1), 1.5, "extrusion encounters a partially overlapping opposite face");
}

// A distance within 1e-6 of a parallel face's is planned as exactly that face's; one farther is not.
TEST(PushPullPlanTest, DistancesSnapToParallelFaces) {
  MeshSpec spec{BoxCorners(0, 0, 0, 1, 1, 3), BoxFaces()};
  // This plate reaches one unit beyond the box on each side, so it covers the top completely. It
  // lies at z = 5, a distance of 2 from the top.
  spec.points.insert(spec.points.end(), {{-1, -1, 5}, {2, -1, 5}, {2, 2, 5}, {-1, 2, 5}});
  spec.faces.push_back({{8, 9, 10, 11}});
  const Model model = BuildMesh(spec);
  const Face top = *FaceAtHeight(model, 3, 1);
  auto preparation = Prepare(top);
  ASSERT_TRUE(preparation.has_value()) << preparation.error().message;

  // 5e-7 is inside the 1e-6 snapping range, so the plan uses a distance of exactly 2. Planning
  // needs no operation and works on a const model; the outcome is read from the preview.
  auto snapped = PlanPreparedExtrusion(top, *preparation, 2.0 + 5e-7);
  ASSERT_TRUE(snapped.has_value()) << snapped.error().message;
  EXPECT_TRUE(snapped->GetPreview().cap_removed) << "the top lands on the plate";
  // Starts below the preview's expected heights, so a preview without points would fail the check
  // too.
  double highest = -1.0;
  for (const auto& polygon : snapped->GetPreview().polygons) {
    for (const auto& loop : polygon) {
      for (const P3& p : loop) highest = std::max(highest, p.z);
    }
  }
  // The comparison is exact on purpose: without snapping, the highest point would be 5.0000005.
  EXPECT_EQ(highest, 5.0);

  // 2e-6 is outside the snapping range, so the distance stays as given and would pass through the
  // plate.
  auto beyond = PlanPreparedExtrusion(top, *preparation, 2.0 + 2e-6);
  ASSERT_FALSE(beyond.has_value());
  EXPECT_EQ(beyond.error().message, "extrusion distance exceeds the opposite face");
  EXPECT_TRUE(PlanPreparedExtrusion(top, *preparation, 1.0).has_value()) << "a refusal leaves the preparation usable";
}

// A square set into the top of a box, pushed down onto the bottom: the bottom is cut open under it.
TEST(PushPullPlanTest, SquarePushedThroughTheBoxCutsAHole) {
  MeshSpec spec{BoxCorners(0, 0, 0, 4, 4, 3), BoxFaces()};
  spec.points.insert(spec.points.end(), {{1, 1, 3}, {2, 1, 3}, {2, 2, 3}, {1, 2, 3}});
  // The top gets the square's outline as a hole, wound opposite to the inset face {8, 9, 10, 11}.
  // The two faces then use each shared edge in opposite directions, as a consistently oriented
  // shell requires.
  spec.faces[1].push_back({8, 11, 10, 9});
  spec.faces.push_back({{8, 9, 10, 11}});
  Model model = BuildMesh(spec);
  // Relies on faces being listed in the order of the mesh, where the inset was added last.
  const Face inset = model.GetRootEntities().GetFaces().back();
  // The push equals the height of the box, so the inset lands exactly on the bottom. A longer push
  // would go past the opposite face.
  auto result = ExtrudeCommitted(model, inset, -3.0);
  ASSERT_TRUE(result.has_value()) << result.error().message;
  // The moved face and the part of the bottom beneath it both vanish, so there is no face to
  // return and cap_removed reports why.
  EXPECT_FALSE(result->face.has_value());
  EXPECT_TRUE(result->cap_removed);
  const std::optional<Face> bottom = FaceAtHeight(model, 0, -1);
  ASSERT_TRUE(bottom.has_value());
  // One loop is the outer boundary, the other the opening left by the square.
  EXPECT_EQ(bottom->GetLoops().size(), 2u);
  EXPECT_TRUE(IsClosedOriented(model));
  test::ExpectValidModel(model);
}

TEST(PushPullPlanTest, AnyEditMakesPlansAndPreparationsStale) {
  Model model = FreeSquare();
  const Face square = model.GetRootEntities().GetFaces().front();
  auto preparation = Prepare(square);
  ASSERT_TRUE(preparation.has_value());
  auto plan = PlanPreparedExtrusion(square, *preparation, 1.0);
  ASSERT_TRUE(plan.has_value()) << plan.error().message;

  auto operation = model.BeginOperation("Extrude");
  ASSERT_TRUE(operation.has_value());
  // The edge lies far from the square and touches none of its geometry. It still makes the plan
  // stale, because staleness follows edits of the model and not changes to the planned face.
  ASSERT_TRUE(model.GetRootEntities().AddEdge(*operation, {5, 5, 0}, {6, 5, 0}, std::nullopt, {}).has_value());
  // Taken after the edge was added, so any difference found later comes from the refused apply
  // alone.
  const test::StateSnapshot before = test::Snapshot(*model.GetState());
  auto applied = square.ApplyExtrusionPlan(*operation, *plan);
  ASSERT_FALSE(applied.has_value());
  EXPECT_EQ(applied.error().code, ModelError::kInvalidState);
  EXPECT_EQ(applied.error().message, "extrusion plan is expired, foreign or stale");
  EXPECT_EQ(test::FirstDifference(before, test::Snapshot(*model.GetState())), "");
  // The preparation carries its own stamp and is refused separately, with its own message.
  // Planning again from it can't get round the edit.
  auto replanned = PlanPreparedExtrusion(square, *preparation, 1.0);
  ASSERT_FALSE(replanned.has_value());
  EXPECT_EQ(replanned.error().message, "extrusion preparation is expired, foreign or stale");

  // Planned inside the open operation, after its edit, so it matches the current state.
  // PlanExtrusion starts from the face and doesn't need the old preparation.
  auto fresh = square.PlanExtrusion(1.0, kIdentity);
  ASSERT_TRUE(fresh.has_value()) << fresh.error().message;
  ASSERT_TRUE(square.ApplyExtrusionPlan(*operation, *fresh).has_value());
  // Applying a plan is itself an edit, so the plan is used up by its first success and can't
  // extrude the square twice.
  auto twice = square.ApplyExtrusionPlan(*operation, *fresh);
  ASSERT_FALSE(twice.has_value());
  EXPECT_EQ(twice.error().message, "extrusion plan is expired, foreign or stale");
  // The refused calls leave the operation active: the added edge and the one successful extrusion
  // are committed together.
  EXPECT_TRUE(operation->Commit().has_value());
  test::ExpectValidModel(model);
}

// A free square in the root beside a group whose definition holds a group of its own.
struct SquareBesideNestedGroups {
  Model model;
  Face square;
  Group inner;  // placed in the outer group's context, not in the square's
};

SquareBesideNestedGroups BuildSquareBesideNestedGroups() {
  ModelBuilder builder;
  const Entities root = builder.RootEntities();
  const Face square = test::AddPolygonFace(builder, root, {test::Square(0, 0, 1)});
  const ComponentDefinition inner_definition = builder.AddComponentDefinition("inner");
  builder.AddVertex(inner_definition.GetEntities(), {0, 0, 0});
  const ComponentDefinition outer_definition = builder.AddComponentDefinition("outer");
  // The inner group belongs to the outer definition's entities, so moving it changes a record
  // there and none in the root, where the square lies.
  const Group inner =
      builder.AddGroup(outer_definition.GetEntities(), "inner", inner_definition, {}, std::nullopt, false);
  builder.AddGroup(root, "outer", outer_definition, cgmath::Affine3<double>::Translation({5, 0, 0}), std::nullopt,
                   false);
  auto built = builder.Build();
  EXPECT_TRUE(built.has_value()) << built.error().message;
  // The face and group handles were made by the builder and are used on the finished model.
  return {std::move(*built), square, inner};
}

TEST(PushPullPlanTest, AGroupMovedInAnotherContextMakesPlansAndPreparationsStale) {
  SquareBesideNestedGroups f = BuildSquareBesideNestedGroups();
  auto preparation = Prepare(f.square);
  ASSERT_TRUE(preparation.has_value()) << preparation.error().message;
  auto plan = PlanPreparedExtrusion(f.square, *preparation, 1.0);
  ASSERT_TRUE(plan.has_value()) << plan.error().message;

  auto operation = f.model.BeginOperation("Extrude");
  ASSERT_TRUE(operation.has_value());
  // Only the inner group's placement changes, while the square and its context keep their records.
  // The refusals below therefore show that the stamp covers the whole model and not just the
  // context of the face.
  ASSERT_TRUE(f.inner.Transform(*operation, cgmath::Affine3<double>::Translation({0, 1, 0})).has_value());
  const test::StateSnapshot before = test::Snapshot(*f.model.GetState());
  auto applied = f.square.ApplyExtrusionPlan(*operation, *plan);
  ASSERT_FALSE(applied.has_value());
  EXPECT_EQ(applied.error().code, ModelError::kInvalidState);
  EXPECT_EQ(applied.error().message, "extrusion plan is expired, foreign or stale");
  // Both refusals happen before the snapshot comparison below, so that one check covers the failed
  // apply and the failed planning.
  auto replanned = PlanPreparedExtrusion(f.square, *preparation, 1.0);
  ASSERT_FALSE(replanned.has_value());
  EXPECT_EQ(replanned.error().message, "extrusion preparation is expired, foreign or stale");
  EXPECT_EQ(test::FirstDifference(before, test::Snapshot(*f.model.GetState())), "");

  // A new preparation is needed before a new plan, since the old one is as stale as the plan made
  // from it. The group's move and the extrusion then go into the same commit.
  auto fresh = Prepare(f.square);
  ASSERT_TRUE(fresh.has_value()) << fresh.error().message;
  auto fresh_plan = PlanPreparedExtrusion(f.square, *fresh, 1.0);
  ASSERT_TRUE(fresh_plan.has_value()) << fresh_plan.error().message;
  ASSERT_TRUE(f.square.ApplyExtrusionPlan(*operation, *fresh_plan).has_value());
  EXPECT_TRUE(operation->Commit().has_value());
  test::ExpectValidModel(f.model);
}

TEST(PushPullPlanTest, PlansNeedThisModelsActiveOperation) {
  Model model = FreeSquare();
  const Face square = model.GetRootEntities().GetFaces().front();
  auto plan = square.PlanExtrusion(1.0, kIdentity);
  ASSERT_TRUE(plan.has_value());
  Model other = FreeSquare();
  // The operation is active but belongs to another model with the same geometry. The plan still
  // fits its own model, so the refusal is about the operation and has a different message from
  // that of a stale plan.
  auto foreign = other.BeginOperation("Extrude");
  ASSERT_TRUE(foreign.has_value());
  auto applied = square.ApplyExtrusionPlan(*foreign, *plan);
  ASSERT_FALSE(applied.has_value());
  EXPECT_EQ(applied.error().message, "extrusion requires the active operation for this model");

  auto preparation = Prepare(square);
  ASSERT_TRUE(preparation.has_value());
  // The other model's square has the same shape, but a preparation is tied to the model it was
  // made from. It is refused as foreign although neither model has been edited.
  auto other_face = PlanPreparedExtrusion(other.GetRootEntities().GetFaces().front(), *preparation, 1.0);
  ASSERT_FALSE(other_face.has_value());
  EXPECT_EQ(other_face.error().message, "extrusion preparation is expired, foreign or stale");
}

}  // namespace pushpull_plan_test
}  // namespace model
