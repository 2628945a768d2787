// Camera-facing instances turned toward the frame's camera, unless the user edits inside them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PlacedInstances.h"
#include "detail/ViewDrawFacing.h"

namespace {

using render::detail::ComputeEffectiveTransforms;
using render::detail::IsFacingCacheCurrent;
using render::detail::MakeFacingPlacements;
using FacingAffine = cgmath::Affine3<double>;
using FacingPoint = cgmath::Point3<double>;

// The tolerance is there because a turned origin comes out of rotation arithmetic and may miss
// whole numbers by a rounding error. A transform that must stay untouched is compared exactly
// instead.
void ExpectFacingPoint(const FacingPoint& actual, const FacingPoint& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-12);
  EXPECT_NEAR(actual.y, expected.y, 1e-12);
  EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

// Instance 0 is plain at (0, -1, 0). Instance 1 is a part at (0, -1, 0) of a camera-facing component at the origin
// (path 5, 7; the component is the first step). The camera looks from +x, so the component's front (-y) turns a
// quarter turn to face +x.
struct FacingScene {
  render::detail::UploadedScene scene;
  drawing::FrameSnapshot frame;

  FacingScene() {
    render::test::PlacedInstance plain;
    plain.transform = FacingAffine::Translation({0, -1, 0});
    plain.ids = {3};
    render::test::PlacedInstance facing = plain;
    facing.ids = {5, 7};
    // With a path length of 1, only step 5 of the path 5, 7 names the facing component. An active
    // path of 5 or of 5, 7 therefore enters it, while 6 does not.
    facing.facing = drawing::SceneInstance::Facing{.frame = FacingAffine{}, .path_length = 1};
    facing.color = std::array<float, 4>{0.5f, 0.25f, 1.0f, 1.0f};
    scene.instances = render::test::PlacementsOf({plain, facing});
    scene.any_camera_facing = true;
    // The plain instance is listed first and the count of 1 below ends the plain part, so slot 1
    // is the one facing slot. These values are set by hand and must agree with the two instances
    // above.
    scene.placement_order = {0, 1};
    scene.non_facing_placement_count = 1;
    // The cache test needs this starting point: its parallel and 46 degree cases differ from it
    // only because this camera is in perspective at 45 degrees.
    frame.camera = camera::Camera::MakeCamera({10, 0, 0}, {0, 0, 0}, {0, 0, 1}, true, 45);
  }
};

TEST(ViewDrawFacingTest, FacingInstancesTurnUnlessTheActivePathEntersTheirComponent) {
  struct Case {
    std::string name;
    std::vector<model::EntityId> active_path;
    // Where instance 1's local origin must land. A quarter turn about z takes (0, -1, 0) to (1, 0,
    // 0); without the turn it stays at (0, -1, 0).
    FacingPoint facing_origin;
  };
  const std::vector<Case> cases{
      {"top level", {}, {1, 0, 0}},
      {"editing elsewhere", {model::EntityId{6}}, {1, 0, 0}},
      {"editing the component", {model::EntityId{5}}, {0, -1, 0}},
      {"editing inside the component", {model::EntityId{5}, model::EntityId{7}}, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FacingScene facing;
    facing.frame.active_path_steps = c.active_path;
    const std::vector<FacingAffine> effective = ComputeEffectiveTransforms(facing.scene, facing.frame);
    // The result is indexed by instance and holds both, even while the component is being edited
    // and nothing turns.
    ASSERT_EQ(effective.size(), 2u);
    EXPECT_EQ(effective[0], facing.scene.instances[0].transform);
    ExpectFacingPoint(effective[1].TransformPoint({0, 0, 0}), c.facing_origin);
  }
}

TEST(ViewDrawFacingTest, WithoutFacingInstancesEveryInstanceKeepsItsOwnTransform) {
  FacingScene facing;
  // Instance 1 keeps its facing data, so the flag alone leads to the empty result, which stands
  // for using the instances' own transforms.
  facing.scene.any_camera_facing = false;
  EXPECT_TRUE(ComputeEffectiveTransforms(facing.scene, facing.frame).empty());
}

TEST(ViewDrawFacingTest, FacingPlacementsHoldTheTurnedSlotsWithTheirColours) {
  FacingScene facing;
  const std::vector<render::PlacementInstance> records = MakeFacingPlacements(facing.scene, facing.frame);
  ASSERT_EQ(records.size(), 1u);
  // Elements 12 and 13 hold the x and y of the translation. They are floats, hence the wider
  // tolerance than for the double transforms.
  EXPECT_NEAR(records[0].placement[12], 1.0f, 1e-6);
  EXPECT_NEAR(records[0].placement[13], 0.0f, 1e-6);
  EXPECT_EQ(records[0].color, (std::array<float, 4>{0.5f, 0.25f, 1.0f, 1.0f}));
  EXPECT_EQ(records[0].normal_axes[0][3], 1.0f);
}

TEST(ViewDrawFacingTest, FacingCacheHoldsForTheSameCameraAndActivePathOnly) {
  struct Case {
    std::string name;
    std::function<void(drawing::FrameSnapshot&)> change;
    bool current;
  };
  const std::vector<Case> cases{
      {"same frame", [](auto&) {}, true},
      {"overlay changes",
       [](auto& f) {
         f.overlay.clear();
         f.axes = false;
       },
       true},
      {"eye moved",
       [](auto& f) {
         // A step of 1e-9 must already count as a move, so the cameras cannot be compared with a
         // tolerance.
         f.camera.SetEye({10, 0, 1e-9});
       },
       false},
      {"parallel projection", [](auto& f) { f.camera.SetPerspective(false); }, false},
      {"field of view", [](auto& f) { f.camera.SetFieldOfView(46); }, false},
      {"active path", [](auto& f) { f.active_path_steps = {model::EntityId{5}}; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FacingScene facing;
    // The cache is stamped before the change and the change touches only the frame, so a
    // difference between the two comes from the case itself.
    facing.scene.facing_cache = render::detail::FacingCache{.camera = facing.frame.camera, .active_path = {}};
    c.change(facing.frame);
    EXPECT_EQ(IsFacingCacheCurrent(facing.scene, facing.frame), c.current);
  }
  FacingScene uncached;
  EXPECT_FALSE(IsFacingCacheCurrent(uncached.scene, uncached.frame));
}

}  // namespace
