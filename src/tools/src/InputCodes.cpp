// The names of key codes and gesture cancel reasons.
#include "tools/InputCodes.h"

#include <array>

namespace tools {

namespace {

// Indexed by key code minus one.
constexpr std::array<std::string_view, 40> kKeyNames = {
    "+",         "-", "escape", "a", "c",     "e",     "f",    "y",   "h",       "l",    "m",    "o",     "p",  "q",
    "r",         "s", "t",      "z", "space", "shift", "ctrl", "alt", "command", "down", "left", "right", "up", "enter",
    "backspace", "b", "d",      "g", "i",     "j",     "k",    "n",   "u",       "v",    "w",    "x",
};

// Indexed by the reason value itself, starting at zero, without the offset the key names use.
constexpr std::array<std::string_view, 4> kCancelReasonNames = {"escape", "reselected", "focusLost", "history"};

}  // namespace

// Code 1 gives "+" and code 40 gives "x", while 0 and 41 give an empty view. Zero has to be
// refused before the lookup, since code - 1 would wrap to a huge unsigned index.
std::string_view KeyName(Key key) {
  const auto code = static_cast<uint32_t>(key);
  if (code == 0 || code > kKeyNames.size()) return {};
  return kKeyNames[code - 1];
}

std::string_view CancelReasonName(CancelReason reason) {
  const auto code = static_cast<uint32_t>(reason);
  return code < kCancelReasonNames.size() ? kCancelReasonNames[code] : std::string_view{};
}

}  // namespace tools
