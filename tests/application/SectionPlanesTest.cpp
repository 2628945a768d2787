/*
 * Calls the section plane functions directly on a model, with no document or host. They pick the
 * plane out of a selection, toggle, reverse or relabel it, and aim a camera at it. Each of the
 * three edits opens and commits an operation of its own, giving one named undo step, so the tests
 * call them with no operation open. Aiming the camera also takes an instance path, because a plane
 * inside a group is stored in the group's own space.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "application/sections/SectionPlanes.h"
#include "model/Edge.h"
#include "model/Group.h"
#include "model/Model.h"
#include "model/ModelBuilder.h"

namespace application::section_planes_test {
namespace {

using P3 = cgmath::Point3<double>;
using V3 = cgmath::Vector3<double>;

// Root: a horizontal plane at z = 1, a vertical plane x = 2 facing +x, and an edge; a group moved to (0, 0, 10)
// holds a horizontal plane at its origin.
struct SectionModel {
  model::Model model;
  // `wall` and `inner` start as copies of `floor`, so `floor` has to be declared first. The
  // constructor then assigns the real handles.
  model::SectionPlane floor{{}, model::EntityId()}, wall = floor, inner = floor;
  model::Edge edge{{}, model::EntityId()};
  model::Group group{{}, model::EntityId()};

  SectionModel() {
    model::ModelBuilder builder;
    const model::Entities root = builder.RootEntities();
    floor = builder.AddSectionPlane(root, {0, 0, 1}, {0, 0, 1}, "floor", "A", false, false);
    wall = builder.AddSectionPlane(root, {2, 0, 0}, {1, 0, 0}, "wall", "B", false, false);
    edge = builder.AddEdge(root, builder.AddVertex(root, {0, 0, 0}), builder.AddVertex(root, {1, 0, 0}), std::nullopt,
                           false, false, false);
    const model::ComponentDefinition definition = builder.AddComponentDefinition("");
    // The plane sits at the definition's origin, so its height in the model comes from the group
    // alone: 0 + 10 = 10.
    inner = builder.AddSectionPlane(definition.GetEntities(), {0, 0, 0}, {0, 0, 1}, "inner", "C", false, false);
    group =
        builder.AddGroup(root, "", definition, cgmath::Affine3<double>::Translation({0, 0, 10}), std::nullopt, false);
    auto built = builder.Build();
    EXPECT_TRUE(built.has_value());
    model = std::move(*built);
  }

  model::InstancePath Root() const { return *model::InstancePath::Root(model); }
  tools::Selection Selecting(const model::InstancePath& context, const std::vector<model::DrawingElement>& items) {
    tools::Selection selection(context);
    EXPECT_TRUE(selection.Apply(items, tools::SelectionMode::kReplace).has_value());
    return selection;
  }
};

// Eye and target are computed from distances and projections, so they are compared with a
// tolerance. The up vectors and normals in these tests are compared exactly.
void ExpectNear(const P3& actual, const P3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-12);
  EXPECT_NEAR(actual.y, expected.y, 1e-12);
  EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

TEST(SectionPlanesTest, OnlyASelectionOfExactlyOneLiveSectionPlaneNamesAPlane) {
  SectionModel m;
  EXPECT_EQ(SelectedSectionPlane(m.Selecting(m.Root(), {m.floor})), m.floor);
  // The case with a plane and an edge shows that every selected element counts: one plane among
  // other things is still refused.
  const struct {
    const char* name;
    std::vector<model::DrawingElement> items;
  } refused[] = {
      {"nothing", {}}, {"two planes", {m.floor, m.wall}}, {"plane and edge", {m.floor, m.edge}}, {"edge", {m.edge}}};
  for (const auto& c : refused) EXPECT_FALSE(SelectedSectionPlane(m.Selecting(m.Root(), c.items))) << c.name;

  // Deleted after it was selected: the selection still lists it until pruned.
  const tools::Selection selection = m.Selecting(m.Root(), {m.wall});
  auto operation = m.model.BeginOperation("Erase");
  ASSERT_TRUE(operation.has_value());
  const std::vector<model::DrawingElement> erased{m.wall};
  ASSERT_TRUE(m.model.GetRootEntities().EraseElements(*operation, erased).has_value());
  ASSERT_TRUE(operation->Commit().has_value());
  // Makes sure the selection still has its one element, so the refusal below is due to the plane
  // being deleted and not to an empty selection.
  ASSERT_EQ(selection.GetElements().size(), 1u);
  EXPECT_FALSE(SelectedSectionPlane(selection));
}

TEST(SectionPlanesTest, TogglingIsNamedAfterWhatItDoesAndActivatingDeactivatesTheContextsOtherPlane) {
  SectionModel m;
  ASSERT_TRUE(ToggleSectionPlaneActive(m.model, m.floor).has_value());
  EXPECT_TRUE(m.floor.IsActive());
  EXPECT_EQ(m.model.GetUndoName(), "Activate section plane");

  // Both planes lie in the root context, which can have one active plane, so activating the wall
  // turns the floor off.
  ASSERT_TRUE(ToggleSectionPlaneActive(m.model, m.wall).has_value());
  EXPECT_TRUE(m.wall.IsActive());
  EXPECT_FALSE(m.floor.IsActive());

  ASSERT_TRUE(ToggleSectionPlaneActive(m.model, m.wall).has_value());
  EXPECT_FALSE(m.wall.IsActive());
  EXPECT_EQ(m.model.GetUndoName(), "Deactivate section plane");
  // Three toggles make three steps: switching the floor off when the wall came on belonged to the
  // wall's step.
  EXPECT_EQ(m.model.GetUndoCount(), 3u);
}

TEST(SectionPlanesTest, ReversingAndRelabellingAreOneNamedStepEach) {
  SectionModel m;
  ASSERT_TRUE(ReverseSectionPlane(m.model, m.floor).has_value());
  EXPECT_EQ(m.floor.GetPlane().normal, (V3{0, 0, -1}));
  EXPECT_EQ(m.model.GetUndoName(), "Reverse section plane");

  ASSERT_TRUE(SetSectionSymbol(m.model, m.floor, "Z").has_value());
  EXPECT_EQ(m.floor.GetSymbol(), "Z");
  EXPECT_EQ(m.model.GetUndoName(), "Change section symbol");

  // One undo takes back the relabelling, which shows that the symbol change was a step of its own.
  ASSERT_TRUE(m.model.Undo().has_value());
  EXPECT_EQ(m.floor.GetSymbol(), "A");
}

TEST(SectionPlanesTest, AnEditTheModelRefusesIsCodeFiveAndLeavesNoOperationOpen) {
  SectionModel m;
  auto operation = m.model.BeginOperation("Erase");
  ASSERT_TRUE(operation.has_value());
  const std::vector<model::DrawingElement> erased{m.floor};
  ASSERT_TRUE(m.model.GetRootEntities().EraseElements(*operation, erased).has_value());
  ASSERT_TRUE(operation->Commit().has_value());
  // Read after the erase was committed, so any step added by the refused edits would show as a
  // difference.
  const uint64_t undo_count = m.model.GetUndoCount();

  // The braced list is evaluated in full before the loop body runs, so all three edits have been
  // tried on the deleted plane by the time the first result is checked.
  for (const document::TaskResult& result :
       {ToggleSectionPlaneActive(m.model, m.floor), ReverseSectionPlane(m.model, m.floor),
        SetSectionSymbol(m.model, m.floor, "Q")}) {
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code, document::DocumentError::kFailed);
    EXPECT_FALSE(result.error().message.empty());
  }
  EXPECT_EQ(m.model.GetUndoCount(), undo_count);
  // No operation was left open: a new one begins.
  EXPECT_TRUE(m.model.BeginOperation("Next").has_value());
}

TEST(SectionPlanesTest, AligningLooksAgainstThePlaneNormalFromTheOldDistance) {
  SectionModel m;
  // The target is projected onto the plane and the eye steps back from it against the normal by
  // the old distance, so the camera ends up looking along the normal. For the wall, the distance
  // is 3, the target (5, 4, 0) moves to x = 2 and the eye goes to 2 - 3 = -1. Inside the group,
  // the distance is 5, the target rises to z = 10 and the eye lands at 10 - 5 = 5.
  const struct {
    const char* name;
    model::SectionPlane plane;
    model::InstancePath path;
    P3 eye, target;  // before
    P3 expected_eye, expected_target;
    V3 expected_up;
  } cases[] = {
      // The target drops onto the plane z = 1 and the eye goes below it, at the old distance 5.
      {"horizontal", m.floor, m.Root(), {3, 4, 5}, {3, 4, 0}, {3, 4, -4}, {3, 4, 1}, {0, 1, 0}},
      {"vertical", m.wall, m.Root(), {5, 4, 3}, {5, 4, 0}, {-1, 4, 0}, {2, 4, 0}, {0, 0, 1}},
      // The group places its plane at z = 10.
      {"placed by the path",
       m.inner,
       *m.Root().Append(m.group),
       {3, 4, 0},
       {3, 4, 5},
       {3, 4, 5},
       {3, 4, 10},
       {0, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The starting up vector (1, 0, 0) matches none of the expected ones, so a camera whose up was
    // left alone would fail. Parallel projection and the field of view of 30 have to survive the
    // alignment.
    camera::Camera camera = camera::Camera::MakeCamera(c.eye, c.target, {1, 0, 0}, false, 30);
    EXPECT_TRUE(AlignCameraToSectionPlane(camera, c.plane, c.path));
    ExpectNear(camera.Eye(), c.expected_eye);
    ExpectNear(camera.Target(), c.expected_target);
    EXPECT_EQ(camera.Up(), c.expected_up);
    EXPECT_FALSE(camera.IsPerspective());
    EXPECT_EQ(camera.FieldOfView(), 30);
  }
}

TEST(SectionPlanesTest, AligningWithTheEyeOnTheTargetChangesNothing) {
  SectionModel m;
  // With eye and target at the same point the viewing distance is 0, which leaves nothing to step
  // back by. The call returns false, and the whole camera is compared to show that it was not half
  // updated.
  camera::Camera camera = camera::Camera::MakeCamera({1, 1, 1}, {1, 1, 1}, {0, 0, 1}, true, 45);
  const camera::Camera before = camera;
  EXPECT_FALSE(AlignCameraToSectionPlane(camera, m.floor, m.Root()));
  EXPECT_EQ(camera, before);
}

}  // namespace
}  // namespace application::section_planes_test
