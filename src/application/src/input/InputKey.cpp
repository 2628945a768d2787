// The names of the input keys in shortcut texts.
#include "application/input/InputKey.h"

#include <algorithm>
#include <array>

namespace application {
namespace {

// Indexed by code minus 1; the modifier keys have no name of their own, since chords write them as modifiers.
constexpr std::array<std::string_view, 63> kInputKeyNames = {
    "+",  "-",     "Escape", "Delete", "Backspace", "B",     "A",  "C",  "E",   "F",   "H",    "L",    "M",
    "O",  "P",     "Q",      "R",      "S",         "T",     "Y",  "Z",  "X",   "V",   "G",    "D",    "I",
    "J",  "K",     "N",      "U",      "W",         "Space", "",   "",   "",    "",    "Down", "Left", "Right",
    "Up", "Enter", "F4",     "0",      "1",         "2",     "3",  "4",  "5",   "6",   "7",    "8",    "9",
    "F1", "F2",    "F3",     "F5",     "F6",        "F7",    "F8", "F9", "F10", "F11", "F12",
};

}  // namespace

std::string_view InputKeyName(InputKey key) {
  const auto code = static_cast<int32_t>(key);
  if (code < 1 || code > static_cast<int32_t>(kInputKeyNames.size())) return {};
  return kInputKeyNames[code - 1];
}

std::optional<InputKey> InputKeyNamed(std::string_view name) {
  if (name.empty()) return std::nullopt;
  const auto found = std::ranges::find(kInputKeyNames, name);
  if (found == kInputKeyNames.end()) return std::nullopt;
  return static_cast<InputKey>(found - kInputKeyNames.begin() + 1);
}

}  // namespace application
