// The drop's answer to the program it came from. GLFW 3.3 ends a drop with an XdndFinished message whose "accepted"
// bit is the length of the path list it read, so every list of even length reads as refused. The program's sends go
// through Xlib's XSendEvent, defined here in front of the library's, and that bit is set to what the window did with
// the drop.
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <utility>

#include "detail/WindowInput.h"

namespace platform::detail {
namespace {

// The answer for the next XdndFinished; none is due outside a drop.
bool drop_taken = false;

// Whether the event is the drop's finishing message, which carries the answer in its second value.
bool IsDropFinished(Display* display, const XEvent& event) {
  return event.type == ClientMessage && event.xclient.format == 32 &&
         event.xclient.message_type == XInternAtom(display, "XdndFinished", True);
}

}  // namespace

void AnswerDrop(bool taken) {
  drop_taken = taken;
}

}  // namespace platform::detail

extern "C" Status XSendEvent(Display* display, Window window, Bool propagate, long event_mask, XEvent* event) {
  using Send = Status (*)(Display*, Window, Bool, long, XEvent*);
  static const auto library_send = reinterpret_cast<Send>(dlsym(RTLD_NEXT, "XSendEvent"));
  if (library_send == nullptr) return 0;
  if (event != nullptr && platform::detail::IsDropFinished(display, *event)) {
    event->xclient.data.l[1] = std::exchange(platform::detail::drop_taken, false) ? 1 : 0;
  }
  return library_send(display, window, propagate, event_mask, event);
}
