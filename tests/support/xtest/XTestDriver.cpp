// XTest input and window lookups over libX11.
#include "xtest/XTestDriver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <vector>

// Acts on other programs' windows over one Xlib connection: it fakes keys and pointer input
// through XTest, finds windows by title, and sends client messages that ask a window to close or
// play the source of a drag. Data holds the display and the state of one drag, which StartFileDrop
// fills and PumpFileDrop carries on as answers arrive. The input methods end with Sync, so the
// server has handled the input when they return. Only SetKeyboardLayout works without the
// connection, by running a program that inherits this environment.
extern char** environ;

namespace xtest {

struct XTestDriver::Data {
  Display* display = nullptr;
  // The drag of StartFileDrop: the source window, the target and the uri list it offers.
  Window drag_source = 0;
  Window drag_target = 0;
  std::string uri_list;
};

namespace {

// The UTF-8 title that toolkits set beside WM_NAME, whose text may be in another encoding (an em dash in compound
// text, say); WM_NAME only for windows without it.
std::optional<std::string> WindowTitle(Display* display, Window window) {
  const Atom utf8_name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8_string = XInternAtom(display, "UTF8_STRING", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* value = nullptr;
  // The length is counted in units of four bytes, so up to 16384 bytes of the title are read.
  if (XGetWindowProperty(display, window, utf8_name, 0, 4096, False, utf8_string, &type, &format, &count, &remaining,
                         &value) == Success &&
      value != nullptr) {
    std::string title(reinterpret_cast<const char*>(value), count);
    XFree(value);
    // A property of another type falls through to WM_NAME; the value is freed on both paths.
    if (type == utf8_string && format == 8) return title;
  }
  XTextProperty property{};
  if (XGetWMName(display, window, &property) == 0 || property.value == nullptr) return std::nullopt;
  std::string title(reinterpret_cast<const char*>(property.value), property.nitems);
  XFree(property.value);
  return title;
}

// Depth-first below `window`, since a window manager may wrap top-level windows in frames of its own.
std::optional<Window> FindWindow(Display* display, Window window, std::string_view title) {
  // The whole title must match. A window without a title gives nullopt, which equals no text, not
  // even an empty one. A parent is tested before its children, so the outermost match wins.
  if (WindowTitle(display, window) == title) return window;
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return std::nullopt;
  std::optional<Window> found;
  for (unsigned i = 0; i < count && !found; ++i) found = FindWindow(display, children[i], title);
  if (children) XFree(children);
  return found;
}

}  // namespace

std::expected<XTestDriver, std::string> XTestDriver::Open() {
  auto data = std::make_unique<Data>();
  data->display = XOpenDisplay(nullptr);
  if (!data->display) return std::unexpected("no X display opens (DISPLAY is not set or unreachable)");
  // The driver owns the display from here on, so the failing return below closes it through the
  // destructor.
  XTestDriver driver(std::move(data));
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(driver.data_->display, &event_base, &error_base, &major, &minor)) {
    return std::unexpected("the X display has no XTest extension");
  }
  return driver;
}

XTestDriver::XTestDriver(std::unique_ptr<Data> data) : data_(std::move(data)) {}
// Defaulted here because Data is complete only in this file, and unique_ptr needs that to delete
// it.
XTestDriver::XTestDriver(XTestDriver&&) noexcept = default;
XTestDriver& XTestDriver::operator=(XTestDriver&&) noexcept = default;

XTestDriver::~XTestDriver() {
  // A driver that was moved from has no data. The window goes first, as destroying it needs the
  // open connection.
  if (data_ && data_->display && data_->drag_source != 0) XDestroyWindow(data_->display, data_->drag_source);
  if (data_ && data_->display) XCloseDisplay(data_->display);
}

bool XTestDriver::PressKey(uint64_t keysym) {
  // This finds a key, not a character: the keysym of a capital letter gives the key of the small
  // one, so the caller has to hold Shift with a press of its own.
  const KeyCode code = XKeysymToKeycode(data_->display, keysym);
  if (code == 0) return false;
  // GLFW drops a key press stamped with the same server millisecond as the last press of that key (its guard
  // against input methods repeating presses), which a burst of fake events easily is: Shift held for two characters
  // in a row would go missing. The server stamps a press delayed by a millisecond with a later time.
  constexpr unsigned long kPressDelayMs = 1;
  XTestFakeKeyEvent(data_->display, code, True, kPressDelayMs);
  Sync();
  return true;
}

bool XTestDriver::ReleaseKey(uint64_t keysym) {
  const KeyCode code = XKeysymToKeycode(data_->display, keysym);
  if (code == 0) return false;
  // The last argument is a delay in milliseconds; CurrentTime is 0, so the event goes out at once.
  XTestFakeKeyEvent(data_->display, code, False, CurrentTime);
  Sync();
  return true;
}

bool XTestDriver::TapKey(uint64_t keysym) {
  return PressKey(keysym) && ReleaseKey(keysym);
}

void XTestDriver::MovePointer(ScreenPoint point) {
  // Screen -1 stands for the screen the pointer is on.
  XTestFakeMotionEvent(data_->display, -1, point.x, point.y, CurrentTime);
  Sync();
}

void XTestDriver::PressButton(unsigned button) {
  XTestFakeButtonEvent(data_->display, button, True, CurrentTime);
  Sync();
}

void XTestDriver::ReleaseButton(unsigned button) {
  XTestFakeButtonEvent(data_->display, button, False, CurrentTime);
  Sync();
}

// Acts where the pointer is, so MovePointer has to come first.
void XTestDriver::Click(unsigned button) {
  PressButton(button);
  ReleaseButton(button);
}

std::optional<ScreenPoint> XTestDriver::WindowOrigin(std::string_view title) const {
  Display* display = data_->display;
  const Window root = DefaultRootWindow(display);
  const std::optional<Window> window = FindWindow(display, root, title);
  if (!window) return std::nullopt;
  ScreenPoint origin;
  Window child = 0;
  // Translating the window's own (0, 0) takes in any frame around it: at (10, 30) inside a frame
  // at (100, 200) it gives (110, 230).
  XTranslateCoordinates(display, *window, root, 0, 0, &origin.x, &origin.y, &child);
  return origin;
}

// True means only that the request was sent; the program decides whether it closes.
bool XTestDriver::RequestClose(std::string_view title) {
  Display* display = data_->display;
  const std::optional<Window> window = FindWindow(display, DefaultRootWindow(display), title);
  if (!window) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = *window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window,
  // whatever events it has selected.
  XSendEvent(display, *window, False, NoEventMask, &event);
  Sync();
  return true;
}

namespace {

constexpr long kXdndVersion = 5;

Atom AtomOf(Display* display, const char* name) {
  return XInternAtom(display, name, False);
}

// The message has room for five values, so `data` must not hold more; those left out stay 0.
void SendXdnd(Display* display, Window target, const char* message, std::initializer_list<long> data) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = AtomOf(display, message);
  event.xclient.format = 32;
  int i = 0;
  for (const long value : data) event.xclient.data.l[i++] = value;
  XSendEvent(display, target, False, NoEventMask, &event);
}

}  // namespace

