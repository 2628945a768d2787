// The names of the input keys in shortcut texts.
#include "application/InputKey.h"

#include <array>

namespace application {
namespace {

// Indexed by code minus 1; the modifier keys have no name of their own, since chords write them as modifiers.
constexpr std::array<std::string_view, 42> kInputKeyNames = {
    "+", "-", "Escape", "Delete", "Backspace", "B", "A", "C", "E",    "F",    "H",     "L",  "M",     "O",
    "P", "Q", "R",      "S",      "T",         "Y", "Z", "X", "V",    "G",    "D",     "I",  "J",     "K",
    "N", "U", "W",      "Space",  "",          "",  "",  "",  "Down", "Left", "Right", "Up", "Enter", "F4",
};

}  // namespace

std::string_view InputKeyName(InputKey key) {
  const auto code = static_cast<int32_t>(key);
  if (code < 1 || code > static_cast<int32_t>(kInputKeyNames.size())) return {};
  return kInputKeyNames[code - 1];
}

}  // namespace application
