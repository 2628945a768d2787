// Whether a change of the paint settings opens the Materials window or brings a picked material forward.
#include "application/materials/PaintWatch.h"

namespace application {

// Compares each observation with the one before and then stores it for the next call. Activating
// the tool, or a change while it stays active, only opens the window; a new material serial also
// asks for focus, even with the tool inactive.
PaintWatch::Reaction PaintWatch::Observe(const Observed& now) {
  Reaction reaction;
  if (now.tool_active && !tool_was_active_) reaction.open = true;
  if (now.tool_active && tool_was_active_) {
    const bool material_changed =
        now.material.has_value() != last_material_.has_value() || (now.material && !(*now.material == *last_material_));
    const bool color_changed = now.color != last_color_;
    if (material_changed || color_changed) reaction.open = true;
  }
  // The first observation only sets the baseline, and a changed model serial suppresses the focus.
  if (now.material && last_material_serial_ && last_model_serial_ && now.material_serial != *last_material_serial_ &&
      now.model_serial == *last_model_serial_) {
    reaction.open = true;
    reaction.focus = true;
  }
  tool_was_active_ = now.tool_active;
  last_material_ = now.material;
  last_color_ = now.color;
  last_model_serial_ = now.model_serial;
  last_material_serial_ = now.material_serial;
  return reaction;
}

}  // namespace application
