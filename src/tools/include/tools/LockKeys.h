// The keys that lock inference for every tool: Shift holds the inference under the pointer while it is down, the
// right, left and up arrows toggle the red, green and blue axis locks. The lock lives in the view, so it is shared
// by all tools.
#pragma once

#include <cstdint>
#include <string_view>

#include "tools/InputCodes.h"
#include "viewport/InputPoint.h"
#include "viewport/View.h"

namespace tools {

// The view's lock kinds.
inline constexpr int32_t kLockNone = 0;
inline constexpr int32_t kLockRed = 1;
inline constexpr int32_t kLockGreen = 2;
inline constexpr int32_t kLockBlue = 3;
inline constexpr int32_t kLockFace = 4;
inline constexpr int32_t kLockPerpendicular = 5;

// Right red, left green, up blue; any other key none.
int32_t AxisLockForArrowKey(Key key);
// Right 0, left 1, up 2; any other key -1.
int32_t AxisIndexForArrowKey(Key key);
// "Red lock" and so on; empty for none and unknown kinds.
std::string_view InferenceLockLabel(int32_t kind);

enum class LockKeyOutcome : int32_t {
  kNotLockKey = 0,
  // Consumed; the input point need not be solved again.
  kHandled = 1,
  // Consumed; the lock changed, so the caller solves its point again and reports its new status.
  kLockChanged = 2,
};

// `shift_lock` is the tool's flag: set while a lock it took through Shift is held. Call only for a key that is
// not an automatic repeat while no typed text is pending.
LockKeyOutcome HandleLockKeyDown(bool& shift_lock, viewport::ToolView& view, Key key,
                                 const viewport::InputPoint& point);
// True when the release of Shift dropped the tool's Shift lock.
bool HandleLockKeyUp(bool& shift_lock, viewport::ToolView& view, Key key);

}  // namespace tools
