// Telling clicks, drags and double clicks apart by distance and time, the same way for every tool.
#include "tools/ClickTracker.h"

#include <chrono>
#include <cmath>

namespace tools {

namespace {

bool Near(cgmath::Point2<float> a, cgmath::Point2<float> b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  // The boundary itself counts as near, and a NaN coordinate compares false, so it counts as far.
  return std::sqrt(dx * dx + dy * dy) <= kClickSlop;
}

// A negative difference (a clock read out of order) counts as within.
bool WithinInterval(int64_t earlier, int64_t later) {
  return later - earlier <= kDoubleClickInterval;
}

}  // namespace

// The earlier press must have been released without a drag, and this one must follow near it in
// place and time, measured from press to press.
bool ClickTracker::Press(cgmath::Point2<float> position, int64_t time) {
  double_click_ = has_previous_ && !previous_was_drag_ && Near(previous_position_, position) &&
                  WithinInterval(previous_time_, time);
  press_position_ = position;
  press_time_ = time;
  pressed_ = true;
  dragged_ = false;
  return double_click_;
}

bool ClickTracker::IsDrag(cgmath::Point2<float> position) {
  if (!pressed_) return false;
  // Once set, the flag stays for the whole press, so coming back near the press point is still a
  // drag.
  dragged_ = dragged_ || !Near(press_position_, position);
  return dragged_;
}

bool ClickTracker::MovedBeyondSlop(cgmath::Point2<float> position) const {
  return pressed_ && !Near(press_position_, position);
}

std::optional<ClickRelease> ClickTracker::Release(cgmath::Point2<float> position, int64_t time) {
  if (!pressed_) return std::nullopt;
  // Built before the fields below are overwritten, because the double-click release test compares
  // this release with the press before the current one.
  const ClickRelease release{
      .dragged = dragged_,
      .moved_beyond_slop = !Near(press_position_, position),
      .double_click = double_click_,
      .double_click_release =
          has_previous_ && Near(previous_position_, position) && WithinInterval(previous_time_, time),
  };
  previous_position_ = press_position_;
  previous_time_ = press_time_;
  previous_was_drag_ = dragged_;
  has_previous_ = true;
  pressed_ = false;
  dragged_ = false;
  return release;
}

// The last finished click is kept, so a press soon after a reset can still make a double click.
void ClickTracker::Reset() {
  pressed_ = false;
  dragged_ = false;
  double_click_ = false;
}

int64_t MonotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace tools
