/*
 * Tests how presses and releases are classed as clicks, drags and double clicks. The tracker holds
 * a pending press and the previous click, and compares new events with both by distance and time.
 * A drag is latched by asking IsDrag while the press is pending, so the order of calls matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tools/ClickTracker.h"

namespace {

using tools::ClickRelease;
using tools::ClickTracker;
using P = cgmath::Point2<float>;

// Times are in nanoseconds, so this is one millisecond.
constexpr int64_t kMs = 1'000'000;

// A completed click at the origin at time 0.
ClickTracker AfterOneClick() {
  // Returned by value, so each caller gets its own tracker with one click recorded. The press was
  // at time 0 and the release at 10 ms, which lets tests tell which of them the interval starts
  // from.
  ClickTracker tracker;
  EXPECT_FALSE(tracker.Press({0, 0}, 0));
  EXPECT_TRUE(tracker.Release({0, 0}, 10 * kMs).has_value());
  return tracker;
}

TEST(ClickTracker, SecondPressIsADoubleClickOnlyNearAndSoonEnough) {
  struct Case {
    P position;
    int64_t time;
    bool double_click;
  };
  // Both limits are inclusive: exactly 4 pixels and exactly 500 ms still count. The interval runs
  // from the first press; measured from the release at 10 ms, the row one nanosecond over would
  // still pass.
  for (const Case& c : std::vector<Case>{{{4, 0}, 500 * kMs, true},
                                         {{0, 4}, 500 * kMs, true},
                                         {{4.01f, 0}, 500 * kMs, false},
                                         {{0, 0}, 500 * kMs + 1, false},
                                         // A clock read out of order counts as within the interval.
                                         {{0, 0}, -5 * kMs, true}}) {
    ClickTracker tracker = AfterOneClick();
    EXPECT_EQ(tracker.Press(c.position, c.time), c.double_click) << c.position.x << " " << c.time;
    const auto release = tracker.Release(c.position, c.time);
    ASSERT_TRUE(release.has_value());
    EXPECT_EQ(release->double_click, c.double_click);
  }
}

TEST(ClickTracker, APressAfterADragIsNeverADoubleClick) {
  ClickTracker tracker;
  tracker.Press({0, 0}, 0);
  // This query records the drag. The release is back at the press point, so its position alone
  // would not reveal one.
  EXPECT_TRUE(tracker.IsDrag({10, 0}));
  tracker.Release({0, 0}, kMs);
  EXPECT_FALSE(tracker.Press({0, 0}, 2 * kMs));
}

TEST(ClickTracker, DragLatchesWhileTheSlopTestFollowsThePointer) {
  ClickTracker tracker;
  EXPECT_FALSE(tracker.IsDrag({10, 0})) << "no press pending";
  EXPECT_FALSE(tracker.MovedBeyondSlop({10, 0}));
  tracker.Press({0, 0}, 0);
  EXPECT_FALSE(tracker.IsDrag({3, 0}));
  EXPECT_TRUE(tracker.IsDrag({5, 0}));
  // IsDrag stays true once 5 pixels passed the limit of 4, while MovedBeyondSlop looks only at the
  // position it is given.
  EXPECT_TRUE(tracker.IsDrag({1, 0})) << "back inside the slop radius";
  EXPECT_FALSE(tracker.MovedBeyondSlop({1, 0}));
  EXPECT_TRUE(tracker.MovedBeyondSlop({0, 4.5f}));
  EXPECT_EQ(tracker.Release({1, 0}, kMs),
            (ClickRelease{
                .dragged = true, .moved_beyond_slop = false, .double_click = false, .double_click_release = false}));
}

TEST(ClickTracker, ReleaseFlagsMeasureFromThePressAndThePreviousClick) {
  ClickTracker tracker = AfterOneClick();
  // 100 pixels from the first click, so this press is no double click. The release at (2, 0) is 98
  // pixels from it but 2 from the first press; dragged stays false because IsDrag was not asked.
  tracker.Press({100, 0}, 100 * kMs);
  // Far from this press, but back near the previous click's press and within its interval.
  EXPECT_EQ(
      tracker.Release({2, 0}, 200 * kMs),
      (ClickRelease{.dragged = false, .moved_beyond_slop = true, .double_click = false, .double_click_release = true}));
  // The previous click is now the one at (100, 0).
  tracker.Press({100, 0}, 300 * kMs);
  // Still near the first press, but that one has been replaced, and the release is 98 pixels from
  // the click that now counts.
  EXPECT_FALSE(tracker.Release({2, 0}, 300 * kMs)->double_click_release);
}

TEST(ClickTracker, ReleaseWithoutPressChangesNothingAndResetKeepsThePreviousClick) {
  ClickTracker tracker = AfterOneClick();
  EXPECT_FALSE(tracker.Release({0, 0}, 20 * kMs).has_value());
  tracker.Press({50, 50}, 30 * kMs);
  // Drops only the pending press at (50, 50), so the following release finds nothing to complete.
  tracker.Reset();
  EXPECT_FALSE(tracker.IsPressed());
  EXPECT_FALSE(tracker.Release({50, 50}, 40 * kMs).has_value());
  EXPECT_TRUE(tracker.Press({0, 0}, 100 * kMs)) << "the click before the reset still counts";
}

}  // namespace
