// The window's focus and the Esc key read straight from the X server and the window's event queue: a script runs
// inside a frame, when no events are pumped, and still has to notice the user's Esc.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <optional>

// The library's X11 accessors, declared as glfw3native.h declares them; that header also wants the XRandR
// development headers, which nothing else here needs.
extern "C" {
Display* glfwGetX11Display(void);
::Window glfwGetX11Window(GLFWwindow* window);
}

#include "detail/RunState.h"
#include "platform/Window.h"

namespace platform {
namespace {

// The X connection and window of the run in progress; none without a window.
struct RunConnection {
  Display* display;
  ::Window window;
};

std::optional<RunConnection> CurrentRunConnection() {
  const detail::RunState* run = detail::Current();
  if (run == nullptr || run->window == nullptr) return std::nullopt;
  Display* display = glfwGetX11Display();
  if (display == nullptr) return std::nullopt;
  return RunConnection{display, glfwGetX11Window(run->window)};
}

}  // namespace

bool IsWindowInFront() {
  const std::optional<RunConnection> run = CurrentRunConnection();
  if (!run) return false;
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(run->display, &focus, &revert);
  return focus == run->window;
}

bool IsEscapeDown() {
  const std::optional<RunConnection> run = CurrentRunConnection();
  if (!run) return false;
  const KeyCode escape = XKeysymToKeycode(run->display, XK_Escape);
  if (escape == 0) return false;
  char keys[32] = {};
  XQueryKeymap(run->display, keys);
  return (keys[escape / 8] & (1 << (escape % 8))) != 0;
}

std::vector<QueuedKeyEvent> QueuedEscapeEvents() {
  std::vector<QueuedKeyEvent> events;
  const std::optional<RunConnection> run = CurrentRunConnection();
  if (!run) return events;
  struct Scan {
    ::Window window;
    KeyCode escape;
    std::vector<QueuedKeyEvent>* events;
  } scan{run->window, XKeysymToKeycode(run->display, XK_Escape), &events};
  if (scan.escape == 0) return events;
  // The predicate only looks: it takes nothing off the queue, so the window reads every event after the run.
  const auto look = [](Display*, XEvent* event, XPointer argument) -> Bool {
    const Scan& of = *reinterpret_cast<const Scan*>(argument);
    if ((event->type == KeyPress || event->type == KeyRelease) && event->xkey.window == of.window &&
        event->xkey.keycode == of.escape) {
      of.events->push_back({.press = event->type == KeyPress, .time_ms = event->xkey.time});
    }
    return False;
  };
  XEvent unused;
  XCheckIfEvent(run->display, &unused, look, reinterpret_cast<XPointer>(&scan));
  return events;
}

}  // namespace platform
