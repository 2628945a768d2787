// Taking and releasing inference locks with Shift and the arrow keys, and labelling the lock.
#include "tools/LockKeys.h"

namespace tools {

int32_t AxisLockForArrowKey(Key key) {
  switch (key) {
    case Key::kRight:
      return kLockRed;
    case Key::kLeft:
      return kLockGreen;
    case Key::kUp:
      return kLockBlue;
    default:
      return kLockNone;
  }
}

int32_t AxisIndexForArrowKey(Key key) {
  return AxisLockForArrowKey(key) - 1;
}

std::string_view InferenceLockLabel(int32_t kind) {
  switch (kind) {
    case kLockRed:
      return "Red lock";
    case kLockGreen:
      return "Green lock";
    case kLockBlue:
      return "Blue lock";
    case kLockFace:
      return "Face lock";
    case kLockPerpendicular:
      return "Perpendicular lock";
    default:
      return {};
  }
}

LockKeyOutcome HandleLockKeyDown(bool& shift_lock, viewport::ToolView& view, Key key,
                                 const viewport::InputPoint& point) {
  if (key == Key::kShift) {
    // A lock taken before Shift (an arrow lock) is neither replaced nor later dropped by the Shift release.
    if (view.IsInferenceLocked() || !point.IsValid()) return LockKeyOutcome::kHandled;
    view.SetLockFromInputPoint(point);
    shift_lock = view.IsInferenceLocked();
    return LockKeyOutcome::kHandled;
  }
  const int32_t axis = AxisLockForArrowKey(key);
  if (axis == kLockNone) return LockKeyOutcome::kNotLockKey;
  shift_lock = false;
  view.SetInferenceLock(view.GetInferenceLock() == axis ? kLockNone : axis);
  return LockKeyOutcome::kLockChanged;
}

bool HandleLockKeyUp(bool& shift_lock, viewport::ToolView& view, Key key) {
  if (key != Key::kShift || !shift_lock) return false;
  shift_lock = false;
  view.ResetInferenceLock();
  return true;
}

}  // namespace tools
