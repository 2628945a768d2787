// Synthetic input events as window events.
#include "mcp/McpBridge.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <array>
#include <optional>
#include <utility>

namespace mcp {

namespace {

using platform::EventType;

EventType WindowEventType(InputEventKind kind) {
  switch (kind) {
    case InputEventKind::kMove:
      return EventType::kMouseMove;
    case InputEventKind::kButtonDown:
      return EventType::kMouseDown;
    case InputEventKind::kButtonUp:
      return EventType::kMouseUp;
    case InputEventKind::kScroll:
      return EventType::kMouseScroll;
    case InputEventKind::kKeyDown:
      return EventType::kKeyDown;
    case InputEventKind::kKeyUp:
      return EventType::kKeyUp;
    case InputEventKind::kChar:
      return EventType::kChar;
  }
  return EventType::kInvalid;
}

// The runtime numbers middle before right; the window the other way round.
int32_t WindowButton(uint32_t button) {
  switch (button) {
    case kButtonLeft:
      return platform::kMouseLeft;
    case kButtonMiddle:
      return platform::kMouseMiddle;
    case kButtonRight:
      return platform::kMouseRight;
    default:
      return platform::kMouseInvalid;
  }
}

// The key flags stay; the held buttons move up to the window's button bits.
uint32_t WindowModifiers(uint32_t held) {
  uint32_t modifiers = held & 0xF;
  if (held & kHeldLeftButton) modifiers |= platform::kModifierLeftButton;
  if (held & kHeldRightButton) modifiers |= platform::kModifierRightButton;
  if (held & kHeldMiddleButton) modifiers |= platform::kModifierMiddleButton;
  return modifiers;
}

constexpr std::array<std::pair<KeyCode, int32_t>, 30> kSingleKeys{{
    {KeyCode::kSpace, GLFW_KEY_SPACE},
    {KeyCode::kApostrophe, GLFW_KEY_APOSTROPHE},
    {KeyCode::kComma, GLFW_KEY_COMMA},
    {KeyCode::kMinus, GLFW_KEY_MINUS},
    {KeyCode::kPeriod, GLFW_KEY_PERIOD},
    {KeyCode::kSlash, GLFW_KEY_SLASH},
    {KeyCode::kSemicolon, GLFW_KEY_SEMICOLON},
    {KeyCode::kEqual, GLFW_KEY_EQUAL},
    {KeyCode::kLeftBracket, GLFW_KEY_LEFT_BRACKET},
    {KeyCode::kBackslash, GLFW_KEY_BACKSLASH},
    {KeyCode::kRightBracket, GLFW_KEY_RIGHT_BRACKET},
    {KeyCode::kGraveAccent, GLFW_KEY_GRAVE_ACCENT},
    {KeyCode::kEscape, GLFW_KEY_ESCAPE},
    {KeyCode::kEnter, GLFW_KEY_ENTER},
    {KeyCode::kTab, GLFW_KEY_TAB},
    {KeyCode::kBackspace, GLFW_KEY_BACKSPACE},
    {KeyCode::kInsert, GLFW_KEY_INSERT},
    {KeyCode::kDelete, GLFW_KEY_DELETE},
    {KeyCode::kRight, GLFW_KEY_RIGHT},
    {KeyCode::kLeft, GLFW_KEY_LEFT},
    {KeyCode::kDown, GLFW_KEY_DOWN},
    {KeyCode::kUp, GLFW_KEY_UP},
    {KeyCode::kPageUp, GLFW_KEY_PAGE_UP},
    {KeyCode::kPageDown, GLFW_KEY_PAGE_DOWN},
    {KeyCode::kHome, GLFW_KEY_HOME},
    {KeyCode::kEnd, GLFW_KEY_END},
    // The left-hand modifier keys.
    {KeyCode::kShift, GLFW_KEY_LEFT_SHIFT},
    {KeyCode::kControl, GLFW_KEY_LEFT_CONTROL},
    {KeyCode::kAlt, GLFW_KEY_LEFT_ALT},
    {KeyCode::kSuper, GLFW_KEY_LEFT_SUPER},
}};

// A key code of one of the runtime's ranges, moved onto the window's range starting at `window_first`.
std::optional<int32_t> InRange(KeyCode key, KeyCode first, KeyCode last, int32_t window_first) {
  const auto code = std::to_underlying(key);
  if (code < std::to_underlying(first) || code > std::to_underlying(last)) return std::nullopt;
  return static_cast<int32_t>(code - std::to_underlying(first)) + window_first;
}

int32_t WindowKey(KeyCode key) {
  if (const auto digit = InRange(key, KeyCode::kDigit0, KeyCode::kDigit9, GLFW_KEY_0)) return *digit;
  if (const auto letter = InRange(key, KeyCode::kA, KeyCode::kZ, GLFW_KEY_A)) return *letter;
  if (const auto function = InRange(key, KeyCode::kF1, KeyCode::kF12, GLFW_KEY_F1)) return *function;
  for (const auto& [runtime, window] : kSingleKeys) {
    if (runtime == key) return window;
  }
  return 0;
}

}  // namespace

platform::WindowEvent McpBridge::ToWindowEvent(const InputEvent& event, const ToolkitFrame& frame) {
  return {.frame_count = frame.frame_count,
          .type = WindowEventType(event.kind),
          .key_code = WindowKey(event.key),
          .char_code = event.character,
          .modifiers = WindowModifiers(event.modifiers),
          .mouse_button = WindowButton(event.button),
          .mouse_x = event.x,
          .mouse_y = event.y,
          .mouse_dx = event.dx,
          .mouse_dy = event.dy,
          .scroll_x = event.scroll_x,
          .scroll_y = event.scroll_y,
          .window_width = frame.framebuffer_width,
          .window_height = frame.framebuffer_height,
          .framebuffer_width = frame.framebuffer_width,
          .framebuffer_height = frame.framebuffer_height};
}

}  // namespace mcp
