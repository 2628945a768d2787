// A key with the modifiers held with it: what a shortcut of the application's own input keys is.
#pragma once

#include <compare>
#include <cstdint>

#include "application/input/InputKey.h"

namespace application {

struct KeyChord {
  // The bits of the modifier mask, the same as the modifier flags of the window system's input events, so that an
  // event's flags compare with a chord's mask by equality.
  static constexpr uint32_t kShiftBit = 1;
  static constexpr uint32_t kCtrlBit = 2;
  static constexpr uint32_t kAltBit = 4;

  InputKey key = InputKey::kNone;
  bool ctrl = false;
  bool shift = false;
  bool alt = false;

  constexpr uint32_t Modifiers() const { return (shift ? kShiftBit : 0) | (ctrl ? kCtrlBit : 0) | (alt ? kAltBit : 0); }

  friend auto operator<=>(const KeyChord&, const KeyChord&) = default;
};

}  // namespace application
