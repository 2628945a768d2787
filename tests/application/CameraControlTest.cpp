#include <gtest/gtest.h>

#include <limits>

#include "application/CameraControl.h"
#include "model/Model.h"

namespace application::camera_control_test {
namespace {

using camera::Camera;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

const Camera kStart = Camera::MakeCamera({0, -10, 0}, {0, 0, 0}, {0, 0, 1}, true, 45);
const Camera kGoal = Camera::MakeCamera({5, 5, 5}, {1, 1, 0}, {0, 0, 1}, false, 30);

struct CameraControlTest : testing::Test {
  CameraControlTest() {
    control.SetClock([this] { return now; });
  }
  void Advance(double seconds) {
    now += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
  }

  model::Model model;
  CameraControl control;
  Camera view = kStart;
  std::chrono::steady_clock::time_point now{std::chrono::seconds(100)};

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
    CameraControl fresh;
    const auto result = fresh.GlideTo(view, kGoal, c.seconds, &model);
    EXPECT_EQ(result.has_value(), c.accepted);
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
  Advance(1);
  control.Update(view, &model);
  EXPECT_EQ(view, kGoal);
}

// The view moves part of the way while the glide lasts, then shows the goal exactly and the control falls idle.
TEST_F(CameraControlTest, AGlideEndsAtItsGoalOnceItsTimeIsUp) {
  for (const double seconds : {0.0, 3.0}) {
    SCOPED_TRACE(seconds);
    view = kStart;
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

TEST_F(CameraControlTest, AGoalEqualToTheViewDoesNotMove) {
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
  ASSERT_TRUE(control.GlideTo(kStart, kGoal, 1, &model));
  Advance(1);
  control.Update(view, &model);
  EXPECT_EQ(view, kGoal);
}

TEST_F(CameraControlTest, StopAndAFrameWithoutDocumentEndTheGlide) {
  ASSERT_TRUE(control.GlideTo(view, kGoal, 1, &model));
  control.Stop();
  ExpectIdle();
  control.Update(view, &model);
  EXPECT_EQ(view, kStart);

  ASSERT_TRUE(control.GlideTo(view, kGoal, 1, &model));
  control.Update(view, nullptr);
  EXPECT_EQ(view, kStart);
  ExpectIdle();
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
  EXPECT_EQ(readings, 1);

  control.SetClock({});
  view = kStart;
  ASSERT_TRUE(control.GlideTo(view, kGoal, 0, &model));
  control.Update(view, &model);
  EXPECT_EQ(readings, 1);
  EXPECT_EQ(view, kGoal);
}

}  // namespace
}  // namespace application::camera_control_test
