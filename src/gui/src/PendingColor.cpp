// Holding a colour dragged in a picker so that the whole drag becomes one edit on release.
#include "detail/PendingColor.h"

#include <utility>

namespace gui::detail {

void PendingColor::Check(bool keep, int32_t frame) {
  if (held_ && (!keep || held_->frame + 1 < frame)) held_.reset();
}

std::optional<PendingColor::Rgba> PendingColor::Note(bool changed, const Rgba& value, int32_t frame, bool button_down) {
  if (changed) {
    held_ = Held{.color = value, .frame = frame};
  } else if (held_) {
    held_->frame = frame;
  }
  if (!held_ || button_down) return std::nullopt;
  return std::exchange(held_, std::nullopt)->color;
}

}  // namespace gui::detail
