// The watcher of a script (or a tool's kernel work) running on the desktop: after a second it tells the user in the
// window title how to stop it, and it reports a fresh press of Esc while the window is in front, which stops the run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WindowEvent.h"

namespace app {

// What the watcher asks of the window; the desktop's answers come from the platform layer.
struct RunWatchWindow {
  std::function<void(std::string_view)> set_title;
  std::function<bool()> in_front;
  std::function<bool()> escape_down;
  // Esc's presses and releases waiting in the window's queue, oldest first; nothing reads the queue while the run
  // holds the frame, so it only grows.
  std::function<std::vector<platform::QueuedKeyEvent>()> queued_escape;
  // Steady-clock nanoseconds.
  std::function<int64_t()> now;
};

RunWatchWindow DesktopRunWatchWindow();

inline constexpr std::string_view kRunningScriptNotice = " — Running script, press Esc to stop";
// The notice of the kernel work a tool or a command started (a boolean, a push/pull, a bevel).
inline constexpr std::string_view kRunningOperationNotice = " — Working, press Esc to stop";

class ScriptRunTitle {
 public:
  explicit ScriptRunTitle(std::string title, RunWatchWindow window = DesktopRunWatchWindow(),
                          std::string_view notice = kRunningScriptNotice);
  ScriptRunTitle(const ScriptRunTitle&) = delete;
  ScriptRunTitle& operator=(const ScriptRunTitle&) = delete;
  // Puts the title back when the run changed it.
  ~ScriptRunTitle();

  // True when the run is to stop: in the window in front, Esc is down now or was pressed since the last poll (a tap
  // between two polls counts), and it was seen up earlier in this run, so a key held since before the run began
  // does not stop it, nor do its repeats.
  bool PollStop();

 private:
  // Reads the queued Esc events not read yet; true when one is a press after Esc was seen up.
  bool FreshPressQueued();

  std::string title_;
  RunWatchWindow window_;
  std::string_view notice_;
  int64_t start_;
  bool armed_ = false;
  size_t queued_read_ = 0;
  bool title_changed_ = false;
};

}  // namespace app
