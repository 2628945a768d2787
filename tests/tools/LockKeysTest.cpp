/*
 * Checks the helpers that map keys to inference locks and change the lock held by a view. The
 * caller owns a flag that says whether Shift set the current lock; the key-down helper sets or
 * clears it, and the key-up helper uses it to decide whether a release frees the lock. The tests
 * pass the same flag and view through a run of key events, so each step builds on the one before.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "detail/InputPointData.h"
#include "tools/LockKeys.h"

namespace {

using tools::Key;
using tools::LockKeyOutcome;
using viewport::InferenceType;
using viewport::detail::Inference;

// A valid point whose only inference is the red axis, which Shift can turn into lock 1.
viewport::InputPoint OnRedAxis() {
  viewport::detail::InputPointData data;
  data.valid = true;
  data.inferences.push_back(Inference(InferenceType::OnRedAxis, viewport::detail::InferredLine{{}, {1, 0, 0}}));
  viewport::InputPoint point;
  point.TakeData(std::move(data));
  return point;
}

// For the three axis arrows the lock is the axis index plus one. Other keys give lock 0 and index
// -1, meaning no axis.
TEST(LockKeys, ArrowsNameTheAxesAndLocksHaveLabels) {
  struct Case {
    Key key;
    int32_t lock;
    int32_t index;
  };
  for (const Case& c : std::vector<Case>{
           {Key::kRight, 1, 0}, {Key::kLeft, 2, 1}, {Key::kUp, 3, 2}, {Key::kDown, 0, -1}, {Key::kShift, 0, -1}}) {
    EXPECT_EQ(tools::AxisLockForArrowKey(c.key), c.lock);
    EXPECT_EQ(tools::AxisIndexForArrowKey(c.key), c.index);
  }
  EXPECT_EQ(tools::InferenceLockLabel(0), "");
  EXPECT_EQ(tools::InferenceLockLabel(1), "Red lock");
  EXPECT_EQ(tools::InferenceLockLabel(4), "Face lock");
  EXPECT_EQ(tools::InferenceLockLabel(5), "Perpendicular lock");
  EXPECT_EQ(tools::InferenceLockLabel(6), "");
}

TEST(LockKeys, ArrowsToggleTheirLockAndTakeOverAShiftLock) {
  viewport::View view;
  bool shift_lock = true;
  const viewport::InputPoint none;
  EXPECT_EQ(tools::HandleLockKeyDown(shift_lock, view, Key::kRight, none), LockKeyOutcome::kLockChanged);
  EXPECT_FALSE(shift_lock);
  EXPECT_EQ(view.GetInferenceLock(), 1);
  // Another arrow replaces the lock, 1 to 3, while the same arrow again frees it, 3 to 0.
  EXPECT_EQ(tools::HandleLockKeyDown(shift_lock, view, Key::kUp, none), LockKeyOutcome::kLockChanged);
  EXPECT_EQ(view.GetInferenceLock(), 3);
  EXPECT_EQ(tools::HandleLockKeyDown(shift_lock, view, Key::kUp, none), LockKeyOutcome::kLockChanged);
  EXPECT_EQ(view.GetInferenceLock(), 0);
  EXPECT_EQ(tools::HandleLockKeyDown(shift_lock, view, Key::kDown, none), LockKeyOutcome::kNotLockKey);
  EXPECT_EQ(tools::HandleLockKeyDown(shift_lock, view, Key::kA, none), LockKeyOutcome::kNotLockKey);
}

TEST(LockKeys, ShiftHoldsThePointsInferenceUntilItsRelease) {
  viewport::View view;
  bool shift_lock = false;
  EXPECT_EQ(tools::HandleLockKeyDown(shift_lock, view, Key::kShift, viewport::InputPoint()), LockKeyOutcome::kHandled);
  EXPECT_FALSE(view.IsInferenceLocked()) << "no solved point to lock to";
  EXPECT_FALSE(shift_lock);

  EXPECT_EQ(tools::HandleLockKeyDown(shift_lock, view, Key::kShift, OnRedAxis()), LockKeyOutcome::kHandled);
  EXPECT_EQ(view.GetInferenceLock(), 1);
  EXPECT_TRUE(shift_lock);
  // Releasing another key leaves the Shift lock alone.
  EXPECT_FALSE(tools::HandleLockKeyUp(shift_lock, view, Key::kRight));
  EXPECT_TRUE(tools::HandleLockKeyUp(shift_lock, view, Key::kShift));
  EXPECT_FALSE(view.IsInferenceLocked());
  // The first release cleared the flag, so a second one has nothing to free.
  EXPECT_FALSE(tools::HandleLockKeyUp(shift_lock, view, Key::kShift));
}

TEST(LockKeys, ALockHeldBeforeShiftSurvivesIt) {
  viewport::View view;
  view.SetInferenceLock(2);
  bool shift_lock = false;
  // Shift is handled but leaves the flag false, because lock 2 is not its own. The release
  // therefore returns false and lock 2 stays.
  EXPECT_EQ(tools::HandleLockKeyDown(shift_lock, view, Key::kShift, OnRedAxis()), LockKeyOutcome::kHandled);
  EXPECT_FALSE(shift_lock);
  EXPECT_FALSE(tools::HandleLockKeyUp(shift_lock, view, Key::kShift));
  EXPECT_EQ(view.GetInferenceLock(), 2);
}

}  // namespace
