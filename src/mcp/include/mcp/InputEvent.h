// One input event of the automation runtime, in its own numbering: kinds, key codes and held-input flags.
#pragma once

#include <cstdint>

namespace mcp {

enum class InputEventKind : uint32_t {
  kMove = 0,
  kButtonDown = 1,
  kButtonUp = 2,
  kScroll = 3,
  kKeyDown = 4,
  kKeyUp = 5,
  kChar = 6,
};

// The runtime's key numbering. Digits, letters and function keys are ranges: kDigit0 + n, kA + n, kF1 + n.
enum class KeyCode : uint32_t {
  kNone = 0,
  kSpace = 1,
  kApostrophe = 2,
  kComma = 3,
  kMinus = 4,
  kPeriod = 5,
  kSlash = 6,
  kSemicolon = 7,
  kEqual = 8,
  kLeftBracket = 9,
  kBackslash = 10,
  kRightBracket = 11,
  kGraveAccent = 12,
  kDigit0 = 20,
  kDigit9 = 29,
  kA = 30,
  kZ = 55,
  kEscape = 60,
  kEnter = 61,
  kTab = 62,
  kBackspace = 63,
  kInsert = 64,
  kDelete = 65,
  kRight = 66,
  kLeft = 67,
  kDown = 68,
  kUp = 69,
  kPageUp = 70,
  kPageDown = 71,
  kHome = 72,
  kEnd = 73,
  kF1 = 80,
  kF12 = 91,
  kShift = 100,
  kControl = 101,
  kAlt = 102,
  kSuper = 103,
};

// Held-input flags of an event's modifiers.
inline constexpr uint32_t kHeldShift = 0x01;
inline constexpr uint32_t kHeldControl = 0x02;
inline constexpr uint32_t kHeldAlt = 0x04;
inline constexpr uint32_t kHeldSuper = 0x08;
inline constexpr uint32_t kHeldLeftButton = 0x10;
inline constexpr uint32_t kHeldRightButton = 0x20;
inline constexpr uint32_t kHeldMiddleButton = 0x40;

// The runtime's buttons.
inline constexpr uint32_t kButtonLeft = 0;
inline constexpr uint32_t kButtonMiddle = 1;
inline constexpr uint32_t kButtonRight = 2;

struct InputEvent {
  InputEventKind kind = InputEventKind::kMove;
  // Framebuffer pixels.
  float x = 0;
  float y = 0;
  float dx = 0;
  float dy = 0;
  float scroll_x = 0;
  float scroll_y = 0;
  uint32_t button = kButtonLeft;
  KeyCode key = KeyCode::kNone;
  // A Unicode code point.
  uint32_t character = 0;
  uint32_t modifiers = 0;
};

}  // namespace mcp