bool XTestDriver::StartFileDrop(std::string_view title, ScreenPoint at, const std::vector<std::string>& paths) {
  Display* display = data_->display;
  const Window root = DefaultRootWindow(display);
  const std::optional<Window> target = FindWindow(display, root, title);
  const std::optional<ScreenPoint> origin = WindowOrigin(title);
  if (!target || !origin) return false;
  // Made once and kept for later drops. It is never mapped, as it only serves as the sender's
  // identity and the owner of the selection.
  if (data_->drag_source == 0) data_->drag_source = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  data_->drag_target = *target;
  data_->uri_list.clear();
  for (const std::string& path : paths) data_->uri_list += "file://" + path + "\r\n";
  const auto source = static_cast<long>(data_->drag_source);
  // Ownership comes before the first message, because the target may ask for the data as soon as
  // it knows of the drag.
  XSetSelectionOwner(display, AtomOf(display, "XdndSelection"), data_->drag_source, CurrentTime);
  // The version sits in the top byte, 5 << 24; the low bit left at 0 says that no further types
  // are offered beyond those listed here.
  SendXdnd(display, *target, "XdndEnter",
           {source, kXdndVersion << 24, static_cast<long>(AtomOf(display, "text/uri-list")), 0, 0});
  // Root coordinates share one value, x in the upper 16 bits and y in the lower: origin (100, 200)
  // and point (20, 30) give 120 << 16 | 230. Both sums must fit in 0 to 65535.
  SendXdnd(display, *target, "XdndPosition",
           {source, 0, static_cast<long>(origin->x + at.x) << 16 | (origin->y + at.y), CurrentTime,
            static_cast<long>(AtomOf(display, "XdndActionCopy"))});
  Sync();
  return true;
}

