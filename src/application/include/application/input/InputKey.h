// The key codes of the application's input events, and the names shortcut texts give them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace application {

// The window system's key events are turned into these codes. Digits and function keys are never produced for the
// viewport: they name the keys of the interface's chords, F4 that of the chord the window system keeps for itself.
enum class InputKey : int32_t {
  kNone = 0,   // a key without a code
  kPlus = 1,   // the = / + key and keypad plus
  kMinus = 2,  // the minus key and keypad minus
  kEscape = 3,
  kDelete = 4,
  kBackspace = 5,
  kB = 6,
  kA = 7,
  kC = 8,
  kE = 9,
  kF = 10,
  kH = 11,
  kL = 12,
  kM = 13,
  kO = 14,
  kP = 15,
  kQ = 16,
  kR = 17,
  kS = 18,
  kT = 19,
  kY = 20,
  kZ = 21,
  kX = 22,
  kV = 23,
  kG = 24,
  kD = 25,
  kI = 26,
  kJ = 27,
  kK = 28,
  kN = 29,
  kU = 30,
  kW = 31,
  kSpace = 32,
  kShift = 33,  // left or right, as are the three below
  kControl = 34,
  kAlt = 35,
  kSuper = 36,
  kDown = 37,
  kLeft = 38,
  kRight = 39,
  kUp = 40,
  kEnter = 41,  // and keypad Enter
  kF4 = 42,
  k0 = 43,
  k1 = 44,
  k2 = 45,
  k3 = 46,
  k4 = 47,
  k5 = 48,
  k6 = 49,
  k7 = 50,
  k8 = 51,
  k9 = 52,
  kF1 = 53,
  kF2 = 54,
  kF3 = 55,
  kF5 = 56,
  kF6 = 57,
  kF7 = 58,
  kF8 = 59,
  kF9 = 60,
  kF10 = 61,
  kF11 = 62,
  kF12 = 63,
};

// The key's name in shortcut texts ("Escape", "K", "+"); empty for the modifier keys and for codes without a key.
std::string_view InputKeyName(InputKey key);

// The key whose name is `name`, exactly as written there; none for any other text, the empty one included.
std::optional<InputKey> InputKeyNamed(std::string_view name);

}  // namespace application
