// Window events as viewport input: kinds, buttons, keys and the key modifiers.
#include "app/ViewportInput.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <array>
#include <utility>

namespace app {

namespace {

using application::InputKey;
using application::MouseButton;
using application::ViewportEvent;
using application::ViewportEventKind;

using platform::EventType;

// Translates window events into the viewport's own event type, so the viewport code need not know
// the window library's codes. ToViewportInput first asks for the kind and drops the event when
// there is none; otherwise it maps the button and key as well and copies the rest. Unknown event
// types give an empty optional, while unknown buttons and keys give kNone and the event still goes
// through. The functions keep no state, so each event is translated on its own.
std::optional<ViewportEventKind> ViewportKind(EventType type) {
  switch (type) {
    case EventType::kKeyDown:
      return ViewportEventKind::kKeyDown;
    case EventType::kKeyUp:
      return ViewportEventKind::kKeyUp;
    case EventType::kChar:
      return ViewportEventKind::kCharacter;
    case EventType::kMouseDown:
      return ViewportEventKind::kButtonDown;
    case EventType::kMouseUp:
      return ViewportEventKind::kButtonUp;
    case EventType::kMouseScroll:
      return ViewportEventKind::kWheel;
    case EventType::kMouseMove:
      return ViewportEventKind::kPointerMove;
    case EventType::kMouseEnter:
      return ViewportEventKind::kPointerEntered;
    case EventType::kMouseLeave:
      return ViewportEventKind::kPointerLeft;
    // Losing focus and being suspended arrive as the same kind, so the viewport handles both in
    // one way.
    case EventType::kUnfocused:
    case EventType::kSuspended:
      return ViewportEventKind::kFocusLost;
    default:
      return std::nullopt;
  }
}

MouseButton ViewportButton(int32_t button) {
  switch (button) {
    case platform::kMouseLeft:
      return MouseButton::kLeft;
    case platform::kMouseRight:
      return MouseButton::kRight;
    case platform::kMouseMiddle:
      return MouseButton::kMiddle;
    default:
      return MouseButton::kNone;
  }
}

// Several window keys may share one viewport key: left and right Shift both give kShift, and
// keypad Enter gives kEnter. The size must be kept in step with the list: too many entries fail to
// compile, but too few leave zero-filled pairs at the end that would match key code 0. Digit keys
// are not listed, so their key events carry kNone.
constexpr std::array<std::pair<int32_t, InputKey>, 48> kKeys{{
    {GLFW_KEY_EQUAL, InputKey::kPlus},
    {GLFW_KEY_KP_ADD, InputKey::kPlus},
    {GLFW_KEY_MINUS, InputKey::kMinus},
    {GLFW_KEY_KP_SUBTRACT, InputKey::kMinus},
    {GLFW_KEY_ESCAPE, InputKey::kEscape},
    {GLFW_KEY_DELETE, InputKey::kDelete},
    {GLFW_KEY_BACKSPACE, InputKey::kBackspace},
    {GLFW_KEY_A, InputKey::kA},
    {GLFW_KEY_B, InputKey::kB},
    {GLFW_KEY_C, InputKey::kC},
    {GLFW_KEY_D, InputKey::kD},
    {GLFW_KEY_E, InputKey::kE},
    {GLFW_KEY_F, InputKey::kF},
    {GLFW_KEY_G, InputKey::kG},
    {GLFW_KEY_H, InputKey::kH},
    {GLFW_KEY_I, InputKey::kI},
    {GLFW_KEY_J, InputKey::kJ},
    {GLFW_KEY_K, InputKey::kK},
    {GLFW_KEY_L, InputKey::kL},
    {GLFW_KEY_M, InputKey::kM},
    {GLFW_KEY_N, InputKey::kN},
    {GLFW_KEY_O, InputKey::kO},
    {GLFW_KEY_P, InputKey::kP},
    {GLFW_KEY_Q, InputKey::kQ},
    {GLFW_KEY_R, InputKey::kR},
    {GLFW_KEY_S, InputKey::kS},
    {GLFW_KEY_T, InputKey::kT},
    {GLFW_KEY_U, InputKey::kU},
    {GLFW_KEY_V, InputKey::kV},
    {GLFW_KEY_W, InputKey::kW},
    {GLFW_KEY_X, InputKey::kX},
    {GLFW_KEY_Y, InputKey::kY},
    {GLFW_KEY_Z, InputKey::kZ},
    {GLFW_KEY_SPACE, InputKey::kSpace},
    {GLFW_KEY_LEFT_SHIFT, InputKey::kShift},
    {GLFW_KEY_RIGHT_SHIFT, InputKey::kShift},
    {GLFW_KEY_LEFT_CONTROL, InputKey::kControl},
    {GLFW_KEY_RIGHT_CONTROL, InputKey::kControl},
    {GLFW_KEY_LEFT_ALT, InputKey::kAlt},
    {GLFW_KEY_RIGHT_ALT, InputKey::kAlt},
    {GLFW_KEY_LEFT_SUPER, InputKey::kSuper},
    {GLFW_KEY_RIGHT_SUPER, InputKey::kSuper},
    {GLFW_KEY_DOWN, InputKey::kDown},
    {GLFW_KEY_LEFT, InputKey::kLeft},
    {GLFW_KEY_RIGHT, InputKey::kRight},
    {GLFW_KEY_UP, InputKey::kUp},
    {GLFW_KEY_ENTER, InputKey::kEnter},
    {GLFW_KEY_KP_ENTER, InputKey::kEnter},
}};

// Scans from the front and takes the first match, so a window key listed twice would use its
// earlier entry. Keypad minus, for example, matches the fourth entry and returns kMinus.
InputKey ViewportKey(int32_t key_code) {
  for (const auto& [window, viewport] : kKeys) {
    if (window == key_code) return viewport;
  }
  return InputKey::kNone;
}

}  // namespace

std::optional<ViewportEvent> ToViewportInput(const platform::WindowEvent& event) {
  const std::optional<ViewportEventKind> kind = ViewportKind(event.type);
  // This check must come before the kind is dereferenced below.
  if (!kind) return std::nullopt;
  // Button and key are filled in for every kind, not only for button and key events, so a reader
  // should look at the kind before relying on them. The modifier mask keeps the lowest four bits:
  // 0x12 becomes 0x2. The character is taken only from kCharacter events and is zero otherwise, so
  // a leftover char_code never reaches the viewport as text. The braces around char_code make the
  // compiler reject a narrowing conversion.
  return ViewportEvent{.kind = *kind,
                       .position = {event.mouse_x, event.mouse_y},
                       .scroll_x = event.scroll_x,
                       .scroll_y = event.scroll_y,
                       .button = ViewportButton(event.mouse_button),
                       .key = ViewportKey(event.key_code),
                       .modifiers = event.modifiers & 0xF,
                       .repeat = event.key_repeat,
                       .character = *kind == ViewportEventKind::kCharacter ? char32_t{event.char_code} : U'\0'};
}

}  // namespace app
