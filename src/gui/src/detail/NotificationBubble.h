// The short-lived message box at the bottom of the 3D view: the latest notification shows for four seconds and fades
// out over the last half second; a new one replaces it at once.
#pragma once

#include <imgui.h>

#include <cstdint>

namespace application {
struct PresentationState;
}

namespace gui::detail {

class NotificationBubble {
 public:
  // Into the foreground, above every window; the rectangle is the 3D view's, in screen coordinates.
  void Draw(const application::PresentationState& presentation, ImVec2 view_min, ImVec2 view_max);
  // Seconds from `now` until the bubble drawn last changes on its own: until its fade begins, 0 while it fades,
  // infinity when none shows.
  [[nodiscard]] double RestLimit(double now) const;

 private:
  uint64_t serial_seen_ = 0;
  double first_seen_ = 0.0;
  bool shown_ = false;
};

}  // namespace gui::detail
