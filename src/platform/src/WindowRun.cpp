// The windowed run: a GLFW window with an OpenGL core context; each loop takes the events (resting first when the
// last frame allowed it), draws and swaps.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "detail/FrameTimer.h"
#include "detail/RunState.h"
#include "detail/WindowInput.h"
#include "gfx/DriverThread.h"
#include "platform/Window.h"

namespace platform {

namespace {

// Whether a window loop runs, for WakeUp from other threads; the lock keeps GLFW alive while one posts to it.
std::mutex wake_lock;
bool window_running = false;

// GLFW reports failures through a callback; the last one explains a failed start.
std::string last_glfw_error;

void RememberGlfwError(int /*code*/, const char* description) {
  last_glfw_error = description ? description : "";
}

std::string Reason(std::string_view what) {
  std::string reason(what);
  if (!last_glfw_error.empty()) reason += ": " + last_glfw_error;
  return reason;
}

// A window scaled by an absurd dpi resource would be wider than the window system allows; it opens at the described
// size instead and draws at the bounded scale.
bool MonitorScaleIsUsable() {
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  if (monitor == nullptr) return true;
  float x = 1;
  float y = 1;
  glfwGetMonitorContentScale(monitor, &x, &y);
  return detail::UsableContentScale(x) == x;
}

GLFWwindow* OpenWindow(const WindowDesc& desc, int major, int minor) {
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, major);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, minor);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  glfwWindowHint(GLFW_SAMPLES, desc.sample_count > 1 ? desc.sample_count : 0);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  glfwWindowHint(GLFW_STENCIL_BITS, 8);
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, desc.high_dpi && MonitorScaleIsUsable() ? GLFW_TRUE : GLFW_FALSE);
  return glfwCreateWindow(desc.width, desc.height, desc.title.c_str(), nullptr, nullptr);
}

// OpenGL 4.5 core, else 4.1 core when it offers clip control; the window's context is current on return.
std::expected<GLFWwindow*, std::string> OpenWindowWithContext(const WindowDesc& desc) {
  if (GLFWwindow* window = OpenWindow(desc, 4, 5)) {
    glfwMakeContextCurrent(window);
    return window;
  }
  GLFWwindow* window = OpenWindow(desc, 4, 1);
  if (!window) return std::unexpected(Reason("no window with an OpenGL 4.5 or 4.1 core context could be opened"));
  glfwMakeContextCurrent(window);
  if (glfwExtensionSupported("GL_ARB_clip_control") != GLFW_TRUE) {
    glfwDestroyWindow(window);
    return std::unexpected("the OpenGL 4.1 context offers no clip control (GL_ARB_clip_control)");
  }
  return window;
}

// Takes the waiting events, first resting as long as the last frame allowed: until the next event, or until it or
// the time limit comes. Returns whether it rested.
bool TakeEvents(detail::RunState& state) {
  const double rest = std::exchange(state.rest_seconds, 0.0);
  if (rest <= 0.0 || std::isnan(rest)) {
    glfwPollEvents();
    return false;
  }
  if (std::isinf(rest)) {
    glfwWaitEvents();
  } else {
    glfwWaitEventsTimeout(rest);
  }
  return true;
}

void SetWindowRunning(bool running) {
  const std::lock_guard lock(wake_lock);
  window_running = running;
}

}  // namespace

void WakeUp() {
  const std::lock_guard lock(wake_lock);
  if (window_running) glfwPostEmptyEvent();
}

std::expected<void, std::string> RunWindow(const WindowDesc& desc, WindowCallbacks callbacks) {
  last_glfw_error.clear();
  glfwSetErrorCallback(RememberGlfwError);
  gfx::AskForDriverCommandThread();
  if (glfwInit() != GLFW_TRUE) return std::unexpected(Reason("the window system could not be started"));
  auto window = OpenWindowWithContext(desc);
  if (!window) {
    glfwTerminate();
    return std::unexpected(window.error());
  }
  glfwSwapInterval(desc.swap_interval);

  detail::RunState state{.desc = desc, .callbacks = std::move(callbacks), .window = *window};
  const detail::CurrentRun running(state);
  glfwSetWindowUserPointer(state.window, &state);
  detail::ReadSizes(state);
  detail::InstallInputCallbacks(state.window);
  detail::FrameTimer timer(desc.measured_frame_duration);

  if (state.callbacks.init) state.callbacks.init();
  SetWindowRunning(true);
  while (!state.quit_ordered) {
    const bool rested = TakeEvents(state);
    state.frame_duration = timer.Tick(rested);
    if (state.callbacks.frame) state.callbacks.frame();
    if (!std::exchange(state.keep_last_frame, false)) glfwSwapBuffers(state.window);
    if (!detail::FinishFrame(state)) break;
  }
  SetWindowRunning(false);
  if (state.callbacks.cleanup) state.callbacks.cleanup();
  glfwDestroyWindow(state.window);
  // Terminating also destroys the cursors the run made.
  glfwTerminate();
  return {};
}

}  // namespace platform
