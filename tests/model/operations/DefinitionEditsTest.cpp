// Tests of renaming a component definition, of its facing-camera flag and of changing its axes.
#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "ContainerTree.h"
#include "EditTestSupport.h"
#include "HandleExpectations.h"
#include "ValidModel.h"
#include "model/ValueChecks.h"
#include "model/Vertex.h"

namespace model::definition_edits_test {

using test::ExpectError;

TEST(DefinitionEditsTest, RenameAndFacingStoreNewValuesOnly) {
  test::ContainerTree t = test::MakeContainerTree();
  // An operation made from an empty state handle stands for no open operation, so both setters
  // refuse it with code 4 before anything is begun on the model.
  ExpectError(t.chair.SetName(ModelOperation({}, 0), "Stool"), 4, "invalid rename operation");
  ExpectError(t.chair.SetFacingCamera(ModelOperation({}, 0), true), 4, "invalid camera facing operation");
  auto operation = t.model.BeginOperation("Definition");
  ASSERT_TRUE(operation.has_value());
  // The chair already has this name and is not facing the camera, so both calls succeed without
  // recording a change. The empty change set below depends on these being the current values.
  ASSERT_TRUE(t.chair.SetName(*operation, "Chair").has_value());
  ASSERT_TRUE(t.chair.SetFacingCamera(*operation, false).has_value());
  EXPECT_TRUE(t.model.GetState()->history.active->changes.IsEmpty());

  ASSERT_TRUE(t.chair.SetName(*operation, "outer").has_value());  // names need not be unique
  ASSERT_TRUE(t.chair.SetFacingCamera(*operation, true).has_value());
  EXPECT_EQ(t.chair.GetName(), "outer");
  EXPECT_TRUE(t.chair.IsFacingCamera());
  test::ExpectValidModel(t.model);
  const auto changes = operation->Commit();
  ASSERT_TRUE(changes.has_value());
  // Masking picks out the metadata bit, so the check still holds if other kinds of change are
  // reported for the same context.
  EXPECT_EQ(changes->GetContextChangeKinds(t.chair.GetEntities()) & ChangeCategory::kMetadata,
            ChangeCategory::kMetadata);
  // Both edits belong to one operation, so a single undo restores the name and the flag together.
  ASSERT_TRUE(t.model.Undo().has_value());
  EXPECT_EQ(t.chair.GetName(), "Chair");
  EXPECT_FALSE(t.chair.IsFacingCamera());
}

TEST(DefinitionEditsTest, OnlyLiveDefinitionsAreEdited) {
  test::ContainerTree t = test::MakeContainerTree();
  auto operation = t.model.BeginOperation("Definition");
  ASSERT_TRUE(operation.has_value());
  // Two kinds of bad handle: this one has the id of an existing record that is a face, and the
  // next has an id, 1048576, far past the records of this small model.
  const ComponentDefinition not_a_definition(t.model.GetState(), t.face.GetId());
  const ComponentDefinition beyond(t.model.GetState(), EntityId(1u << 20));
  const test::StateSnapshot before = test::Snapshot(*t.model.GetState());
  for (const ComponentDefinition& definition : {not_a_definition, beyond}) {
    ExpectError(definition.SetName(*operation, "x"), 0, "invalid component");
    ExpectError(definition.SetFacingCamera(*operation, true), 0, "invalid component");
  }
  EXPECT_EQ(test::FirstDifference(test::Snapshot(*t.model.GetState()), before), "");
}

using Affine = cgmath::Affine3<double>;
using Polygons = std::vector<std::vector<cgmath::Point3<double>>>;

// Compares coordinates with a tolerance because the same point is reached through different chains
// of transforms and may differ by rounding. The sizes are asserted before indexing; a failed
// assertion leaves only this helper, not the calling test.
void ExpectNearPolygons(const Polygons& actual, const Polygons& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t loop = 0; loop < actual.size(); ++loop) {
    ASSERT_EQ(actual[loop].size(), expected[loop].size());
    for (size_t i = 0; i < actual[loop].size(); ++i) {
      EXPECT_NEAR(actual[loop][i].x, expected[loop][i].x, 1e-12);
      EXPECT_NEAR(actual[loop][i].y, expected[loop][i].y, 1e-12);
      EXPECT_NEAR(actual[loop][i].z, expected[loop][i].z, 1e-12);
    }
  }
}

