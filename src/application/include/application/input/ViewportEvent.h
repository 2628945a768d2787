// One input event of the viewport as the session receives it, and the interface's capture of the input.
#pragma once

#include <cstdint>

#include "application/input/InputKey.h"
#include "foundation/cgmath/Point.h"

namespace application {

enum class ViewportEventKind : int32_t {
  kPointerEntered = 0,
  kPointerLeft = 1,
  kButtonDown = 2,
  kButtonUp = 3,
  kPointerMove = 4,
  kWheel = 5,
  kKeyDown = 6,
  kKeyUp = 7,
  kCharacter = 8,
  kFocusLost = 9,
};

enum class MouseButton : int32_t { kNone = 0, kLeft = 1, kMiddle = 2, kRight = 3 };

// Modifier bits of an event.
inline constexpr uint32_t kModifierShift = 1;
inline constexpr uint32_t kModifierCtrl = 2;
inline constexpr uint32_t kModifierAlt = 4;
inline constexpr uint32_t kModifierSuper = 8;

struct ViewportEvent {
  ViewportEventKind kind = ViewportEventKind::kPointerMove;
  // Framebuffer pixels, y growing downwards.
  cgmath::Point2<float> position;
  float scroll_x = 0;
  float scroll_y = 0;
  MouseButton button = MouseButton::kNone;
  InputKey key = InputKey::kNone;
  uint32_t modifiers = 0;
  bool repeat = false;
  char32_t character = 0;
};

// What the interface keeps for itself this frame: bit 0 the mouse, bit 8 the keyboard.
inline constexpr uint16_t kCaptureMouse = 0x0001;
inline constexpr uint16_t kCaptureKeyboard = 0x0100;

// A first key-down of Escape while the interface leaves the keyboard to the viewport.
inline bool IsEscapePress(const ViewportEvent& event, uint16_t capture) {
  return event.kind == ViewportEventKind::kKeyDown && event.key == InputKey::kEscape && !event.repeat &&
         (capture & kCaptureKeyboard) == 0;
}

}  // namespace application
