// The shadow key a frame asks for: what makes the shadow map stale, and what does not.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "detail/ShadowFrameKey.h"

namespace {

using render::detail::MakeShadowKey;
using render::detail::ShadowKey;

// The baseline frame of these tests. The two hidden flags differ, so a key that swapped them would
// fail the copy test, and the sun components are exact in binary, so they can be compared with
// plain equality. The path holds two steps, which leaves one after a case pops the last.
drawing::FrameSnapshot KeyFrame() {
  drawing::FrameSnapshot frame;
  frame.model_serial = 7;
  frame.model_revision = 12;
  frame.sun = true;
  frame.sun_direction = {0.25, -0.5, 1.0};
  frame.hidden_geometry = true;
  frame.hidden_objects = false;
  frame.section_cuts = true;
  frame.shading_mode = 1;
  frame.active_path_steps = {model::EntityId{4}, model::EntityId{9}};
  return frame;
}

TEST(ShadowFrameKeyTest, KeyCopiesTheFrameAndTakesTheCameraOnlyForCameraFacingScenes) {
  const drawing::FrameSnapshot frame = KeyFrame();
  const ShadowKey fixed = MakeShadowKey(frame, false);
  EXPECT_EQ(fixed.model_serial, 7u);
  EXPECT_EQ(fixed.model_revision, 12u);
  EXPECT_EQ(fixed.sun_direction, (std::array<double, 3>{0.25, -0.5, 1.0}));
  EXPECT_TRUE(fixed.include_hidden_geometry);
  EXPECT_FALSE(fixed.include_hidden_instances);
  EXPECT_TRUE(fixed.section_cuts);
  EXPECT_TRUE(fixed.physically_based);
  EXPECT_FALSE(fixed.camera.has_value());
  EXPECT_TRUE(fixed.active_path.empty());

  // The same frame, now with the camera-facing flag set. An empty optional never equals a value,
  // so the camera comparison also proves that the key holds one. The steps 4 and 9 arrive as plain
  // integers in path order.
  const ShadowKey facing = MakeShadowKey(frame, true);
  EXPECT_EQ(facing.camera, frame.camera);
  EXPECT_EQ(facing.active_path, (std::vector<uint64_t>{4, 9}));
}

TEST(ShadowFrameKeyTest, WhichFrameChangesMakeTheMapStale) {
  struct Case {
    std::string name;
    std::function<void(drawing::FrameSnapshot&)> change;
    // Expected staleness for each value of the camera-facing flag. A false, true row such as the
    // camera eye marks an input that the key holds only when the flag is set.
    bool stale_without_facing;
    bool stale_with_facing;
  };
  const std::vector<Case> cases{
      {"revision", [](auto& f) { f.model_revision = 13; }, true, true},
      {"serial", [](auto& f) { f.model_serial = 8; }, true, true},
      {"sun direction", [](auto& f) { f.sun_direction.z = 0.9; }, true, true},
      {"hidden geometry", [](auto& f) { f.hidden_geometry = false; }, true, true},
      {"hidden instances", [](auto& f) { f.hidden_objects = true; }, true, true},
      {"section cuts", [](auto& f) { f.section_cuts = false; }, true, true},
      {"standard shading", [](auto& f) { f.shading_mode = 0; }, true, true},
      {"camera eye",
       [](auto& f) {
         f.camera.SetEye({5, 5, 5});
       },
       false, true},
      {"field of view", [](auto& f) { f.camera.SetFieldOfView(30); }, false, true},
      {"active path", [](auto& f) { f.active_path_steps.pop_back(); }, false, true},
      {"face style", [](auto& f) { f.face_style = 1; }, false, false},
      {"pixel size",
       [](auto& f) {
         f.framebuffer_size = {640, 480};
       },
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh baseline, so changes do not add up across rows.
    drawing::FrameSnapshot changed = KeyFrame();
    c.change(changed);
    // Comparing the inequality with the expected flag checks both directions: a missing key field
    // fails a true row, and a needless one fails a false row.
    EXPECT_EQ(MakeShadowKey(changed, false) != MakeShadowKey(KeyFrame(), false), c.stale_without_facing);
    EXPECT_EQ(MakeShadowKey(changed, true) != MakeShadowKey(KeyFrame(), true), c.stale_with_facing);
  }
}

TEST(ShadowFrameKeyTest, ANanSunDirectionNeverMatches) {
  drawing::FrameSnapshot frame = KeyFrame();
  frame.sun_direction.x = std::numeric_limits<double>::quiet_NaN();
  // Both keys come from one frame, yet NaN is unequal even to itself. A bytewise comparison of the
  // keys would break this.
  EXPECT_NE(MakeShadowKey(frame, false), MakeShadowKey(frame, false));
}

}  // namespace