XTestDriver::DropState XTestDriver::PumpFileDrop() {
  Display* display = data_->display;
  // XPending does not block, so an empty queue ends the loop with kWaiting and the caller can run
  // another frame of the program.
  while (XPending(display) > 0) {
    XEvent event{};
    XNextEvent(display, &event);
    if (event.type == SelectionRequest) {
      // The program asks for the dragged paths: they go into the property it names, then it is told.
      const XSelectionRequestEvent& request = event.xselectionrequest;
      XChangeProperty(display, request.requestor, request.property, request.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(data_->uri_list.data()),
                      static_cast<int>(data_->uri_list.size()));
      XEvent reply{};
      // The fields are copied from the request so that the program can match the reply to what it
      // asked for.
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = request.requestor;
      reply.xselection.selection = request.selection;
      reply.xselection.target = request.target;
      reply.xselection.property = request.property;
      reply.xselection.time = request.time;
      XSendEvent(display, request.requestor, False, NoEventMask, &reply);
      Sync();
    } else if (event.type == ClientMessage && event.xclient.message_type == AtomOf(display, "XdndStatus")) {
      const auto source = static_cast<long>(data_->drag_source);
      // Bit 0 tells whether the target would take a drop at this point. A refusal still needs
      // XdndLeave, so that the target forgets the drag.
      if ((event.xclient.data.l[1] & 1) == 0) {
        SendXdnd(display, data_->drag_target, "XdndLeave", {source, 0, 0, 0, 0});
        Sync();
        return DropState::kRefused;
      }
      // The drop may only follow an accepting status. The loop then goes on, as the request for
      // the paths and XdndFinished are still to come.
      SendXdnd(display, data_->drag_target, "XdndDrop", {source, 0, CurrentTime, 0, 0});
      Sync();
    } else if (event.type == ClientMessage && event.xclient.message_type == AtomOf(display, "XdndFinished")) {
      return (event.xclient.data.l[1] & 1) != 0 ? DropState::kFinished : DropState::kFinishedNotAccepted;
    }
  }
  return DropState::kWaiting;
}

void XTestDriver::Sync() {
  // False keeps the events already queued; True would throw away the answers PumpFileDrop waits
  // for.
  XSync(data_->display, False);
}

bool XTestDriver::SetKeyboardLayout(std::string_view layout) {
  // A string_view need not end in a null byte, which a program argument must; this copy has to
  // live until the spawn call.
  const std::string layout_text(layout);
  std::vector<char*> arguments{const_cast<char*>("setxkbmap"), const_cast<char*>(layout_text.c_str()), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, "setxkbmap", nullptr, nullptr, arguments.data(), environ) != 0) return false;
  int status = 0;
  // Waiting reaps the child and makes sure the layout tool has ended before the caller sends keys.
  if (waitpid(child, &status, 0) != child) return false;
  // A child ended by a signal, or one with a nonzero exit code, counts as failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace xtest
