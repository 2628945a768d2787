// How long the interface may go without a frame: a settling layout, pending input, a blinking caret, a tooltip that
// waits for the pointer to rest, a fading notice or an update check.
#include <algorithm>
#include <limits>

#include "detail/GuiData.h"
#include "detail/Settling.h"

namespace gui {

namespace {

// The caret blinks at a pace a frame this often shows well enough.
constexpr double kCaretBlinkSeconds = 0.4;
// Tooltips that wait for the pointer to rest over an item appear within this long.
constexpr float kLongestTooltipDelay = 1.0f;
constexpr double kTooltipWaitSeconds = 0.1;

}  // namespace

bool Gui::IsSettled() const {
  const Data& data = *data_;
  if (data.context == nullptr) return true;
  return !data.input.Pending() && !detail::LayoutSettling(*data.context) &&
         !data.file_dialogs.PeekResultKind().has_value();
}

double Gui::RestLimit() const {
  const Data& data = *data_;
  if (data.context == nullptr) return std::numeric_limits<double>::infinity();
  if (!IsSettled()) return 0.0;
  const ImGuiContext& context = *data.context;
  double limit = std::min(data.notification.RestLimit(context.Time), data.updates.SecondsUntilDue());
  if (context.IO.WantTextInput) limit = std::min(limit, kCaretBlinkSeconds);
  if (context.HoveredIdPreviousFrame != 0 && context.HoveredIdTimer < kLongestTooltipDelay) {
    limit = std::min(limit, kTooltipWaitSeconds);
  }
  return limit;
}

}  // namespace gui
