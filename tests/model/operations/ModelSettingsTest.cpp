// Tests of the model-wide settings edits: units, scenes, scene transition and sun.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "EditTestSupport.h"
#include "HandleExpectations.h"
#include "model/Model.h"
#include "model/ValueChecks.h"

namespace model::model_settings_test {

using test::ExpectError;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// The camera is a valid one, looking from (0, -10, 5) at the origin, so a test that changes one
// field of it knows the reason for a refusal.
Scene NamedScene(std::string name) {
  Scene scene;
  scene.name = std::move(name);
  scene.camera = {{0, -10, 5}, {0, 0, 0}, {0, 0, 1}, true, 35.0};
  return scene;
}

TEST(ModelSettingsTest, NewModelDefaults) {
  const Model model;
  EXPECT_EQ(model.GetUnitSettings(), (units::UnitSettings{4, 3, true}));
  EXPECT_TRUE(model.GetScenes().empty());
  EXPECT_EQ(model.GetSceneTransition(), (SceneTransition{0, 1.0, 1.0}));
  EXPECT_EQ(model.GetSun(), SunSettings{});
}

TEST(ModelSettingsTest, EqualValuesRecordNothing) {
  Model model;
  auto operation = model.BeginOperation("Settings");
  ASSERT_TRUE(operation.has_value());
  ASSERT_TRUE(model.SetUnitSettings(*operation, model.GetUnitSettings()).has_value());
  ASSERT_TRUE(model.SetScenes(*operation, {}).has_value());
  ASSERT_TRUE(model.SetSceneTransition(*operation, model.GetSceneTransition()).has_value());
  ASSERT_TRUE(model.SetSun(*operation, model.GetSun()).has_value());
  // Looks at the recorded changes themselves, before the commit.
  EXPECT_TRUE(model.GetState()->history.active->changes.IsEmpty());
  ASSERT_TRUE(operation->Commit().has_value());
  // A commit without changes adds no undo step, so the user would not have to undo something that
  // did nothing.
  EXPECT_EQ(model.GetUndoCount(), 0u);
}

TEST(ModelSettingsTest, TheOperationIsCheckedBeforeTheValue) {
  Model model;
  // A value that is refused on its own, as are the empty scene name and the transition starting
  // with 2 below. The answer must still be about the operation.
  const units::UnitSettings bad_units{6, 3, true};
  ExpectError(model.SetUnitSettings(ModelOperation({}, 0), bad_units), 4, "invalid model operation");
  ExpectError(model.SetScenes(ModelOperation({}, 0), {NamedScene("")}), 4, "invalid model operation");
  Model other;
  // An active operation of another model is refused in the same way as one that belongs to no
  // model.
  auto foreign = other.BeginOperation("Other");
  ASSERT_TRUE(foreign.has_value());
  ExpectError(model.SetSun(*foreign, SunSettings{}), 4, "invalid model operation");
  ExpectError(model.SetSceneTransition(*foreign, {2, 1, 1}), 4, "invalid model operation");
}

TEST(ModelSettingsTest, RefusedValuesChangeNothing) {
  Model model;
  auto operation = model.BeginOperation("Settings");
  ASSERT_TRUE(operation.has_value());
  const test::StateSnapshot before = test::Snapshot(*model.GetState());

  // The second value may be 6, as a later test stores, but not 7. Casting -1 to an unsigned type
  // gives 4294967295, so a negative number arrives as a huge one and must be refused as well.
  for (const units::UnitSettings units : {units::UnitSettings{6, 3, true}, units::UnitSettings{0, 7, false},
                                          units::UnitSettings{4, static_cast<uint32_t>(-1), true}}) {
    ExpectError(model.SetUnitSettings(*operation, units), 4, "invalid unit settings");
  }

  using SceneChange = std::function<void(Scene&)>;
  const std::vector<std::pair<const char*, SceneChange>> bad_scenes = {
      {"empty name", [](Scene& s) { s.name.clear(); }},
      {"up along the view",
       [](Scene& s) {
         // The view runs from the eye (0, -10, 5) to the origin, which is (0, 10, -5). An up
         // vector equal to it leaves the camera's roll undefined.
         s.camera.up = {0, 10, -5};
       }},
      {"zero field of view", [](Scene& s) { s.camera.field_of_view = 0.0; }},
      {"field of view 180", [](Scene& s) { s.camera.field_of_view = 180.0; }},
      {"eye on the target", [](Scene& s) { s.camera.eye = s.camera.target; }},
      {"zero up", [](Scene& s) { s.camera.up = {}; }},
      {"NaN eye", [](Scene& s) { s.camera.eye.x = kNan; }},
  };
  for (const auto& [name, change] : bad_scenes) {
    SCOPED_TRACE(name);
    std::vector<Scene> scenes = {NamedScene("a"), NamedScene("b"), NamedScene("c")};
    // The bad scene is the third, behind two valid ones, so the final snapshot also shows that a
    // refused list is not stored in part.
    change(scenes[2]);
    ExpectError(model.SetScenes(*operation, std::move(scenes)), 4, "invalid scene");
  }
  // An eye or target beyond the camera range is refused with the range; one at its edge is kept.
  for (const bool target : {false, true}) {
    std::vector<Scene> scenes = {NamedScene("a"), NamedScene("far")};
    (target ? scenes[1].camera.target : scenes[1].camera.eye).x = -kMaxCameraCoordinate * (1 + 1e-9);
    // Leaving the camera range has its own code, 2, and its own message, apart from the code 4 of
    // an invalid scene. The factor 1 + 1e-9 is far coarser than double rounding, so the coordinate
    // really is beyond the limit.
    ExpectError(model.SetScenes(*operation, std::move(scenes)), 2, CameraRangeMessage());
  }

  // The next double above 60, so it is the smallest value that must be refused. Exactly 60.0 is
  // accepted in the last test.
  const double above_60 = std::nextafter(60.0, 100.0);
  // NaN is listed separately because its comparisons are false: a check for "below 0" would let it
  // through, and only one that demands a value within the range refuses it.
  for (const SceneTransition transition : {SceneTransition{2, 1, 1}, SceneTransition{0, above_60, 1},
                                           SceneTransition{1, 1, -0.5}, SceneTransition{0, 1, kNan}}) {
    ExpectError(model.SetSceneTransition(*operation, transition), 4, "invalid scene transition");
  }

  // 2100 is divisible by 100 but not by 400, so it is no leap year and has no 29 February. 2000 is
  // divisible by 400 and has one, so in the second call the date is valid and the hour of 24.0 is
  // the reason for the refusal.
  SunSettings sun;
  sun.month = 2;
  sun.day = 29;
  sun.year = 2100;
  ExpectError(model.SetSun(*operation, sun), 4, "invalid sun");
  sun.hour = 24.0;
  sun.year = 2000;
  ExpectError(model.SetSun(*operation, sun), 4, "invalid sun");

  EXPECT_EQ(test::FirstDifference(test::Snapshot(*model.GetState()), before), "");
  EXPECT_TRUE(model.GetState()->history.active->changes.IsEmpty());
}

TEST(ModelSettingsTest, AScenesCameraMayReachTheEdgeOfTheCameraRange) {
  Model model;
  auto operation = model.BeginOperation("Scenes");
  ASSERT_TRUE(operation.has_value());
  std::vector<Scene> scenes = {NamedScene("far")};
  // The limit itself is allowed, the counterpart of the refusal just beyond it.
  scenes[0].camera.eye.x = -kMaxCameraCoordinate;
  ASSERT_TRUE(model.SetScenes(*operation, scenes).has_value());
  EXPECT_EQ(model.GetScenes(), scenes);
}

TEST(ModelSettingsTest, AcceptedValuesAreStoredAndUndoneWithTheOperation) {
  Model model;
  auto operation = model.BeginOperation("Settings");
  ASSERT_TRUE(operation.has_value());
  // Set twice within one operation: the later value is the one that stays, and undo goes back to
  // the value before the operation, not to this one.
  ASSERT_TRUE(model.SetUnitSettings(*operation, {2, 0, false}).has_value());
  ASSERT_TRUE(model.SetUnitSettings(*operation, {0, 6, true}).has_value());
  // Two scenes with the same name are accepted, so a name does not identify a scene.
  ASSERT_TRUE(model.SetScenes(*operation, {NamedScene("front"), NamedScene("front")}).has_value());
  // Both ends of the range are allowed: 60.0 at the top and 0.0 at the bottom.
  ASSERT_TRUE(model.SetSceneTransition(*operation, {1, 60.0, 0.0}).has_value());
  SunSettings sun;
  sun.time_zone = "Europe/Paris";  // a text alone makes the settings differ
  ASSERT_TRUE(model.SetSun(*operation, sun).has_value());
  sun.shadows = true;
  ASSERT_TRUE(model.SetSun(*operation, sun).has_value());
  const auto changes = operation->Commit();
  ASSERT_TRUE(changes.has_value());
  // Masked, so the check holds even if the commit reports further kinds of change.
  EXPECT_EQ(changes->GetChangeKinds() & ChangeCategory::kMetadata, ChangeCategory::kMetadata);
  EXPECT_EQ(model.GetUnitSettings(), (units::UnitSettings{0, 6, true}));
  EXPECT_EQ(model.GetScenes().size(), 2u);
  EXPECT_EQ(model.GetSun(), sun);

  // All settings were edited in one operation, so a single undo resets the four of them and a
  // single redo brings them back.
  ASSERT_TRUE(model.Undo().has_value());
  EXPECT_EQ(model.GetUnitSettings(), units::UnitSettings{});
  EXPECT_TRUE(model.GetScenes().empty());
  EXPECT_EQ(model.GetSceneTransition(), SceneTransition{});
  EXPECT_EQ(model.GetSun(), SunSettings{});
  ASSERT_TRUE(model.Redo().has_value());
  EXPECT_EQ(model.GetUnitSettings(), (units::UnitSettings{0, 6, true}));
  EXPECT_EQ(model.GetScenes(), (std::vector{NamedScene("front"), NamedScene("front")}));
  EXPECT_EQ(model.GetSceneTransition(), (SceneTransition{1, 60.0, 0.0}));
  EXPECT_EQ(model.GetSun(), sun);
}

}  // namespace model::model_settings_test
