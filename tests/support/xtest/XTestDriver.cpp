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

extern char** environ;

namespace xtest {

struct XTestDriver::Data {
  Display* display = nullptr;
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
  if (XGetWindowProperty(display, window, utf8_name, 0, 4096, False, utf8_string, &type, &format, &count, &remaining,
                         &value) == Success &&
      value != nullptr) {
    std::string title(reinterpret_cast<const char*>(value), count);
    XFree(value);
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
XTestDriver::XTestDriver(XTestDriver&&) noexcept = default;
XTestDriver& XTestDriver::operator=(XTestDriver&&) noexcept = default;

XTestDriver::~XTestDriver() {
  if (data_ && data_->display) XCloseDisplay(data_->display);
}

bool XTestDriver::PressKey(uint64_t keysym) {
  const KeyCode code = XKeysymToKeycode(data_->display, keysym);
  if (code == 0) return false;
  XTestFakeKeyEvent(data_->display, code, True, CurrentTime);
  Sync();
  return true;
}

bool XTestDriver::ReleaseKey(uint64_t keysym) {
  const KeyCode code = XKeysymToKeycode(data_->display, keysym);
  if (code == 0) return false;
  XTestFakeKeyEvent(data_->display, code, False, CurrentTime);
  Sync();
  return true;
}

bool XTestDriver::TapKey(uint64_t keysym) {
  return PressKey(keysym) && ReleaseKey(keysym);
}

void XTestDriver::MovePointer(ScreenPoint point) {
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
  XTranslateCoordinates(display, *window, root, 0, 0, &origin.x, &origin.y, &child);
  return origin;
}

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
  XSendEvent(display, *window, False, NoEventMask, &event);
  Sync();
  return true;
}

void XTestDriver::Sync() {
  XSync(data_->display, False);
}

bool XTestDriver::SetKeyboardLayout(std::string_view layout) {
  const std::string layout_text(layout);
  std::vector<char*> arguments{const_cast<char*>("setxkbmap"), const_cast<char*>(layout_text.c_str()), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, "setxkbmap", nullptr, nullptr, arguments.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace xtest
