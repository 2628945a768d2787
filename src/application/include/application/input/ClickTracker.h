// Counts clicks on one element, so that double and triple clicks in the viewport become gestures.
#pragma once

#include <cstdint>
#include <optional>

#include "application/input/ViewportEvent.h"
#include "foundation/cgmath/Point.h"
#include "model/Entity.h"

namespace application {

class ClickTracker {
 public:
  // Called for every viewport event before it is routed, with the position in logical pixels. True when the click
  // sequence broke because the interface took the input, the pointer left, focus was lost or the pointer was
  // dragged.
  bool ObserveEvent(const ViewportEvent& event, uint16_t capture, cgmath::Point2<float> position);
  // The number of consecutive clicks on `element` so far, this one included: a click continues the sequence on the
  // same element within 500 ms and 4 pixels of the last; a click on nothing counts 0.
  int CountClick(const std::optional<model::Entity>& element, cgmath::Point2<float> position, int64_t time_ns);
  void Reset();

  bool IsArmed() const { return armed_; }

 private:
  void Break();

  bool armed_ = false;
  int count_ = 0;
  std::optional<model::Entity> last_element_;
  cgmath::Point2<float> press_position_;
  bool pressed_ = false;
  cgmath::Point2<float> last_position_;
  int64_t last_time_ = 0;
};

}  // namespace application
