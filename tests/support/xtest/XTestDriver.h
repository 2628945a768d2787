// Synthesized keyboard and pointer input for tests of real windows under a virtual X server: keys by keysym,
// pointer moves and clicks, a close request as a window manager sends it, files dropped from another program, and the
// keyboard layout.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xtest {

// X's pointer buttons.
inline constexpr unsigned kLeftButton = 1;
inline constexpr unsigned kMiddleButton = 2;
inline constexpr unsigned kRightButton = 3;

struct ScreenPoint {
  int x = 0;
  int y = 0;
};

// A connection of its own to the display named by DISPLAY. The input it sends reaches the windows of other
// connections (the program's) once they read their events.
class XTestDriver {
 public:
  // Fails when no display opens or it lacks the XTest extension.
  [[nodiscard]] static std::expected<XTestDriver, std::string> Open();

  XTestDriver(XTestDriver&&) noexcept;
  XTestDriver& operator=(XTestDriver&&) noexcept;
  ~XTestDriver();

  // Keysyms as X names them (XK_a, XK_Shift_L ...). A keysym without a key in the layout is refused.
  bool PressKey(uint64_t keysym);
  bool ReleaseKey(uint64_t keysym);
  bool TapKey(uint64_t keysym);

  // Root window coordinates.
  void MovePointer(ScreenPoint point);
  void PressButton(unsigned button);
  void ReleaseButton(unsigned button);
  void Click(unsigned button);

  // The top-level window with this title, its client area's top-left corner in root coordinates.
  [[nodiscard]] std::optional<ScreenPoint> WindowOrigin(std::string_view title) const;
  // Sends the window with this title the close request a window manager sends for its close button.
  bool RequestClose(std::string_view title);

  // Drags files from a source window of this connection onto the window with this title and drops them at a point
  // of its client area, by the drag-and-drop protocol of X toolkits (XDND, offering "text/uri-list"). The program
  // answers as it reads its events, so the drop moves on only in PumpFileDrop: call it after each of the program's
  // frames until it stops returning kWaiting. Returns false when no such window exists.
  bool StartFileDrop(std::string_view title, ScreenPoint at, const std::vector<std::string>& paths);
  enum class DropState { kWaiting, kFinished, kFinishedNotAccepted, kRefused };
  // Handles the program's answers: its status (then the drop follows, or the drag ends when it refuses), its
  // request for the paths, and its word that it finished, with whether it accepted the drop.
  DropState PumpFileDrop();

  // Sends everything queued and waits until the server has handled it.
  void Sync();

  // Runs setxkbmap with the layout (such as "us", "fr", "de") on the display; returns whether it succeeded.
  static bool SetKeyboardLayout(std::string_view layout);

 private:
  struct Data;
  explicit XTestDriver(std::unique_ptr<Data> data);
  std::unique_ptr<Data> data_;
};

}  // namespace xtest
