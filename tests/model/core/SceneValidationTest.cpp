// Tests of scene values: the camera and transition checks and scene equality.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "core/detail/SceneValidation.h"
#include "model/ValueChecks.h"

namespace model::detail {
namespace {

// A valid camera looking along +y from 10 units away, with up at a right angle to the view. Each
// case starts from it and changes one aspect, so a rejection can be traced to that aspect.
Scene FrontView() {
  Scene scene;
  scene.name = "Front";
  scene.camera = {{0, -10, 1}, {0, 0, 1}, {0, 0, 1}, true, 35.0};
  return scene;
}

TEST(SceneValidation, SceneCamera) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::function<void(Scene&)> change;
    bool valid;
  };
  const Case cases[] = {
      {"front view", [](Scene&) {}, true},
      {"parallel projection is not checked", [](Scene& s) { s.camera.perspective = false; }, true},
      {"the name is not the camera check's concern", [](Scene& s) { s.name.clear(); }, true},
      {"NaN eye", [](Scene& s) { s.camera.eye.x = kNan; }, false},
      {"infinite up", [](Scene& s) { s.camera.up.z = INFINITY; }, false},
      {"field of view 0", [](Scene& s) { s.camera.field_of_view = 0; }, false},
      {"field of view 180", [](Scene& s) { s.camera.field_of_view = 180; }, false},
      {"field of view 179.9", [](Scene& s) { s.camera.field_of_view = 179.9; }, true},
      {"eye on target", [](Scene& s) { s.camera.target = s.camera.eye; }, false},
      {"eye and target too far apart to measure",
       [](Scene& s) {
         // Both points are finite, but their difference of 2e308 exceeds the largest double, about
         // 1.8e308, and becomes infinite.
         s.camera.eye = {-1e308, 0, 0}, s.camera.target = {1e308, 0, 0};
       },
       false},
      {"zero up", [](Scene& s) { s.camera.up = {}; }, false},
      {"up along the view",
       [](Scene& s) {
         // Parallel to the view direction, whatever its length, so it can't fix which way is up.
         s.camera.up = {0, 3, 0};
       },
       false},
      {"up nearly along the view",
       [](Scene& s) {
         // About a millionth of a radian off the view direction is still enough to be accepted.
         s.camera.up = {0, 1, 1e-6};
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene = FrontView();
    c.change(scene);
    EXPECT_EQ(IsValidSceneCamera(scene), c.valid);
  }
}

TEST(SceneValidation, SceneTransition) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    SceneTransition transition;
    bool valid;
  };
  // Modes 0 and 1 pass and 2 doesn't. A glide time of 0 is allowed, a negative or NaN one isn't;
  // the second duration may be 60 but not 60.5.
  const Case cases[] = {
      {{0, 1.0, 1.0}, true},   {{1, 0.0, 60.0}, true},  {{2, 1.0, 1.0}, false},
      {{0, -0.1, 1.0}, false}, {{0, 1.0, 60.5}, false}, {{0, kNan, 1.0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.transition.mode << " " << c.transition.glide_time << " "
                                    << c.transition.second_duration);
    EXPECT_EQ(IsValidSceneTransition(c.transition), c.valid);
  }
}

TEST(Scene, EqualityComparesEveryPartAndNeverMatchesNan) {
  Scene a = FrontView();
  Scene b = FrontView();
  EXPECT_EQ(a, b);
  // A list that is present but empty differs from no list at all.
  b.hidden_layers = std::vector<EntityId>{};
  EXPECT_NE(a, b);
  a.hidden_layers = std::vector<EntityId>{};
  EXPECT_EQ(a, b);
  b.sections = SceneSections{{EntityId{4}}, true, false, true};
  EXPECT_NE(a, b);
  // Making the scenes equal first leaves the NaN as the only possible cause of the inequality
  // below.
  a = b;
  a.camera.field_of_view = std::numeric_limits<double>::quiet_NaN();
  // NaN compares unequal to itself, so a scene containing one doesn't even equal itself.
  EXPECT_NE(a, a);
}

}  // namespace
}  // namespace model::detail
