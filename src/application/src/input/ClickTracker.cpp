// Counting repeated clicks on one element within the time and distance limits, and breaking the count.
#include "application/input/ClickTracker.h"

#include <cmath>

namespace application {
namespace {

// Counts clicks on one element and decides which input events interrupt the run. ObserveEvent arms
// the tracker on a left press and disarms it on interruptions; CountClick then extends or restarts
// the count.
constexpr float kClickSlop = 4.0f;
constexpr int64_t kDoubleClickNs = 500'000'000;

float Distance(cgmath::Point2<float> a, cgmath::Point2<float> b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

bool ClickTracker::ObserveEvent(const ViewportEvent& event, uint16_t capture, cgmath::Point2<float> position) {
  using Kind = ViewportEventKind;
  const bool left_press = event.kind == Kind::kButtonDown && event.button == MouseButton::kLeft;
  const bool other_press = event.kind == Kind::kButtonDown && !left_press;
  if (left_press) armed_ = true;
  const bool captured = capture != 0;
  // Runs after arming, so a left press with a modifier held or during capture ends up disarmed.
  if (captured || event.modifiers != 0 || event.kind == Kind::kPointerLeft || event.kind == Kind::kWheel ||
      event.kind == Kind::kKeyDown || event.kind == Kind::kFocusLost || other_press) {
    Break();
  }
  if (captured || event.kind == Kind::kPointerLeft || event.kind == Kind::kFocusLost) {
    pressed_ = false;
    return true;
  }
  if (left_press) {
    pressed_ = true;
    press_position_ = position;
    return false;
  }
  if (event.kind == Kind::kButtonUp) {
    pressed_ = false;
    return false;
  }
  // Movement within the slop still counts as a click; beyond it the press is a drag.
  if (event.kind == Kind::kPointerMove && pressed_ && Distance(position, press_position_) > kClickSlop) {
    Break();
    count_ = 0;
    pressed_ = false;
    return true;
  }
  return false;
}

int ClickTracker::CountClick(const std::optional<model::Entity>& element, cgmath::Point2<float> position,
                             int64_t time_ns) {
  const int64_t elapsed = time_ns - last_time_;
  // Both limits are inclusive: a click on the same element 500 ms later and 4 units away still
  // counts. A time running backwards restarts at one.
  if (element && last_element_ && *element == *last_element_ && elapsed >= 0 && elapsed <= kDoubleClickNs &&
      Distance(position, last_position_) <= kClickSlop) {
    ++count_;
  } else {
    count_ = element ? 1 : 0;
  }
  last_element_ = element;
  last_position_ = position;
  last_time_ = time_ns;
  return count_;
}

void ClickTracker::Reset() {
  armed_ = false;
  count_ = 0;
  last_element_.reset();
  pressed_ = false;
}

// Leaves count_ alone; with no last element, the next CountClick restarts it anyway.
void ClickTracker::Break() {
  last_element_.reset();
  armed_ = false;
}

}  // namespace application
