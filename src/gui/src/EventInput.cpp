// Feeding window events into Dear ImGui's input state so that every short press shows for a frame, where it happened.
#include "detail/EventInput.h"

#include <imgui.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cfloat>
#include <utility>

#include "platform/WindowEvent.h"

namespace gui::detail {
namespace {

// The modifier bit a modifier key sets, 0 for other keys.
uint32_t ModifierOfKey(int32_t key) {
  switch (key) {
    case GLFW_KEY_LEFT_SHIFT:
    case GLFW_KEY_RIGHT_SHIFT:
      return platform::kModifierShift;
    case GLFW_KEY_LEFT_CONTROL:
    case GLFW_KEY_RIGHT_CONTROL:
      return platform::kModifierCtrl;
    case GLFW_KEY_LEFT_ALT:
    case GLFW_KEY_RIGHT_ALT:
      return platform::kModifierAlt;
    case GLFW_KEY_LEFT_SUPER:
    case GLFW_KEY_RIGHT_SUPER:
      return platform::kModifierSuper;
    default:
      return 0;
  }
}

constexpr uint32_t kKeyboardModifiers =
    platform::kModifierShift | platform::kModifierCtrl | platform::kModifierAlt | platform::kModifierSuper;

bool IsPointerEvent(platform::EventType type) {
  using platform::EventType;
  return type == EventType::kMouseDown || type == EventType::kMouseUp || type == EventType::kMouseMove ||
         type == EventType::kMouseEnter || type == EventType::kMouseLeave;
}

bool IsTypedCharacter(const platform::WindowEvent& event) {
  return event.type == platform::EventType::kChar && event.char_code > 31 && event.char_code != 127;
}

// A key press that acts rather than types: a key without a character of its own (Enter, Backspace, the arrows,
// the function keys), or a character key with Ctrl, Alt or Super. X11 reports AltGr as Ctrl+Alt, which types.
bool IsActingKeyPress(const platform::WindowEvent& event) {
  if (event.type != platform::EventType::kKeyDown || ModifierOfKey(event.key_code) != 0) return false;
  const bool keypad_character =
      event.key_code >= GLFW_KEY_KP_0 && event.key_code <= GLFW_KEY_KP_EQUAL && event.key_code != GLFW_KEY_KP_ENTER;
  if (event.key_code > GLFW_KEY_WORLD_2 && !keypad_character) return true;
  constexpr uint32_t kAltGr = platform::kModifierCtrl | platform::kModifierAlt;
  const uint32_t command = event.modifiers & (kAltGr | platform::kModifierSuper);
  return command != 0 && command != kAltGr;
}

}  // namespace

void EventInput::MapKeys(ImGuiIO& io) {
  io.KeyMap[ImGuiKey_Tab] = GLFW_KEY_TAB;
  io.KeyMap[ImGuiKey_LeftArrow] = GLFW_KEY_LEFT;
  io.KeyMap[ImGuiKey_RightArrow] = GLFW_KEY_RIGHT;
  io.KeyMap[ImGuiKey_UpArrow] = GLFW_KEY_UP;
  io.KeyMap[ImGuiKey_DownArrow] = GLFW_KEY_DOWN;
  io.KeyMap[ImGuiKey_PageUp] = GLFW_KEY_PAGE_UP;
  io.KeyMap[ImGuiKey_PageDown] = GLFW_KEY_PAGE_DOWN;
  io.KeyMap[ImGuiKey_Home] = GLFW_KEY_HOME;
  io.KeyMap[ImGuiKey_End] = GLFW_KEY_END;
  io.KeyMap[ImGuiKey_Insert] = GLFW_KEY_INSERT;
  io.KeyMap[ImGuiKey_Delete] = GLFW_KEY_DELETE;
  io.KeyMap[ImGuiKey_Backspace] = GLFW_KEY_BACKSPACE;
  io.KeyMap[ImGuiKey_Space] = GLFW_KEY_SPACE;
  io.KeyMap[ImGuiKey_Enter] = GLFW_KEY_ENTER;
  io.KeyMap[ImGuiKey_Escape] = GLFW_KEY_ESCAPE;
  io.KeyMap[ImGuiKey_KeyPadEnter] = GLFW_KEY_KP_ENTER;
  io.KeyMap[ImGuiKey_A] = GLFW_KEY_A;
  io.KeyMap[ImGuiKey_C] = GLFW_KEY_C;
  io.KeyMap[ImGuiKey_V] = GLFW_KEY_V;
  io.KeyMap[ImGuiKey_X] = GLFW_KEY_X;
  io.KeyMap[ImGuiKey_Y] = GLFW_KEY_Y;
  io.KeyMap[ImGuiKey_Z] = GLFW_KEY_Z;
}

void EventInput::SetModifiers(uint32_t modifiers) {
  modifiers_down_ = modifiers & kKeyboardModifiers;
  modifiers_pressed_ |= modifiers_down_;
}

bool EventInput::OutOfOrder(const platform::WindowEvent& event) const {
  if ((typed_ && IsActingKeyPress(event)) || (acted_ && IsTypedCharacter(event))) return true;
  if (!IsPointerEvent(event.type)) return false;
  const bool button = event.type == platform::EventType::kMouseDown || event.type == platform::EventType::kMouseUp;
  const bool moves = event.type == platform::EventType::kMouseLeave || event.mouse_x != mouse_x_ ||
                     event.mouse_y != mouse_y_ || !mouse_inside_;
  // The frame reads one position with its buttons: a press is shown where it happened, the moves after it in the next
  // frame, and a release after a drag's moves once they were shown. A click's release is shown a frame after its
  // press, so the moves after it wait for that frame too: shown elsewhere, the release would miss the button.
  const bool release_unshown = (buttons_shown_ & ~buttons_down_).any();
  return ((buttons_changed_ || release_unshown) && moves) || (dragged_ && button);
}

void EventInput::Feed(const platform::WindowEvent& event, ImGuiIO& io) {
  if ((!held_.empty() || OutOfOrder(event)) && held_.size() < kMaxHeldEvents) {
    held_.push_back(event);
    received_ = true;
    return;
  }
  Apply(event, io);
}

void EventInput::Apply(const platform::WindowEvent& event, ImGuiIO& io) {
  using platform::EventType;
  typed_ = typed_ || IsTypedCharacter(event);
  acted_ = acted_ || IsActingKeyPress(event);
  const bool key_in_range = event.key_code >= 0 && static_cast<size_t>(event.key_code) < kKeyCount;
  const bool button_in_range = event.mouse_button >= 0 && static_cast<size_t>(event.mouse_button) < kButtonCount;
  switch (event.type) {
    case EventType::kKeyDown:
      if (key_in_range) {
        keys_down_.set(static_cast<size_t>(event.key_code));
        keys_pressed_.set(static_cast<size_t>(event.key_code));
      }
      SetModifiers(event.modifiers | ModifierOfKey(event.key_code));
      break;
    case EventType::kKeyUp:
      if (key_in_range) keys_down_.reset(static_cast<size_t>(event.key_code));
      SetModifiers(event.modifiers & ~ModifierOfKey(event.key_code));
      break;
    case EventType::kChar:
      // The window system already leaves out characters typed with Ctrl or Alt and gives AltGr text plain.
      if (event.char_code > 31 && event.char_code != 127) io.AddInputCharacter(event.char_code);
      break;
    case EventType::kMouseDown:
    case EventType::kMouseUp:
      buttons_changed_ = true;
      if (button_in_range) {
        const auto button = static_cast<size_t>(event.mouse_button);
        buttons_down_.set(button, event.type == EventType::kMouseDown);
        if (event.type == EventType::kMouseDown) buttons_pressed_.set(button);
        if (event.type == EventType::kMouseUp) buttons_up_since_shown_.set(button);
      }
      SetModifiers(event.modifiers);
      [[fallthrough]];
    case EventType::kMouseMove:
    case EventType::kMouseEnter:
      dragged_ = dragged_ || (buttons_down_.any() && (event.mouse_x != mouse_x_ || event.mouse_y != mouse_y_));
      mouse_x_ = event.mouse_x;
      mouse_y_ = event.mouse_y;
      mouse_inside_ = true;
      break;
    case EventType::kMouseLeave:
      mouse_inside_ = false;
      break;
    case EventType::kMouseScroll:
      wheel_x_ += event.scroll_x;
      wheel_y_ += event.scroll_y;
      break;
    case EventType::kUnfocused:
      keys_down_.reset();
      buttons_up_since_shown_ |= buttons_down_;
      buttons_down_.reset();
      modifiers_down_ = 0;
      break;
    default:
      return;
  }
  received_ = true;
}

void EventInput::BeginFrame(ImGuiIO& io, float pixel_scale) {
  // The held events join this frame, up to the next that would change places again.
  std::vector<platform::WindowEvent> held = std::exchange(held_, {});
  for (const platform::WindowEvent& event : held) Feed(event, io);
  keys_shown_ = keys_down_ | keys_pressed_;
  keys_pressed_.reset();
  for (size_t key = 0; key < kKeyCount; ++key) io.KeysDown[key] = keys_shown_.test(key);
  // Shown down at the last frame and again now, a button released and pressed in between would read as held
  // throughout, and Dear ImGui would see no second click: it shows up for this frame, its press in the next.
  const std::bitset<kButtonCount> pressed_again = buttons_shown_ & buttons_up_since_shown_ & buttons_pressed_;
  buttons_shown_ = (buttons_down_ | buttons_pressed_) & ~pressed_again;
  buttons_pressed_ &= pressed_again;
  buttons_up_since_shown_ = buttons_shown_ & ~buttons_down_;
  for (size_t button = 0; button < kButtonCount; ++button) io.MouseDown[button] = buttons_shown_.test(button);
  modifiers_shown_ = modifiers_down_ | modifiers_pressed_;
  modifiers_pressed_ = 0;
  io.KeyShift = (modifiers_shown_ & platform::kModifierShift) != 0;
  io.KeyCtrl = (modifiers_shown_ & platform::kModifierCtrl) != 0;
  io.KeyAlt = (modifiers_shown_ & platform::kModifierAlt) != 0;
  io.KeySuper = (modifiers_shown_ & platform::kModifierSuper) != 0;
  // Events carry framebuffer pixels; the interface lays out in window units.
  const float scale = pixel_scale > 0.0f ? pixel_scale : 1.0f;
  io.MousePos = mouse_inside_ ? ImVec2(mouse_x_ / scale, mouse_y_ / scale) : ImVec2(-FLT_MAX, -FLT_MAX);
  io.MouseWheel = wheel_y_;
  io.MouseWheelH = wheel_x_;
  wheel_x_ = wheel_y_ = 0;
  received_ = !held_.empty();
  typed_ = acted_ = buttons_changed_ = dragged_ = false;
}

bool EventInput::Pending() const {
  return received_ || !held_.empty() || keys_shown_ != keys_down_ || buttons_shown_ != buttons_down_ ||
         buttons_pressed_.any() || modifiers_shown_ != modifiers_down_;
}

}  // namespace gui::detail
