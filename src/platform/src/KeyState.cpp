// The window's focus and the Esc key read straight from the X server: a script runs inside a frame, when no
// events are pumped, and still has to notice the user's Esc.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

// The library's X11 accessors, declared as glfw3native.h declares them; that header also wants the XRandR
// development headers, which nothing else here needs.
extern "C" {
Display* glfwGetX11Display(void);
::Window glfwGetX11Window(GLFWwindow* window);
}

#include "detail/RunState.h"
#include "platform/Window.h"

namespace platform {

bool IsWindowInFront() {
  const detail::RunState* run = detail::Current();
  if (run == nullptr || run->window == nullptr) return false;
  Display* display = glfwGetX11Display();
  if (display == nullptr) return false;
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  return focus == glfwGetX11Window(run->window);
}

bool IsEscapeDown() {
  const detail::RunState* run = detail::Current();
  if (run == nullptr || run->window == nullptr) return false;
  Display* display = glfwGetX11Display();
  if (display == nullptr) return false;
  const KeyCode escape = XKeysymToKeycode(display, XK_Escape);
  if (escape == 0) return false;
  char keys[32] = {};
  XQueryKeymap(display, keys);
  return (keys[escape / 8] & (1 << (escape % 8))) != 0;
}

}  // namespace platform
