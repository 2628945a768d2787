// Tests of a tool's pick helper over a view: binding failures, results through instances and rectangles.
#include <gtest/gtest.h>

#include "PickFixture.h"
#include "model/ComponentInstance.h"
#include "model/ModelOperation.h"
#include "viewport/PickHelper.h"
#include "viewport/View.h"

namespace viewport::test {
namespace {

// A unit square at the root and an instance of a unit square definition placed at (3, 0, 0), seen from above.
struct InstanceView {
  // The view holds query data built from this model, so a change to the model after building
  // leaves that data out of date.
  model::Model model;
  View view;
  model::InstancePath root;
};

InstanceView BuildInstanceView() {
  model::ModelBuilder builder;
  const model::Entities root = builder.RootEntities();
  AddSquareFace(builder, root, {0, 0, 0}, 1);
  const model::ComponentDefinition square = AddSquareDefinition(builder, "square");
  builder.AddComponentInstance(root, "placed", square, Transform::Translation({3, 0, 0}), std::nullopt, false);
  model::Model model = BuildModel(builder);
  View view;
  // The eye stands 10 above the plane of both squares, midway between the root square (x from 0 to
  // 1) and the placed one (x from 3 to 4).
  view.GetCamera() = camera::Camera::MakeCamera({2, 0.5, 10}, {2, 0.5, 0}, {0, 1, 0}, true, 45);
  view.SetViewportSize({300, 300}, {300, 300}, 1);
  auto scene = detail::BuildQueryScene(model, nullptr, nullptr);
  EXPECT_TRUE(scene.has_value());
  view.InstallQueries(std::move(*scene));
  model::InstancePath root_path = *model::InstancePath::Root(model);
  // The root path has to be made before this line, while the model still holds its contents,
  // because the model is moved into the result here.
  return {std::move(model), std::move(view), std::move(root_path)};
}

cgmath::Point2<float> ScreenOf(const View& view, const P3& point) {
  // The projection is dereferenced without a check, so callers must pass points in front of the
  // eye.
  return *view.ProjectPoint(point);
}

TEST(PickHelperTest, PicksFailWithoutAViewOrABoundModelAndLeaveNoResults) {
  PickHelper no_view(nullptr, *model::InstancePath::Root(model::Model()));
  const auto failed = no_view.Pick({0, 0}, 6);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), (ViewportError{3, "pick helper has no view"}));
  EXPECT_EQ(no_view.ResultCount(), 0u);
  EXPECT_FALSE(no_view.PickRectangle({0, 0, -1, 1}, true).has_value());

  const model::Model model;
  View unbound;
  PickHelper helper(&unbound, *model::InstancePath::Root(model));
  // The rectangle has width -1 and would be refused on its own account, so code 0 can only come
  // from a binding check that runs first.
  const auto unbound_pick = helper.PickRectangle({0, 0, -1, 1}, true);
  ASSERT_FALSE(unbound_pick.has_value());
  EXPECT_EQ(unbound_pick.error().code, 0) << "the binding error comes before the rectangle's";
}

TEST(PickHelperTest, PicksAFaceThroughAnInstanceAndAnswersByIndex) {
  InstanceView fixture = BuildInstanceView();
  PickHelper helper(&fixture.view, fixture.root);
  // Aperture 0 finds faces only, and the two squares do not overlap on screen, so exactly one
  // result is due.
  const auto count = helper.Pick(ScreenOf(fixture.view, {3.5, 0.5, 0}), 0);
  ASSERT_TRUE(count.has_value());
  ASSERT_EQ(*count, 1u);
  const std::optional<model::InstancePath> first = helper.FirstResult();
  ASSERT_TRUE(first.has_value());
  // The single step is the placed instance; the face of its definition is the leaf.
  EXPECT_EQ(first->GetSteps().size(), 1u);
  ASSERT_TRUE(helper.ResultAt(0).has_value());
  EXPECT_EQ(helper.ResultAt(0)->GetType(), model::EntityType::kFace);
  // The distance is depth along the view direction, not the length of the ray: from (2, 0.5, 10)
  // to (3.5, 0.5, 0) the ray is about 10.11 long, yet 10 is expected.
  EXPECT_NEAR(*helper.HitDistanceAt(0), 10, 1e-9);
  // Index 1 equals the result count, the first index out of range, and each accessor answers it
  // with an empty value.
  EXPECT_FALSE(helper.ResultPathAt(1).has_value());
  EXPECT_FALSE(helper.ResultAt(1).has_value());
  EXPECT_FALSE(helper.HitDistanceAt(1).has_value());

  // An edge of the instance within the aperture comes first.
  ASSERT_TRUE(helper.Pick(ScreenOf(fixture.view, {3.5, 0, 0}), 6).has_value());
  EXPECT_EQ(helper.ResultAt(0)->GetType(), model::EntityType::kEdge);
}

TEST(PickHelperTest, AStaleSceneFailsThePickAndClearsTheResults) {
  InstanceView fixture = BuildInstanceView();
  PickHelper helper(&fixture.view, fixture.root);
  ASSERT_EQ(helper.Pick(ScreenOf(fixture.view, {0.5, 0.5, 0}), 0), 1u);
  // Committing the change moves the model past the revision the installed scene was built from,
  // while the view keeps that scene.
  auto operation = fixture.model.BeginOperation("hide");
  ASSERT_TRUE(operation.has_value());
  ASSERT_TRUE(fixture.model.GetRootEntities().GetFaces().front().SetHidden(*operation, true).has_value());
  ASSERT_TRUE(operation->Commit().has_value());
  const auto stale = helper.Pick(ScreenOf(fixture.view, {0.5, 0.5, 0}), 0);
  ASSERT_FALSE(stale.has_value());
  EXPECT_EQ(stale.error().code, 1);
  EXPECT_EQ(helper.ResultCount(), 0u);
}

TEST(PickHelperTest, ARectangleSelectsTheInstanceAndLeavesThePointResults) {
  InstanceView fixture = BuildInstanceView();
  PickHelper helper(&fixture.view, fixture.root);
  ASSERT_EQ(helper.Pick(ScreenOf(fixture.view, {0.5, 0.5, 0}), 0), 1u);
  // The two points lie well inside the placed square, so the rectangle between them meets no edge,
  // only the face.
  const cgmath::Point2<float> a = ScreenOf(fixture.view, {3.4, 0.4, 0});
  const cgmath::Point2<float> b = ScreenOf(fixture.view, {3.6, 0.6, 0});
  // Screen y grows downward, so b, the higher point in the model, has the smaller y. Taking the
  // minimum and the absolute difference keeps width and height from turning negative.
  const auto selected =
      helper.PickRectangle({std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)}, true);
  ASSERT_TRUE(selected.has_value());
  ASSERT_EQ(selected->size(), 1u);
  EXPECT_EQ(selected->front().GetType(), model::EntityType::kComponentInstance);
  EXPECT_EQ(helper.ResultCount(), 1u);
}

}  // namespace
}  // namespace viewport::test
