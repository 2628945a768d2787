/*
 * Drives CameraControl through glides, scene changes and playback, mostly on a clock the tests
 * move by hand, so no test has to wait for real time. A test starts a movement with GlideTo,
 * ShowScene or Play, moves the fixture's time with Advance and then calls Update, which writes the
 * camera for that moment into the view. Advance alone leaves the view as it is. The view goes back
 * in on each Update, which is how the control notices that something else has moved it.
 */
#include <gtest/gtest.h>

#include <limits>

#include "application/camera/CameraControl.h"
#include "application/scenes/SceneEdits.h"
#include "model/Model.h"
#include "model/Scene.h"

namespace application::camera_control_test {
namespace {

using camera::Camera;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

const Camera kStart = Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, true, 45);
const Camera kGoal = Camera::MakeCamera({5, 5, 5}, {1, 1, 0}, {0, 0, 1}, false, 30);

// Has the same values as kStart, so the fixture's initial view already shows this scene; the test
// of moving the view during a pause relies on that.
const Camera kA = Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, true, 45);
const Camera kB = Camera::MakeCamera({10, 0, 0}, {0, 0, 0}, {0, 0, 1}, true, 45);
const Camera kC = Camera::MakeCamera({0, 10, 5}, {0, 0, 0}, {0, 0, 1}, true, 45);
// Each scene takes one second of glide and one second of rest, so playback moves on every two
// seconds when nothing interrupts it.
constexpr model::SceneTransition kOrbit{.mode = 0, .glide_time = 1, .second_duration = 1};
constexpr model::SceneTransition kStraight{.mode = 1, .glide_time = 1, .second_duration = 1};

struct CameraControlTest : testing::Test {
  CameraControlTest() {
    // The clock reads the fixture's time on each call, so an Advance made after a glide has begun
    // still reaches it. The control is a member of the same fixture, so the captured pointer stays
    // valid for as long as the control can call it.
    control.SetClock([this] { return now; });
  }
  void Advance(double seconds) {
    // The cast cuts a fraction of a second down to whole clock ticks, which the clock's own
    // duration does not do implicitly; halves such as 0.5 come out exact.
    now += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
  }

  // Scenes named by their index, with the transition given.
  void SetScenes(const std::vector<Camera>& cameras, const model::SceneTransition& transition) {
    std::vector<model::Scene> scenes;
    for (const Camera& camera : cameras) {
      // The name is built before the scene is added, so the first scene is called "0" and names
      // match the indices the control reports.
      scenes.push_back({.name = std::to_string(scenes.size()), .camera = SceneCameraOf(camera)});
    }
    auto operation = model.BeginOperation("Scenes");
    ASSERT_TRUE(operation.has_value());
    ASSERT_TRUE(model.SetScenes(*operation, std::move(scenes)).has_value());
    ASSERT_TRUE(model.SetSceneTransition(*operation, transition).has_value());
    ASSERT_TRUE(operation->Commit().has_value());
  }

  model::Model model;
  CameraControl control;
  Camera view = kStart;
  // Stands still until Advance is called, so an Update straight after a start sees no time gone
  // by.
  std::chrono::steady_clock::time_point now{std::chrono::seconds(100)};

  // All four must hold together: while playback rests on a scene IsMoving is already false, yet
  // the control still plays and still has a current scene.
  void ExpectIdle() const {
    EXPECT_FALSE(control.IsMoving());
    EXPECT_FALSE(control.IsPlaying());
    EXPECT_EQ(control.CurrentScene(), std::nullopt);
    EXPECT_EQ(control.GlideSeconds(), 0);
  }
};

TEST_F(CameraControlTest, GlideTimeMustLieBetweenZeroAndSixtySeconds) {
  const struct {
    double seconds;
    bool accepted;
  } cases[] = {{0, true},
               {60, true},
               {2.5, true},
               {60.0000001, false},
               {-0.0001, false},
               {kNan, false},
               {std::numeric_limits<double>::infinity(), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    // A new control for each case, since a glide accepted in one case would make IsMoving true in
    // a refused one.
    CameraControl fresh;
    const auto result = fresh.GlideTo(view, kGoal, c.seconds, &model);
    EXPECT_EQ(result.has_value(), c.accepted);
    // A glide of zero seconds counts as moving too, until the first Update brings it to its goal.
    EXPECT_EQ(fresh.IsMoving(), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(fresh.GlideSeconds(), c.seconds);
    } else {
      EXPECT_EQ(result.error(),
                (document::DocumentError{document::DocumentError::kRejected, "The glide time is out of range"}));
    }
  }
}

// A refused start leaves a running glide as it was.
TEST_F(CameraControlTest, RefusesAnInvalidGoalWithItsValidationError) {
  ASSERT_TRUE(control.GlideTo(view, kGoal, 1, &model));
  const Camera bad = Camera::MakeCamera({kNan, 0, 0}, {0, 0, 0}, {0, 0, 1}, true, 45);
  const auto result = control.GlideTo(view, bad, 1, &model);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(),
            (document::DocumentError{document::DocumentError::kRejected, "Camera values must be finite."}));
  // One second is the whole length of the first glide, so arriving at kGoal shows that the refused
  // call neither ended it nor replaced its goal.
  Advance(1);
  control.Update(view, &model);
  EXPECT_EQ(view, kGoal);
}

