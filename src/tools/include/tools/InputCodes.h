// The codes that input events carry to tools: modifier bits, key codes and the reasons a gesture is cancelled.
#pragma once

#include <cstdint>
#include <string_view>

namespace tools {

// A bit set; only the low four bits are used.
using Modifiers = uint32_t;
inline constexpr Modifiers kShift = 1;
inline constexpr Modifiers kCtrl = 2;
inline constexpr Modifiers kAlt = 4;
// The command key.
inline constexpr Modifiers kSuper = 8;

// Key codes: 0 is no key. The letters at 4 to 18 are the tools' default shortcuts; the other letters follow at 30.
enum class Key : uint32_t {
  kNone = 0,
  kPlus = 1,
  kMinus = 2,
  kEscape = 3,
  kA = 4,
  kC = 5,
  kE = 6,
  kF = 7,
  kY = 8,
  kH = 9,
  kL = 10,
  kM = 11,
  kO = 12,
  kP = 13,
  kQ = 14,
  kR = 15,
  kS = 16,
  kT = 17,
  kZ = 18,
  kSpace = 19,
  kShift = 20,
  kCtrl = 21,
  kAlt = 22,
  kCommand = 23,
  kDown = 24,
  kLeft = 25,
  kRight = 26,
  kUp = 27,
  kEnter = 28,
  kBackspace = 29,
  kB = 30,
  kD = 31,
  kG = 32,
  kI = 33,
  kJ = 34,
  kK = 35,
  kN = 36,
  kU = 37,
  kV = 38,
  kW = 39,
  kX = 40,
};

// The name plugins see for a key ("escape", "a", "space"); empty for a code without a name.
std::string_view KeyName(Key key);

enum class CancelReason : uint32_t {
  // The user pressed Escape.
  kEscape = 0,
  // The current tool was selected again, or the manager switches or unregisters tools.
  kReselected = 1,
  // The viewport lost focus or the manager is cleared.
  kFocusLost = 2,
  // The document is edited from outside the tool.
  kHistory = 3,
};

// The name plugins see for a reason ("escape", "reselected", "focusLost", "history"); empty for any other value.
std::string_view CancelReasonName(CancelReason reason);

}  // namespace tools
