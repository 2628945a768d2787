// A colour picked in a colour field and held while the pointer drags in the picker, so that the drag becomes one
// edit sent when the button is let go. A change made without the mouse is sent in the same frame.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace gui::detail {

class PendingColor {
 public:
  using Rgba = std::array<float, 4>;

  // Before the field is drawn: a held colour lasts only while `keep` holds (same target, editing allowed) and the
  // field was drawn in the previous frame; otherwise it is dropped without an edit.
  void Check(bool keep, int32_t frame);
  // The colour the field shows: the held one, else the model's.
  [[nodiscard]] Rgba Shown(const Rgba& model) const { return held_ ? held_->color : model; }
  // After the field: notes the frame's change; gives the colour to send once the button is up.
  std::optional<Rgba> Note(bool changed, const Rgba& value, int32_t frame, bool button_down);
  [[nodiscard]] bool Holding() const { return held_.has_value(); }

 private:
  struct Held {
    Rgba color;
    int32_t frame = 0;
  };
  std::optional<Held> held_;
};

}  // namespace gui::detail
