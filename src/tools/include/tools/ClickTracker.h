// Turns button presses and releases into clicks, drags and double clicks, the same way for every tool.
#pragma once

#include <cstdint>
#include <optional>

#include "foundation/cgmath/Point.h"

namespace tools {

// How far, in pixels, the pointer may wander before a press becomes a drag or two presses stop being one click.
inline constexpr float kClickSlop = 4.0f;
// Two presses at most this far apart, in nanoseconds of the monotonic clock, make a double click.
inline constexpr int64_t kDoubleClickInterval = 500'000'000;

struct ClickRelease {
  // The drag latched by IsDrag during the press.
  bool dragged = false;
  bool moved_beyond_slop = false;
  // The press was a double click.
  bool double_click = false;
  // The release is near the previous click's press and within the interval of it.
  bool double_click_release = false;
  friend bool operator==(const ClickRelease&, const ClickRelease&) = default;
};

// Times are nanoseconds of the monotonic clock, read when the event is handled.
class ClickTracker {
 public:
  // True when this press completes a double click with the previous, non-drag click.
  bool Press(cgmath::Point2<float> position, int64_t time);
  // Latches: once the pointer left the slop radius the press stays a drag until its release.
  bool IsDrag(cgmath::Point2<float> position);
  bool MovedBeyondSlop(cgmath::Point2<float> position) const;
  // Empty, and nothing changes, without a pending press.
  std::optional<ClickRelease> Release(cgmath::Point2<float> position, int64_t time);
  // Forgets the pending press but keeps the previous click, so a cancelled gesture keeps the double-click rhythm.
  void Reset();

  bool IsPressed() const { return pressed_; }
  cgmath::Point2<float> PressPosition() const { return press_position_; }

 private:
  cgmath::Point2<float> press_position_{};
  int64_t press_time_ = 0;
  cgmath::Point2<float> previous_position_{};
  int64_t previous_time_ = 0;
  bool has_previous_ = false;
  bool previous_was_drag_ = false;
  bool pressed_ = false;
  bool dragged_ = false;
  bool double_click_ = false;
};

// The monotonic clock in nanoseconds, as the click tracker expects it.
int64_t MonotonicNanoseconds();

}  // namespace tools