// The view moves part of the way while the glide lasts, then shows the goal exactly and the control falls idle.
TEST_F(CameraControlTest, AGlideEndsAtItsGoalOnceItsTimeIsUp) {
  for (const double seconds : {0.0, 3.0}) {
    SCOPED_TRACE(seconds);
    // The previous pass left the view at kGoal; without this the next glide would have nowhere to
    // go and would not start.
    view = kStart;
    // Starting works without a model, whereas an Update without one ends the glide.
    ASSERT_TRUE(control.GlideTo(view, kGoal, seconds, nullptr));
    EXPECT_TRUE(control.IsMoving());
    if (seconds > 0) {
      Advance(seconds / 2);
      control.Update(view, &model);
      EXPECT_TRUE(control.IsMoving());
      EXPECT_NE(view, kStart);
      EXPECT_NE(view, kGoal);
      Advance(seconds / 2);
    }
    control.Update(view, &model);
    EXPECT_EQ(view, kGoal);
    ExpectIdle();
    control.Update(view, &model);
    EXPECT_EQ(view, kGoal);
  }
}

TEST_F(CameraControlTest, ACameraGlideGoesStraightWhereTheScenesOrbit) {
  // Half a turn about the target: the orbit swings the eye round at its distance, the straight glide passes
  // through the target.
  const Camera behind = Camera::MakeCamera({0, 10, 0}, {0, 0, 0}, {0, 0, 1}, true, 45);
  SetScenes({behind}, kOrbit);
  ASSERT_TRUE(control.ShowScene(view, model, 0, 2));
  Advance(1);
  // The first Update after ShowScene reports the scene's index, even in the middle of the glide.
  EXPECT_EQ(control.Update(view, &model), 0u);
  EXPECT_NEAR(cgmath::Length(view.Eye() - view.Target()), 10, 1e-9);

  view = kStart;
  // Takes over from the scene glide that is still running and drops its scene. The model keeps its
  // orbit transition, which a plain camera glide does not follow.
  ASSERT_TRUE(control.GlideTo(view, behind, 2, &model));
  EXPECT_EQ(control.CurrentScene(), std::nullopt);
  Advance(1);
  EXPECT_EQ(control.Update(view, &model), std::nullopt);
  // Halfway between eyes at y = -10 and y = 10 lies y = 0, the target itself, so the distance is 0
  // where the orbit kept 10.
  EXPECT_NEAR(cgmath::Length(view.Eye() - view.Target()), 0, 1e-9);
  EXPECT_EQ(control.GlideSeconds(), 2);
}

TEST_F(CameraControlTest, AGoalEqualToTheViewDoesNotMove) {
  // The call succeeds although nothing starts: a goal already in view is not an error.
  ASSERT_TRUE(control.GlideTo(view, kStart, 2, &model));
  ExpectIdle();
  control.Update(view, &model);
  EXPECT_EQ(view, kStart);
}

// The view camera is compared exactly: the smallest change stops the glide and stays, while -0 equals +0.
TEST_F(CameraControlTest, AViewMovedByHandStopsTheGlide) {
  const Camera nudged = Camera::MakeCamera({std::nextafter(0.0, 1.0), -10, 0}, {0, 0, 0}, {0, 0, 1}, true, 45);
  ASSERT_TRUE(control.GlideTo(view, kGoal, 1, &model));
  view = nudged;
  control.Update(view, &model);
  EXPECT_EQ(view, nudged);
  ExpectIdle();

  view = Camera::MakeCamera({-0.0, -10, 0}, {0, 0, 0}, {0, 0, 1}, true, 45);
  // The glide is told it starts from kStart while the view holds -0 in the eye's x, so the next
  // Update compares the two zeros and must find them equal.
  ASSERT_TRUE(control.GlideTo(kStart, kGoal, 1, &model));
  Advance(1);
  control.Update(view, &model);
  EXPECT_EQ(view, kGoal);
}

TEST_F(CameraControlTest, StopAndAFrameWithoutDocumentEndTheGlide) {
  ASSERT_TRUE(control.GlideTo(view, kGoal, 1, &model));
  // Stopping leaves the view where it is; it neither jumps to the goal nor goes back.
  control.Stop();
  ExpectIdle();
  control.Update(view, &model);
  EXPECT_EQ(view, kStart);

  ASSERT_TRUE(control.GlideTo(view, kGoal, 1, &model));
  control.Update(view, nullptr);
  EXPECT_EQ(view, kStart);
  ExpectIdle();
  // The frame without a model ended the glide for good, so having a model again does not resume
  // it.
  control.Update(view, &model);
  EXPECT_EQ(view, kStart);
}