// Where every chair's square lies in the root, and the nested square through both groups.
std::vector<Polygons> PlacedSquares(const test::ContainerTree& t) {
  std::vector<Polygons> placed;
  // The chair definition holds a single face, so the front one is the square that all three
  // instances place.
  const Face chair_face = t.chair.GetEntities().GetFaces().front();
  for (const ComponentInstance& chair : t.chairs) placed.push_back(chair_face.LoopPolygons(chair.GetTransformation()));
  // The inner transform applies first and the outer one second: the point (1, 1, 0) is scaled to
  // (2, 2, 0) and then moved to (12, 2, 0).
  placed.push_back(t.face.LoopPolygons(t.outer.GetTransformation().Compose(t.inner.GetTransformation())));
  return placed;
}

TEST(DefinitionEditsTest, ChangeAxesRefusesWhatIsNoRightHandedRigidFrame) {
  test::ContainerTree t = test::MakeContainerTree();
  ExpectError(t.chair.ChangeAxes(ModelOperation({}, 0), Affine()), 4, "invalid change axes operation");
  auto operation = t.model.BeginOperation("Change Axes");
  ASSERT_TRUE(operation.has_value());
  const test::StateSnapshot before = test::Snapshot(*t.model.GetState());
  for (const ComponentDefinition& definition : {ComponentDefinition(t.model.GetState(), t.face.GetId()),
                                                ComponentDefinition(t.model.GetState(), EntityId(1u << 20))}) {
    ExpectError(definition.ChangeAxes(*operation, Affine()), 0, "invalid component definition");
  }
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // The first row is off by only 1e-10 in one column's length and must still be refused. The
  // mirror has perpendicular unit columns and fails only on handedness, and the last two rows have
  // a valid rotation with an origin that is not finite.
  const std::vector<std::pair<const char*, Affine>> rows = {
      {"column a little long", Affine({1 + 1e-10, 0, 0}, {0, 1, 0}, {0, 0, 1}, {})},
      {"mirror", Affine::Scaling(-1, 1, 1)},
      {"scale", Affine::Scaling(2, 2, 2)},
      {"shear", Affine({1, 0, 0}, {0.1, 1, 0}, {0, 0, 1}, {})},
      {"NaN origin", Affine::Translation({kNan, 0, 0})},
      {"infinite origin", Affine::Translation({0, kInf, 0})},
  };
  for (const auto& [name, axes] : rows) {
    SCOPED_TRACE(name);
    ExpectError(t.chair.ChangeAxes(*operation, axes), 2, "axes must be a finite right-handed rigid frame");
  }
  // The identity is a valid frame, so the call succeeds but changes nothing. The snapshot dates
  // from before the refused calls, so this one comparison covers them as well.
  ASSERT_TRUE(t.chair.ChangeAxes(*operation, Affine()).has_value());
  EXPECT_EQ(test::FirstDifference(test::Snapshot(*t.model.GetState()), before), "");
  EXPECT_TRUE(t.model.GetState()->history.active->changes.IsEmpty());
}

TEST(DefinitionEditsTest, ChangeAxesMovesTheContentsWhileEveryInstanceStaysInPlace) {
  // The second row's columns turn x onto y and y onto negative x, which is a rotation and not a
  // mirror, and it also moves the origin off the contents' plane.
  const std::vector<std::pair<const char*, Affine>> rows = {
      {"new origin", Affine::Translation({1, 0, 0})},
      {"quarter turn about a new origin", Affine({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0.5, 0.5, 2})},
  };
  for (const auto& [name, axes] : rows) {
    SCOPED_TRACE(name);
    test::ContainerTree t = test::MakeContainerTree();
    // Positions, placements and the inner square are recorded before the edit, as the handles in
    // the tree read the current state afterwards.
    const std::vector<Polygons> placed = PlacedSquares(t);
    const std::vector<Affine> placements = {t.chairs[0].GetTransformation(), t.outer.GetTransformation()};
    const Polygons inner_square = t.face.LoopPolygons({});
    auto operation = t.model.BeginOperation("Change Axes");
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(t.chair.ChangeAxes(*operation, axes).has_value());
    ASSERT_TRUE(t.outer_definition.ChangeAxes(*operation, axes).has_value());

    // Contents are moved by the inverse of the axes and each placement is followed by the axes, so
    // the two cancel. With the new origin (1, 0, 0), chair 0 goes from (0, 5, 0) to (1, 5, 0)
    // while its corner (0, 0, 0) becomes (-1, 0, 0), which still lands on (0, 5, 0).
    EXPECT_EQ(t.chairs[0].GetTransformation(), placements[0].Compose(axes));
    // In the first row the outer group goes to (11, 0, 0) and the inner group to (-1, 0, 0) within
    // it, so the nested origin stays at (10, 0, 0) in the root.
    EXPECT_EQ(t.outer.GetTransformation(), placements[1].Compose(axes));
    // A nested group is moved as an element; what it places is untouched.
    EXPECT_EQ(t.inner.GetTransformation(), axes.Inverse().Compose(Affine::Scaling(2, 2, 2)));
    EXPECT_EQ(t.face.LoopPolygons({}), inner_square);
    const std::vector<Polygons> now = PlacedSquares(t);
    for (size_t i = 0; i < placed.size(); ++i) ExpectNearPolygons(now[i], placed[i]);
    test::ExpectValidModel(t.model);
    ASSERT_TRUE(operation->Commit().has_value());
    ASSERT_TRUE(t.model.Undo().has_value());
    EXPECT_EQ(t.chairs[0].GetTransformation(), placements[0]);
  }
}

