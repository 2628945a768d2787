// Tests of the view's query scene refresh and of the queries tools run on it: context bounds, the nearest edge end
// point, camera-facing transforms and pick helpers.
#include <gtest/gtest.h>

#include <string>

#include "QueryFixtures.h"
#include "detail/InferenceState.h"
#include "detail/QueryScene.h"
#include "foundation/camera/FaceCameraTransform.h"
#include "model/ComponentInstance.h"
#include "model/Group.h"
#include "model/ModelOperation.h"
#include "viewport/PickHelper.h"
#include "viewport/View.h"

namespace viewport::test {
namespace {

using ContextBox = cgmath::BBox3<double>;

// At the root a unit square and two loose edges along x on either side of the origin; a group "box" at (5, 0, 0)
// holding a square of side 2 and a soft edge standing up from its corner; a group "ghost" at (10, 0, 0) holding
// only a hidden edge. Seen from above.
struct ContextScene {
  model::Model model;
  View view;
  model::InstancePath root;
  model::InstancePath box;
  model::InstancePath ghost;
};

// Builds the model first, then a view with its query scene already built, then the three paths,
// each group's path being the root's with one step appended. The paths stay usable after the model
// is moved out of the fixture, which later tests rely on.
ContextScene BuildContextScene() {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  AddSquareFace(builder, root, {0, 0, 0}, 1);
  AddLooseEdge(builder, root, {1, -2, 0}, {3, -2, 0});
  AddLooseEdge(builder, root, {-1, -2, 0}, {-3, -2, 0});
  const model::ComponentDefinition inner = builder.AddComponentDefinition("inner");
  AddSquareFace(builder, inner.GetEntities(), {0, 0, 0}, 2);
  // Placed by the group at (5, 0, 0), this edge runs from (5, 0, 1) to (5, 0, 3). It is the only
  // geometry above z = 0 that is not hidden, so a box whose top is 3 shows that the soft edge was
  // counted.
  AddLooseEdge(builder, inner.GetEntities(), {0, 0, 1}, {0, 0, 3}, true);
  const model::Group box = builder.AddGroup(root, "box", inner, Transform::Translation({5, 0, 0}), std::nullopt, false);
  const model::ComponentDefinition hidden = builder.AddComponentDefinition("hidden");
  const model::Entities hidden_context = hidden.GetEntities();
  // The last argument hides the edge. In the root's coordinates it runs from (10, 0, 0) to (11, 1,
  // 1), beyond everything else in x, so it would widen any bounds that wrongly took it in.
  builder.AddEdge(hidden_context, builder.AddVertex(hidden_context, {0, 0, 0}),
                  builder.AddVertex(hidden_context, {1, 1, 1}), std::nullopt, false, false, true);
  const model::Group ghost =
      builder.AddGroup(root, "ghost", hidden, Transform::Translation({10, 0, 0}), std::nullopt, false);
  model::Model model = BuildModel(builder);

  View view;
  // Looks straight down from 20 above the box group's origin with y up on the screen, so that the
  // group's square is in view for the pick test.
  view.GetCamera() = camera::Camera::MakeCamera({5, 0, 20}, {5, 0, 0}, {0, 1, 0}, true, 45);
  view.SetViewportSize({300, 300}, {300, 300}, 1);
  // EXPECT rather than ASSERT, because ASSERT macros return without a value and so compile only in
  // functions returning void.
  EXPECT_TRUE(view.RebuildQueries(model).has_value());
  model::InstancePath root_path = *model::InstancePath::Root(model);
  model::InstancePath box_path = *root_path.Append(box);
  model::InstancePath ghost_path = *root_path.Append(ghost);
  return {std::move(model), std::move(view), std::move(root_path), std::move(box_path), std::move(ghost_path)};
}

// Commits one small change, after which a scene built earlier no longer matches the model. The
// front root face is the unit square, since the other face belongs to the group's definition.
// Callers may pass the returned change set to PrepareQueries or drop it and have the scene
// prepared from the model alone.
model::ModelChangeSet HideFirstRootFace(model::Model& model) {
  auto operation = model.BeginOperation("hide");
  EXPECT_TRUE(operation.has_value());
  EXPECT_TRUE(model.GetRootEntities().GetFaces().front().SetHidden(*operation, true).has_value());
  auto changes = operation->Commit();
  EXPECT_TRUE(changes.has_value());
  return std::move(*changes);
}

TEST(ViewQueriesTest, ContextBoundsCoverWhatIsShownInsideThePath) {
  ContextScene fixture = BuildContextScene();
  struct Case {
    std::string name;
    const model::InstancePath* path;
    bool hidden_geometry;
    Transform transform;
    // None when nothing inside the path is shown, as opposed to a box of zero size.
    std::optional<ContextBox> expected;
  };
  // At the root the loose edges give x from -3 and y from -2, and the group's square, 2 wide at x
  // = 5, gives x up to 7 and y up to 2. The ghost's edge would stretch x to 11 but is hidden. The
  // transform is applied to the result's coordinates: moving by -5 turns 5..7 into 0..2.
  const Case cases[] = {
      {"the root, without soft or hidden edges", &fixture.root, false, {}, ContextBox{{-3, -2, 0}, {7, 2, 0}}},
      {"the group alone", &fixture.box, false, {}, ContextBox{{5, 0, 0}, {7, 2, 0}}},
      {"mapped into the group's coordinates", &fixture.box, false, Transform::Translation({-5, 0, 0}),
       ContextBox{{0, 0, 0}, {2, 2, 0}}},
      {"soft edges count while hidden geometry shows", &fixture.box, true, {}, ContextBox{{5, 0, 0}, {7, 2, 3}}},
      {"a context whose contents are all hidden", &fixture.ghost, false, {}, std::nullopt},
      {"hidden contents while hidden geometry shows", &fixture.ghost, true, {}, ContextBox{{10, 0, 0}, {11, 1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one view, so each sets the flag itself and does not depend on the order of
    // the rows.
    fixture.view.SetShowHiddenGeometry(c.hidden_geometry);
    EXPECT_EQ(fixture.view.ActiveContextBounds(*c.path, c.transform), c.expected);
  }
}

// Distances are compared with the radius inclusively, and a tie goes to the end point met later: a
// later edge beats an earlier one, and an edge's end beats its start. The path limits which edges
// take part.
TEST(ViewQueriesTest, NearestEdgeEndpointTakesTheLaterOfEqualDistances) {
  ContextScene fixture = BuildContextScene();
  struct Case {
    std::string name;
    P3 point;
    double radius;
    const model::InstancePath* path;
    std::optional<P3> expected;
  };
  // From (3, -1.5, 0) the root edge's end (3, -2, 0) is only 0.5 away, yet the group's path gives
  // (5, 0, 0) at distance 2.5. For the hidden edge both ends are about 0.87 from the point, inside
  // the radius of 1, so it is being hidden that rules them out. Hidden geometry is off throughout,
  // and unlike in the bounds soft edges still count.
  const Case cases[] = {
      {"both edges' starts at distance 1: the later edge", {0, -2, 0}, 1.5, &fixture.root, P3{-1, -2, 0}},
      {"start and end of one edge at distance 1: its end", {2, -2, 0}, 1, &fixture.root, P3{3, -2, 0}},
      {"nothing within the radius", {0, -2, 0}, 0.99, &fixture.root, std::nullopt},
      {"a radius of 0 finds the point exactly there", {1, -2, 0}, 0, &fixture.root, P3{1, -2, 0}},
      {"a radius of 0 finds nothing beside it", {1, -2 + 1e-9, 0}, 0, &fixture.root, std::nullopt},
      {"edges inside groups belong to the root", {7.5, 2, 0}, 1, &fixture.root, P3{7, 2, 0}},
      {"the group's path leaves the closer root edges out", {3, -1.5, 0}, 3, &fixture.box, P3{5, 0, 0}},
      {"soft edges are not excluded", {5, 0, 2.5}, 0.6, &fixture.box, P3{5, 0, 3}},
      {"hidden edges are", {10.5, 0.5, 0.5}, 1, &fixture.ghost, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fixture.view.NearestEdgeEndpoint(c.point, c.radius, *c.path), c.expected);
  }
}

TEST(ViewQueriesTest, QueriesAnswerNothingUntilTheNextSceneIsInstalled) {
  ContextScene fixture = BuildContextScene();
  View& view = fixture.view;
  // Both a lock and an acquired direction are set before the change, because installing a scene
  // treats them differently: the lock stays and the direction is dropped.
  view.SetInferenceLock(detail::kLockGreenAxis);
  view.GetInferenceState().acquiredDirection = detail::AcquiredDirection{{0, 0, 0}, {1, 0, 0}};
  const uint64_t first_revision = view.QueriesRevision();

  // From this commit on, the installed scene is older than the model, and queries return nothing
  // rather than answers from outdated geometry.
  const model::ModelChangeSet changes = HideFirstRootFace(fixture.model);
  EXPECT_FALSE(view.ActiveContextBounds(fixture.root, {}).has_value());
  EXPECT_FALSE(view.NearestEdgeEndpoint({1, -2, 0}, 1, fixture.root).has_value());

  // The change set is the one returned by the commit just made, leading from the installed scene's
  // revision to the model's present one.
  auto next = view.PrepareQueries(fixture.model, changes);
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(view.QueriesRevision(), first_revision) << "preparing leaves the view alone";
  // Preparing alone is not enough to bind a path again; that takes the install below.
  EXPECT_FALSE(view.Bind(fixture.root).has_value());
  view.InstallQueries(std::move(*next));
  EXPECT_EQ(view.QueriesRevision(), fixture.model.GetRevision());
  EXPECT_EQ(view.ActiveContextBounds(fixture.root, {}), (ContextBox{{-3, -2, 0}, {7, 2, 0}}))
      << "the hidden face's edges still show";
  EXPECT_EQ(view.NearestEdgeEndpoint({1, -2, 0}, 1, fixture.root), (P3{1, -2, 0}));
  EXPECT_EQ(view.GetInferenceLock(), detail::kLockGreenAxis) << "the user's axis lock survives the change";
  // A direction acquired from the old geometry does not outlive it, whereas the axis lock does not
  // depend on the model's geometry.
  EXPECT_FALSE(view.GetInferenceState().acquiredDirection.has_value());
}

TEST(ViewQueriesTest, AFreshPreparedSceneWaitsInItsHandleUntilInstalled) {
  ContextScene fixture = BuildContextScene();
  View& view = fixture.view;
  const uint64_t first_revision = view.QueriesRevision();
  // The change set is dropped on purpose: the overload used below takes only the model.
  HideFirstRootFace(fixture.model);

  auto prepared = view.PrepareQueries(fixture.model);
  ASSERT_TRUE(prepared.has_value());
  EXPECT_EQ(prepared->Revision(), fixture.model.GetRevision());
  EXPECT_EQ(view.QueriesRevision(), first_revision) << "preparing leaves the view alone";
  EXPECT_FALSE(view.Bind(fixture.root).has_value());

  // Moving the handle hands over the scene and leaves the source defined as empty, with no scene
  // and revision 0. The checks on the moved-from handle depend on that.
  PreparedQueries held = std::move(*prepared);
  EXPECT_FALSE(prepared->HoldsScene());
  EXPECT_EQ(prepared->Revision(), 0u);
  view.InstallQueries(std::move(held));
  EXPECT_FALSE(held.HoldsScene());
  EXPECT_EQ(view.QueriesRevision(), fixture.model.GetRevision());
  EXPECT_EQ(view.NearestEdgeEndpoint({1, -2, 0}, 1, fixture.root), (P3{1, -2, 0}));

  // Leaves fixture.model without its contents, so preparing from it must return the kNoBoundModel
  // error.
  model::Model taken = std::move(fixture.model);
  const auto failed = view.PrepareQueries(fixture.model);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().code, kNoBoundModel);
}

TEST(ViewQueriesTest, AFailedRebuildKeepsTheSceneAndAFreshOneServesAChangedModel) {
  ContextScene fixture = BuildContextScene();
  View& view = fixture.view;
  const uint64_t first_revision = view.QueriesRevision();
  HideFirstRootFace(fixture.model);

  // The view's scene is already out of date here, and the rebuild is now given an emptied model.
  // The failure must leave the installed scene and its revision as they were.
  model::Model taken = std::move(fixture.model);
  const auto failed = view.RebuildQueries(fixture.model);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().code, kNoBoundModel);
  EXPECT_EQ(view.QueriesRevision(), first_revision);

  // No change set is needed: a rebuild works from the model as it stands and installs the result
  // at once, so the revision matches without a separate install call.
  ASSERT_TRUE(view.RebuildQueries(taken).has_value());
  EXPECT_EQ(view.QueriesRevision(), taken.GetRevision());
  // The path was made before the model moved, and it binds again once the scene has caught up.
  EXPECT_TRUE(view.Bind(fixture.root).has_value());
}

TEST(ViewQueriesTest, PickHelpersPickInTheirPathThroughTheView) {
  ContextScene fixture = BuildContextScene();
  const std::unique_ptr<PickHelper> in_group = fixture.view.CreatePickHelper(fixture.box);
  const std::unique_ptr<PickHelper> at_root = fixture.view.CreatePickHelper(fixture.root);
  // The middle of the group's square, which covers x 5..7 and y 0..2 in the root's coordinates,
  // well away from its edges so that the face is what gets picked.
  const cgmath::Point2<float> on_group_face = *fixture.view.ProjectPoint({6, 1, 0});
  ASSERT_EQ(in_group->Pick(on_group_face, 0), 1u);
  EXPECT_EQ(in_group->ResultAt(0)->GetType(), model::EntityType::kFace);
  ASSERT_EQ(at_root->Pick(on_group_face, 0), 1u);
  // Seen from the root, the path to the face passes through one instance, the group. The picked
  // entity is still the face itself, not the group.
  EXPECT_EQ(at_root->FirstResult()->GetSteps().size(), 1u);
  EXPECT_EQ(at_root->ResultAt(0)->GetType(), model::EntityType::kFace);
}

TEST(ViewQueriesTest, FacingTransformTurnsUnlessTheUserEditsInsideTheFacingInstance) {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  const model::ComponentDefinition board = builder.AddComponentDefinition("board");
  builder.SetDefinitionFacingCamera(board, true);
  AddLooseEdge(builder, board.GetEntities(), {0, 0, 0}, {1, 0, 0});
  const Transform placement = Transform::Translation({3, 0, 0});
  const model::ComponentInstance instance = builder.AddComponentInstance(root, "board", board, placement, {}, false);
  const model::Model model = BuildModel(builder);
  const model::InstancePath root_path = *model::InstancePath::Root(model);
  const model::InstancePath inside = *root_path.Append(instance);
  // The frame comes from the path, and FacingTransform receives it separately, so the test can
  // pass none for the same path and see the drawn transform returned unchanged.
  const std::optional<model::FacingCameraPrefix> frame = inside.GetFacingCameraPrefix();
  ASSERT_TRUE(frame.has_value());

  View view;
  view.GetCamera() = camera::Camera::MakeCamera({53, 0, 0}, {3, 0, 0}, {0, 0, 1}, true, 45);
  // Shifted by 0.5 from the placement, so that a result built from the instance's own placement
  // instead of the transform passed in would not match.
  const Transform drawn = Transform::Translation({0.5, 0, 0}).Compose(placement);
  const Transform turned = camera::FaceCameraTransform(frame->transform, view.GetCamera()).Compose(drawn);
  // Guards the checks below: if the camera happened to need no turn, turned and drawn would be
  // equal and could not be told apart.
  ASSERT_NE(turned, drawn);

  EXPECT_EQ(view.FacingTransform(inside, drawn, std::nullopt), drawn) << "no facing frame";
  EXPECT_EQ(view.FacingTransform(inside, drawn, frame), turned) << "before any editing context is set";
  view.SetActivePath(root_path);
  EXPECT_EQ(view.FacingTransform(inside, drawn, frame), turned) << "editing the parent context";
  // Only the active path changes between these checks. Once it lies inside the facing instance,
  // turning stops, so the geometry being edited keeps its drawn transform.
  view.SetActivePath(inside);
  EXPECT_EQ(view.FacingTransform(inside, drawn, frame), drawn) << "editing inside the instance";
}

}  // namespace
}  // namespace viewport::test
