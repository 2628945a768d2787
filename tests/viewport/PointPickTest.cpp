// Tests of binding a scene to an editing path, the view's filters, point visibility and the point pick.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "PickFixture.h"
#include "detail/PointPick.h"
#include "detail/PointVisibility.h"
#include "model/Edge.h"
#include "model/Face.h"
#include "model/ModelOperation.h"

namespace viewport::test {
namespace {

using detail::PickPoint;

model::EntityType LeafType(const PickResult& result) {
  // A path without a leaf answers kVertex. The tests here look for edges, faces and section
  // planes, so such a path cannot pass for one of them.
  return result.path.GetLeaf() ? result.path.GetLeaf()->GetType() : model::EntityType::kVertex;
}

TEST(SceneBindingTest, RefusesMissingScenesUnusablePathsAndStaleScenes) {
  PickScene pick = BuildPickScene();
  const model::InstancePath with_leaf = *pick.root.AttachLeaf(pick.model.GetRootEntities().GetEdges().front());
  const model::Model other;
  const model::InstancePath foreign = *model::InstancePath::Root(other);
  struct Row {
    const char* name;
    detail::QueryScene* scene;
    const model::InstancePath* path;
    ViewportError error;
  };
  // The first row has two faults, no scene and a path with a leaf. Error 0 rather than 2 shows
  // that the scene is checked before the path.
  const Row rows[] = {
      {"no scene, even with a bad path", nullptr, &with_leaf, {0, "view has no bound model"}},
      {"a path with a leaf", pick.scene.get(), &with_leaf, {2, "active path is invalid or has a leaf"}},
      {"a path of another model", pick.scene.get(), &foreign, {2, "active path belongs to another model"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto bound = detail::BindQueryScene(row.scene, *row.path, pick.view.camera, pick.root, true);
    ASSERT_FALSE(bound.has_value());
    EXPECT_EQ(bound.error(), row.error);
  }

  // Binding writes to the scene: the last argument is recorded there as section_cuts_shown, so a
  // later pick depends on the latest binding.
  const auto bound = detail::BindQueryScene(pick.scene.get(), pick.root, pick.view.camera, pick.root, false);
  ASSERT_TRUE(bound.has_value());
  EXPECT_FALSE(pick.scene->section_cuts_shown);

  // The scene and path that were just bound successfully are refused after this commit, because
  // the scene still belongs to the earlier revision.
  auto operation = pick.model.BeginOperation("hide");
  ASSERT_TRUE(operation.has_value());
  ASSERT_TRUE(pick.model.GetRootEntities().GetEdges().front().SetHidden(*operation, true).has_value());
  ASSERT_TRUE(operation->Commit().has_value());
  const auto stale = detail::BindQueryScene(pick.scene.get(), pick.root, pick.view.camera, pick.root, true);
  ASSERT_FALSE(stale.has_value());
  EXPECT_EQ(stale.error(), (ViewportError{1, "viewport queries are stale for the model revision"}));
}

TEST(ViewFilterTest, HiddenElementsAndContainersFollowTheirFlags) {
  PickScene pick = BuildPickScene(/*hidden_group=*/true);
  // Occurrence 0 is the root and occurrence 1 the group, whose path has a single step.
  const model::InstancePath group_path = pick.scene->occurrences[1].path;
  ASSERT_EQ(group_path.GetSteps().size(), 1u);
  EXPECT_FALSE(pick.view.IsPathVisible(group_path));
  // The flag belongs to the view, so it reveals the group without a change to the model or a
  // rebuilt scene.
  pick.view.hidden_objects = true;
  EXPECT_TRUE(pick.view.IsPathVisible(group_path));

  // The index relies on the order in which the fixture's edges are listed; the soft one is fifth.
  const model::Edge soft = pick.model.GetRootEntities().GetEdges()[4];
  EXPECT_TRUE(pick.view.HidesSoftEdge(soft));
  pick.view.hidden_geometry = true;
  EXPECT_FALSE(pick.view.HidesSoftEdge(soft));
  // Wireframe draws no faces, so none can be picked.
  pick.view.face_style = kFaceStyleWireframe;
  EXPECT_FALSE(pick.view.FacesPickable());
}

TEST(PointVisibilityTest, FacesInFrontHideAPointAndTheCacheKeepsTheLastEight) {
  PickScene pick = BuildPickScene();
  const detail::QueryScene& scene = pick.Bound();
  // The point lies on the face itself, which must not count as its own occluder.
  EXPECT_TRUE(detail::IsPointVisible(pick.view, scene, {0.5, 0.5, 0}, std::nullopt)) << "a point on the face";
  // The root face at z = 0 lies between the eye at z = 10 and this point.
  EXPECT_FALSE(detail::IsPointVisible(pick.view, scene, {0.5, 0.5, -0.5}, std::nullopt)) << "under the root face";
  EXPECT_TRUE(detail::IsPointVisible(pick.view, scene, {0.5, 0.5, 0.5}, std::nullopt)) << "above everything";
  // A point at z = 20 is behind the eye, so it is not visible even though no face covers it.
  EXPECT_FALSE(detail::IsPointVisible(pick.view, scene, {0.5, 0.5, 20}, std::nullopt)) << "behind the eye";
  pick.view.face_style = 1;
  EXPECT_TRUE(detail::IsPointVisible(pick.view, scene, {0.5, 0.5, -0.5}, std::nullopt)) << "x-ray hides nothing";
}

TEST(PointVisibilityTest, TheOccluderCacheHoldsTheEightMostRecentFaces) {
  // A row of nine separate unit squares at z = 1 over points at z = 0.
  model::ModelBuilder builder;
  // The squares start at x = 0, 2, 4 and so on up to 16, with gaps of one unit, so each covers
  // just one of the tested points.
  for (int i = 0; i < 9; ++i) AddSquareFace(builder, builder.RootEntities(), {double(i) * 2, 0, 1}, 1);
  const model::Model model = BuildModel(builder);
  auto scene = detail::BuildQueryScene(model, nullptr, nullptr);
  ASSERT_TRUE(scene.has_value());
  detail::ViewFilter view;
  // The camera is parallel, so the line of sight to a point such as (0.5, 0.5, 0) runs straight up
  // through the middle of the square above it.
  view.camera = camera::Camera::MakeCamera({8.5, 0.5, 50}, {8.5, 0.5, 0}, {0, 1, 0}, false, 45);
  view.size = {400, 400};
  detail::PointVisibilityTester tester(view, **scene);
  // The same tester is used for all nine points so that its cache fills up: each point is hidden
  // by a different square, and the ninth pushes out the square found first, at x = 0.
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(tester.IsVisible({double(i) * 2 + 0.5, 0.5, 0}, std::nullopt));
  ASSERT_EQ(tester.CachedOccluders().size(), 8u);
  EXPECT_EQ(tester.CachedOccluders().front().loops[0][0], (P3{16, 0, 1})) << "the last face found comes first";
  // The square from x = 2 to 3 was found second, so it is still among the eight; using it again
  // changes its place, not the number of entries.
  EXPECT_FALSE(tester.IsVisible({2.5, 0.5, 0}, std::nullopt));
  EXPECT_EQ(tester.CachedOccluders().front().loops[0][0], (P3{2, 0, 1})) << "a reused face moves to the front";
}

TEST(PointPickTest, AVisibleEdgeComesBeforeTheFacesUnderThePointer) {
  PickScene pick = BuildPickScene();
  const detail::QueryScene& scene = pick.Bound();
  // The pointer is on the middle of the square's lower side, where both the edge and the face are
  // candidates.
  const auto results = PickPoint(scene, pick.view, pick.root, pick.Screen({0.5, 0, 0}), 6);
  ASSERT_TRUE(results.has_value());
  ASSERT_FALSE(results->empty());
  EXPECT_EQ(LeafType(results->front()), model::EntityType::kEdge);
  EXPECT_TRUE(results->front().visible);
  EXPECT_NEAR(results->front().depth, 10, 1e-9);
  // The pointer is the projection of a point on the edge, so only rounding is left of the
  // distance.
  EXPECT_LE(results->front().screen_distance, 0.01f);
}

TEST(PointPickTest, ApertureZeroFindsFacesNearestFirstAndThroughGroups) {
  PickScene pick = BuildPickScene();
  const detail::QueryScene& scene = pick.Bound();
  // A negative aperture behaves like 0: no edges or guides are searched for, only the faces under
  // the pointer.
  for (const float aperture : {0.0f, -3.0f}) {
    SCOPED_TRACE(aperture);
    const auto results = PickPoint(scene, pick.view, pick.root, pick.Screen({0.5, 0.5, 0}), aperture);
    ASSERT_TRUE(results.has_value());
    ASSERT_EQ(results->size(), 2u);
    EXPECT_EQ(LeafType((*results)[0]), model::EntityType::kFace);
    // The root face has no steps in its path, which tells it apart from the face in the group.
    EXPECT_TRUE((*results)[0].path.GetSteps().empty());
    EXPECT_NEAR((*results)[0].depth, 10, 1e-9);
    EXPECT_EQ((*results)[1].path.GetSteps().size(), 1u) << "the face inside the group";
    // The grouped face lies at z = -0.5, half a unit farther from the eye than the root face.
    EXPECT_NEAR((*results)[1].depth, 10.5, 1e-9);
  }
  pick.view.face_style = kFaceStyleWireframe;
  // With aperture 0 there are only faces to find, and wireframe takes those away, so the pick
  // succeeds with an empty list.
  EXPECT_TRUE(PickPoint(scene, pick.view, pick.root, pick.Screen({0.5, 0.5, 0}), 0)->empty());
}

TEST(PointPickTest, SoftEdgesAndGuidesFollowTheViewFlags) {
  PickScene pick = BuildPickScene();
  const detail::QueryScene& scene = pick.Bound();
  // The lambda captures by reference, so each call sees the view flags as they are at that moment.
  const auto first_edge_is_soft = [&] {
    const auto results = PickPoint(scene, pick.view, pick.root, pick.Screen({0.5, 0.8, 0}), 2);
    return !results->empty() && LeafType(results->front()) == model::EntityType::kEdge;
  };
  EXPECT_FALSE(first_edge_is_soft());
  pick.view.hidden_geometry = true;
  EXPECT_TRUE(first_edge_is_soft());

  const auto guide_picked = [&] {
    // This point lies beside the squares, so the guide is the only thing in reach and disappears
    // from the results when guides are off.
    const auto results = PickPoint(scene, pick.view, pick.root, pick.Screen({2, 0, 0}), 6);
    return results->size() == 1 && results->front().is_guide;
  };
  EXPECT_TRUE(guide_picked());
  pick.view.guides = false;
  EXPECT_FALSE(guide_picked());
}

TEST(PointPickTest, PicksStayInsideTheHelpersPath) {
  PickScene pick = BuildPickScene();
  const model::InstancePath group_path = pick.scene->occurrences[1].path;
  // The scene is bound to the same path that is passed to the pick below, so that both agree on
  // the active context.
  ASSERT_TRUE(detail::BindQueryScene(pick.scene.get(), group_path, pick.view.camera, pick.root, true).has_value());
  const auto results = PickPoint(*pick.scene, pick.view, group_path, pick.Screen({0.5, 0.5, 0}), 0);
  ASSERT_TRUE(results.has_value());
  // The root face is nearer and lies under the same pixel, but it is outside the group's path and
  // must not appear.
  ASSERT_EQ(results->size(), 1u) << "only the grouped face";
  EXPECT_EQ(results->front().path.GetSteps().size(), 1u);
}

TEST(PointPickTest, EdgesOnTheCutAwaySideAreDroppedWhileSectionCutsShow) {
  // An active section plane keeps x >= 0.5 of the root square.
  model::ModelBuilder builder;
  AddSquareFace(builder, builder.RootEntities(), {0, 0, 0}, 1);
  // The plane passes through x = 0.5 with its normal along +x, and the side the normal points to
  // is the one kept.
  builder.AddSectionPlane(builder.RootEntities(), {0.5, 0, 0}, {1, 0, 0}, "cut", "A", true, false);
  const model::Model model = BuildModel(builder);
  auto scene = detail::BuildQueryScene(model, nullptr, nullptr);
  ASSERT_TRUE(scene.has_value());
  ASSERT_EQ((*scene)->occurrences[0].clip_planes.size(), 1u);
  detail::ViewFilter view;
  view.camera = camera::Camera::MakeCamera({0.5, 0.5, 10}, {0.5, 0.5, 0}, {0, 1, 0}, true, 45);
  view.size = {200, 200};
  const model::InstancePath root = *model::InstancePath::Root(model);
  // This is a point on the square's lower edge at x = 0.25, on the side that the plane removes.
  const cgmath::Point2<float> removed = Projection::Create(view.camera, view.size)->Project({0.25, 0, 0}).screen;
  for (const bool cuts : {true, false}) {
    SCOPED_TRACE(cuts);
    view.section_cuts = cuts;
    // The setting goes to both the view and the binding, so the scene has to be bound again for
    // each value.
    ASSERT_TRUE(detail::BindQueryScene(scene->get(), root, view.camera, root, cuts).has_value());
    const auto results = PickPoint(**scene, view, root, removed, 2);
    ASSERT_TRUE(results.has_value());
    // Only the first result is examined, since a visible edge within the aperture would be ranked
    // before faces.
    const bool edge_first = !results->empty() && LeafType(results->front()) == model::EntityType::kEdge;
    EXPECT_EQ(edge_first, !cuts);
  }
}

TEST(PointPickTest, OverlappingLabelsPutTheLaterAnnotationFirst) {
  // Two screen texts whose label boxes start at the middle of the view, over a face.
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  AddSquareFace(builder, root, {0, 0, 0}, 1);
  // The position is a fraction of the view, so 0.5 of 200 pixels places both labels at pixel (100,
  // 100).
  builder.AddText(root, "first", {0, 0, 0}, {0, 0, 0}, cgmath::Point2<double>{0.5, 0.5}, false, {});
  builder.AddText(root, "second", {0, 0, 0}, {0, 0, 0}, cgmath::Point2<double>{0.5, 0.5}, false, {});
  const model::Model model = BuildModel(builder);
  auto scene = detail::BuildQueryScene(model, nullptr, nullptr);
  ASSERT_TRUE(scene.has_value());
  ASSERT_EQ((*scene)->annotations.size(), 2u);
  detail::ViewFilter view;
  view.camera = camera::Camera::MakeCamera({0.5, 0.5, 10}, {0.5, 0.5, 0}, {0, 1, 0}, true, 45);
  view.size = {200, 200};
  const model::InstancePath root_path = *model::InstancePath::Root(model);
  ASSERT_TRUE(detail::BindQueryScene(scene->get(), root_path, view.camera, root_path, true).has_value());
  // Two pixels right and down of the labels' start is inside both boxes. It is also over the face,
  // at about (0.58, 0.42, 0).
  const auto results = PickPoint(**scene, view, root_path, {102, 102}, 6);
  ASSERT_TRUE(results.has_value());
  ASSERT_GE(results->size(), 3u);
  EXPECT_TRUE((*results)[0].label_hit);
  // label_order follows the order of the annotations, so 1 is the second text, which wins the
  // overlap.
  EXPECT_EQ((*results)[0].label_order, 1u);
  EXPECT_EQ((*results)[1].label_order, 0u);
  EXPECT_EQ(LeafType((*results)[2]), model::EntityType::kFace);
}

TEST(PointPickTest, ASectionPlaneYieldsOneResultHoweverManyOfItsSegmentsPass) {
  // An inactive plane through the square's middle, seen edge-on from above: its outline and arrows all project
  // onto one line.
  model::ModelBuilder builder;
  AddSquareFace(builder, builder.RootEntities(), {0, 0, 0}, 1);
  // The plane passes through the point the camera looks at, so its line on screen runs through the
  // centre pixel (100, 100).
  builder.AddSectionPlane(builder.RootEntities(), {0.5, 0.5, 0}, {1, 0, 0}, "cut", "A", false, false);
  const model::Model model = BuildModel(builder);
  auto scene = detail::BuildQueryScene(model, nullptr, nullptr);
  ASSERT_TRUE(scene.has_value());
  detail::ViewFilter view;
  view.camera = camera::Camera::MakeCamera({0.5, 0.5, 10}, {0.5, 0.5, 0}, {0, 1, 0}, true, 45);
  view.size = {200, 200};
  const model::InstancePath root = *model::InstancePath::Root(model);
  ASSERT_TRUE(detail::BindQueryScene(scene->get(), root, view.camera, root, true).has_value());
  const auto count_planes = [&] {
    const auto results = PickPoint(**scene, view, root, {100, 100}, 6);
    // The face is under the same pixel too, so results are counted by the type of their leaf
    // instead of by the size of the list.
    return std::ranges::count(*results, model::EntityType::kSectionPlane, LeafType);
  };
  EXPECT_EQ(count_planes(), 1);
  // Nothing is bound again here: the filter is passed to each pick, so the flag takes effect on
  // the next one.
  view.section_planes = false;
  EXPECT_EQ(count_planes(), 0);
}

TEST(PointPickTest, AViewWithoutSizeCannotPick) {
  PickScene pick = BuildPickScene();
  pick.view.size = {0, 0};
  // The pointer is given directly because a view without size cannot project a point. The error
  // carries the same message that Projection::Create gives for an empty size.
  const auto results = PickPoint(pick.Bound(), pick.view, pick.root, {0, 0}, 6);
  ASSERT_FALSE(results.has_value());
  EXPECT_EQ(results.error().message, "view dimensions must be non-empty");
}

}  // namespace
}  // namespace viewport::test
