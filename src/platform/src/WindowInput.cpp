// GLFW's callbacks as window events: positions scaled to framebuffer pixels, modifiers with the held buttons.
#define GLFW_INCLUDE_NONE
#include "detail/WindowInput.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>

#include "detail/RunState.h"

namespace platform::detail {

namespace {

RunState& StateOf(GLFWwindow* window) {
  return *static_cast<RunState*>(glfwGetWindowUserPointer(window));
}

bool Held(GLFWwindow* window, int left_key, int right_key) {
  return glfwGetKey(window, left_key) == GLFW_PRESS || glfwGetKey(window, right_key) == GLFW_PRESS;
}

// The state after the event: GLFW records a key or button before calling back.
uint32_t Modifiers(GLFWwindow* window) {
  uint32_t modifiers = 0;
  if (Held(window, GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT)) modifiers |= kModifierShift;
  if (Held(window, GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL)) modifiers |= kModifierCtrl;
  if (Held(window, GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT)) modifiers |= kModifierAlt;
  if (Held(window, GLFW_KEY_LEFT_SUPER, GLFW_KEY_RIGHT_SUPER)) modifiers |= kModifierSuper;
  if (glfwGetMouseButton(window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS) modifiers |= kModifierLeftButton;
  if (glfwGetMouseButton(window, GLFW_MOUSE_BUTTON_RIGHT) == GLFW_PRESS) modifiers |= kModifierRightButton;
  if (glfwGetMouseButton(window, GLFW_MOUSE_BUTTON_MIDDLE) == GLFW_PRESS) modifiers |= kModifierMiddleButton;
  return modifiers;
}

// An event of the window's type with the modifiers and the pointer position (framebuffer pixels). The position is
// the last one reported before this event: asking the window system instead would give where the pointer is now,
// which after a slow frame lies well past a press that happened early in it.
WindowEvent PointerEvent(GLFWwindow* window, EventType type) {
  const RunState& state = StateOf(window);
  WindowEvent event{.type = type, .modifiers = Modifiers(window)};
  if (state.pointer_known) {
    event.mouse_x = state.pointer_x;
    event.mouse_y = state.pointer_y;
  } else {
    double x = 0;
    double y = 0;
    glfwGetCursorPos(window, &x, &y);
    event.mouse_x = static_cast<float>(x) * state.pixel_scale;
    event.mouse_y = static_cast<float>(y) * state.pixel_scale;
  }
  return event;
}

void OnKey(GLFWwindow* window, int key, int /*scancode*/, int action, int /*mods*/) {
  if (key == GLFW_KEY_UNKNOWN) return;
  WindowEvent event = PointerEvent(window, action == GLFW_RELEASE ? EventType::kKeyUp : EventType::kKeyDown);
  event.key_code = key;
  event.key_repeat = action == GLFW_REPEAT;
  Send(StateOf(window), event);
}

// GLFW calls this only for characters typed without Ctrl or Alt (AltGr text included), so each arrives once.
void OnChar(GLFWwindow* window, unsigned int codepoint) {
  WindowEvent event = PointerEvent(window, EventType::kChar);
  event.char_code = codepoint;
  Send(StateOf(window), event);
}

void OnMouseButton(GLFWwindow* window, int button, int action, int /*mods*/) {
  // GLFW numbers left, right and middle as the events do; further buttons have no meaning here.
  if (button > GLFW_MOUSE_BUTTON_MIDDLE) return;
  WindowEvent event = PointerEvent(window, action == GLFW_PRESS ? EventType::kMouseDown : EventType::kMouseUp);
  event.mouse_button = button;
  Send(StateOf(window), event);
}

void OnCursorPos(GLFWwindow* window, double x, double y) {
  RunState& state = StateOf(window);
  WindowEvent event = PointerEvent(window, EventType::kMouseMove);
  event.mouse_x = static_cast<float>(x) * state.pixel_scale;
  event.mouse_y = static_cast<float>(y) * state.pixel_scale;
  if (state.pointer_known) {
    event.mouse_dx = event.mouse_x - state.pointer_x;
    event.mouse_dy = event.mouse_y - state.pointer_y;
  }
  state.pointer_known = true;
  state.pointer_x = event.mouse_x;
  state.pointer_y = event.mouse_y;
  Send(state, event);
}

void OnCursorEnter(GLFWwindow* window, int entered) {
  Send(StateOf(window), PointerEvent(window, entered ? EventType::kMouseEnter : EventType::kMouseLeave));
}

void OnScroll(GLFWwindow* window, double x, double y) {
  WindowEvent event = PointerEvent(window, EventType::kMouseScroll);
  event.scroll_x = static_cast<float>(x);
  event.scroll_y = static_cast<float>(y);
  Send(StateOf(window), event);
}

void OnFramebufferSize(GLFWwindow* window, int /*width*/, int /*height*/) {
  RunState& state = StateOf(window);
  ReadSizes(state);
  Send(state, {.type = EventType::kResized});
}

// Moving to a display of another density changes the scale but not always the framebuffer size.
void OnContentScale(GLFWwindow* window, float /*x*/, float /*y*/) {
  RunState& state = StateOf(window);
  ReadSizes(state);
  Send(state, {.type = EventType::kResized});
}

void OnIconify(GLFWwindow* window, int iconified) {
  Send(StateOf(window), {.type = iconified ? EventType::kIconified : EventType::kRestored});
}

void OnFocus(GLFWwindow* window, int focused) {
  Send(StateOf(window), {.type = focused ? EventType::kFocused : EventType::kUnfocused});
}

void OnClose(GLFWwindow* window) {
  if (AskToQuit(StateOf(window))) glfwSetWindowShouldClose(window, GLFW_FALSE);
}

// A drop of more files than allowed reports the first ones; a path too long for the allowed length refuses the
// whole drop.
void OnDrop(GLFWwindow* window, int count, const char** paths) {
  RunState& state = StateOf(window);
  std::vector<std::string> dropped;
  for (const char* path : std::span(paths, count)) {
    if (std::ssize(dropped) == state.desc.max_dropped_files) break;
    const std::string_view text(path);
    if (std::ssize(text) >= state.desc.max_dropped_file_path_length) return;
    dropped.emplace_back(text);
  }
  if (dropped.empty()) return;
  state.dropped_paths = std::move(dropped);
  state.drop_refused = false;
  Send(state, PointerEvent(window, EventType::kFilesDropped));
  state.dropped_paths.clear();
  AnswerDrop(!state.drop_refused);
}

}  // namespace

void ReadSizes(RunState& state) {
  glfwGetWindowSize(state.window, &state.window_width, &state.window_height);
  glfwGetFramebufferSize(state.window, &state.framebuffer_width, &state.framebuffer_height);
  if (state.window_width > 0) {
    state.pixel_scale = static_cast<float>(state.framebuffer_width) / static_cast<float>(state.window_width);
  }
  float scale_x = 1;
  float scale_y = 1;
  glfwGetWindowContentScale(state.window, &scale_x, &scale_y);
  state.content_scale = UsableContentScale(scale_x);
}

float UsableContentScale(float reported) {
  if (!std::isfinite(reported) || reported <= 0) return 1;
  return std::clamp(reported, kSmallestContentScale, kLargestContentScale);
}

void InstallInputCallbacks(GLFWwindow* window) {
  glfwSetKeyCallback(window, OnKey);
  glfwSetCharCallback(window, OnChar);
  glfwSetMouseButtonCallback(window, OnMouseButton);
  glfwSetCursorPosCallback(window, OnCursorPos);
  glfwSetCursorEnterCallback(window, OnCursorEnter);
  glfwSetScrollCallback(window, OnScroll);
  glfwSetFramebufferSizeCallback(window, OnFramebufferSize);
  glfwSetWindowContentScaleCallback(window, OnContentScale);
  glfwSetWindowIconifyCallback(window, OnIconify);
  glfwSetWindowFocusCallback(window, OnFocus);
  glfwSetWindowCloseCallback(window, OnClose);
  glfwSetDropCallback(window, OnDrop);
}

}  // namespace platform::detail