// An installed clock is what a glide reads; an empty one puts the monotonic clock back instead of leaving
// nothing to call.
TEST_F(CameraControlTest, AnEmptyClockRestoresTheMonotonicClock) {
  int readings = 0;
  control.SetClock([&readings] {
    ++readings;
    return std::chrono::steady_clock::time_point{std::chrono::seconds(7)};
  });
  ASSERT_TRUE(control.GlideTo(view, kGoal, 1, &model));
  // Starting a glide reads the clock exactly once, to fix its start time.
  EXPECT_EQ(readings, 1);

  control.SetClock({});
  view = kStart;
  // Zero seconds lets the glide finish on the first Update under the real clock, with no waiting.
  ASSERT_TRUE(control.GlideTo(view, kGoal, 0, &model));
  control.Update(view, &model);
  // Still one reading, so neither the start nor the Update went to the replaced clock.
  EXPECT_EQ(readings, 1);
  EXPECT_EQ(view, kGoal);
}

TEST_F(CameraControlTest, PlaybackStartsAfterTheSceneShownRestsAndLoops) {
  SetScenes({kA, kB, kC}, kStraight);
  view = kB;
  // The view shows kB, scene 1, so playback begins with a glide to scene 2.
  control.Play(view, model);
  EXPECT_TRUE(control.IsPlaying());
  EXPECT_EQ(control.CurrentScene(), 2u);
  EXPECT_EQ(control.Update(view, &model), 2u) << "the first scene is reported at once";

  Advance(1);
  EXPECT_EQ(control.Update(view, &model), std::nullopt);
  EXPECT_EQ(view, kC);
  EXPECT_FALSE(control.IsMoving()) << "resting";
  // Half of the one second rest is over, at 1.5 seconds after the start, so kC must stay.
  Advance(0.5);
  control.Update(view, &model);
  EXPECT_EQ(view, kC);

  // At 2 seconds the rest is over. This Update picks scene 0, but the view still shows kC because
  // the new glide has only begun.
  Advance(0.5);
  EXPECT_EQ(control.Update(view, &model), std::nullopt) << "the next scene is reported one update later";
  EXPECT_EQ(control.CurrentScene(), 0u);
  EXPECT_EQ(view, kC);
  Advance(0.5);
  EXPECT_EQ(control.Update(view, &model), 0u);
  EXPECT_TRUE(control.IsMoving());
  // Long enough to finish the glide to kA and its rest, so one Update moves playback on to scene
  // 1.
  Advance(2);
  control.Update(view, &model);
  EXPECT_EQ(control.CurrentScene(), 1u) << "after A comes B";
  EXPECT_TRUE(control.IsPlaying());

  control.Stop();
  ExpectIdle();
}

TEST_F(CameraControlTest, PlaybackFromAViewOfNoSceneStartsAtTheFirst) {
  SetScenes({kA, kB, kC}, kOrbit);
  view = kGoal;
  control.Play(view, model);
  EXPECT_EQ(control.CurrentScene(), 0u);
  EXPECT_TRUE(control.IsMoving());
}

TEST_F(CameraControlTest, PlaybackOfOneSceneOrNoneEnds) {
  // The model has no scenes yet, so Play leaves the control idle.
  control.Play(view, model);
  ExpectIdle();

  SetScenes({kB}, kOrbit);
  control.Play(view, model);
  EXPECT_TRUE(control.IsPlaying());
  // Exactly the glide's length. A single scene has no other to follow it, so playback ends on
  // arrival without waiting for the rest.
  Advance(1);
  control.Update(view, &model);
  EXPECT_EQ(view, kB);
  ExpectIdle();
}

TEST_F(CameraControlTest, MovingTheViewDuringAPauseEndsThePlayback) {
  SetScenes({kA, kB}, kOrbit);
  control.Play(view, model);
  EXPECT_EQ(control.CurrentScene(), 1u) << "the view shows A";
  // Half a second into the rest, which runs from 1 to 2 seconds.
  Advance(1.5);
  control.Update(view, &model);
  ASSERT_EQ(view, kB);
  view = kGoal;
  // At 1.6 seconds the rest is not over, so it is the changed view that ends playback and not the
  // pause running out.
  Advance(0.1);
  EXPECT_EQ(control.Update(view, &model), std::nullopt);
  EXPECT_EQ(view, kGoal);
  ExpectIdle();
}

TEST_F(CameraControlTest, WithoutGlideAndPausePlaybackMovesOneScenePerUpdate) {
  SetScenes({kA, kB, kC}, {.mode = 0, .glide_time = 0, .second_duration = 0});
  view = kGoal;
  control.Play(view, model);
  std::vector<uint64_t> shown;
  // Time never advances here. Play picks scene 0, and the first Update shows it and already moves
  // on to 1, so the list begins with 1 and wraps from 2 to 0.
  for (int update = 0; update < 4; ++update) {
    control.Update(view, &model);
    // Reading the value needs a current scene, which holds because playback loops and does not end
    // by itself.
    shown.push_back(*control.CurrentScene());
  }
  EXPECT_EQ(shown, (std::vector<uint64_t>{1, 2, 0, 1}));
}

}  // namespace
}  // namespace application::camera_control_test