// An empty definition placed once, a square that nothing places, and a square placed once as it is and once
// stretched to the edge of the supported range along x.
struct AxesEdgeCases {
  Model model;
  ComponentDefinition empty;
  ComponentInstance empty_instance;
  ComponentDefinition unplaced;
  ComponentDefinition far;
};

AxesEdgeCases MakeAxesEdgeCases() {
  ModelBuilder b;
  const Entities root = b.RootEntities();
  const ComponentDefinition empty = b.AddComponentDefinition("Empty");
  const ComponentInstance empty_instance =
      b.AddComponentInstance(root, "", empty, Affine::Translation({1, 1, 1}), std::nullopt, false);
  const ComponentDefinition unplaced = b.AddComponentDefinition("Unplaced");
  test::AddPolygonFace(b, unplaced.GetEntities(), {test::Square(0, 0, 1)});
  const ComponentDefinition far = b.AddComponentDefinition("Far");
  test::AddPolygonFace(b, far.GetEntities(), {test::Square(0, 0, 1)});
  b.AddComponentInstance(root, "near", far, {}, std::nullopt, false);
  // The square's side at x = 1 is stretched to exactly kMaxCoordinate, so this placement is valid
  // but leaves no room to spare.
  b.AddComponentInstance(root, "far", far, Affine::Scaling(kMaxCoordinate, 1, 1), std::nullopt, false);
  auto model = b.Build();
  EXPECT_TRUE(model.has_value()) << model.error().message;
  return {std::move(*model), empty, empty_instance, unplaced, far};
}

TEST(DefinitionEditsTest, ChangeAxesOfEmptyOrUnplacedDefinitionsAndAllOrNothing) {
  AxesEdgeCases c = MakeAxesEdgeCases();
  auto operation = c.model.BeginOperation("Change Axes");
  ASSERT_TRUE(operation.has_value());
  // The empty definition's instance stands at x = 1, so this shift brings it to exactly
  // kMaxCoordinate, the largest value that is accepted.
  const Affine axes = Affine::Translation({kMaxCoordinate - 1, 0, 0});

  ASSERT_TRUE(c.empty.ChangeAxes(*operation, axes).has_value());
  EXPECT_EQ(c.empty_instance.GetTransformation(), Affine::Translation({kMaxCoordinate, 1, 1}));
  // With no instance to compensate, only the contents move: raising the origin by 2 takes vertices
  // from z = 0 to z = -2.
  ASSERT_TRUE(c.unplaced.ChangeAxes(*operation, Affine::Translation({0, 0, 2})).has_value());
  EXPECT_EQ(c.unplaced.GetEntities().GetVertices().front().GetPosition(), (cgmath::Point3<double>{0, 0, -2}));
  test::ExpectValidModel(c.model);

  // The stretched instance cannot take the new origin, so neither the contents nor the other instance change.
  const test::StateSnapshot before = test::Snapshot(*c.model.GetState());
  // Composing the stretch with this shift would put the instance's origin at 10 * kMaxCoordinate.
  // The contents, moved by -10, and the unscaled instance would both stay in range, so one
  // instance alone causes the refusal of the whole edit.
  ExpectError(c.far.ChangeAxes(*operation, Affine::Translation({10, 0, 0})), 2,
              CoordinateRangeMessage("container transform"));
  EXPECT_EQ(test::FirstDifference(test::Snapshot(*c.model.GetState()), before), "");
}

}  // namespace model::definition_edits_test
