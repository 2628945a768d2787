// The notification bubble at the bottom of the 3D view: shown for four seconds, then fading out.
#include "detail/NotificationBubble.h"

#include <algorithm>
#include <limits>

#include "application/presentation/PresentationState.h"
#include "gui/theme/Theme.h"

namespace gui::detail {
namespace {

// Draws the latest notification over the view and tells the caller how long the picture will hold
// still. Draw restarts the clock when the serial changes, and RestLimit reads the clock and the
// shown flag that Draw left behind. The fade lies within the four seconds, in their last half
// second.
constexpr double kShowSeconds = 4.0;
constexpr double kFadeSeconds = 0.5;
constexpr float kMaxTextWidth = 560.0f;

}  // namespace

void NotificationBubble::Draw(const application::PresentationState& presentation, ImVec2 view_min, ImVec2 view_max) {
  const double now = ImGui::GetTime();
  // The serial decides, not the text, so the same message sent again gets its full time.
  if (presentation.notification_serial != serial_seen_) {
    serial_seen_ = presentation.notification_serial;
    first_seen_ = now;
  }
  const double elapsed = now - first_seen_;
  shown_ = false;
  if (serial_seen_ == 0 || presentation.notification_text.empty() || elapsed > kShowSeconds) return;
  // In a view 500 wide the text wraps at 452 and the box, 36 wider, takes at most about 488. A
  // view of 48 or less shows nothing.
  const float wrap = std::min(view_max.x - view_min.x - 48.0f, kMaxTextWidth);
  if (wrap <= 0.0f) return;
  shown_ = true;
  const char* text = presentation.notification_text.c_str();
  const ImVec2 text_size = ImGui::CalcTextSize(text, nullptr, false, wrap);
  const ImVec2 box = {text_size.x + 36.0f, text_size.y + 24.0f};
  const ImVec2 corner = {(view_min.x + view_max.x - box.x) * 0.5f, view_max.y - 24.0f - box.y};
  // At 3.75 seconds this is 0.25 / 0.5 = 0.5; before 3.5 seconds the clamp holds it at 1.
  const float alpha = std::clamp(static_cast<float>((kShowSeconds - elapsed) / kFadeSeconds), 0.0f, 1.0f);
  const float rounding = ImGui::GetStyle().PopupRounding;
  ImDrawList& draw_list = *ImGui::GetForegroundDrawList();
  draw_list.AddRectFilled(corner, {corner.x + box.x, corner.y + box.y}, theme::GetColorU32(theme::Role::kPopup, alpha),
                          rounding);
  draw_list.AddRect(corner, {corner.x + box.x, corner.y + box.y}, theme::GetColorU32(theme::Role::kBorderQuiet, alpha),
                    rounding);
  draw_list.AddText(ImGui::GetFont(), ImGui::GetFontSize(), {corner.x + 18.0f, corner.y + 12.0f},
                    theme::GetColorU32(theme::Role::kText, alpha), text, nullptr, wrap);
}

// Seconds until the next visible change: 2.5 at one second in, zero throughout the fade so that it
// keeps being redrawn, and infinity with no bubble shown.
double NotificationBubble::RestLimit(double now) const {
  if (!shown_) return std::numeric_limits<double>::infinity();
  return std::max(kShowSeconds - kFadeSeconds - (now - first_seen_), 0.0);
}

}  // namespace gui::detail
