// The watcher of a script running on the desktop: after a second it tells the user in the window title how to
// stop it, and it reports a fresh press of Esc while the window is in front, which stops the run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace app {

// What the watcher asks of the window; the desktop's answers come from the platform layer.
struct RunWatchWindow {
  std::function<void(std::string_view)> set_title;
  std::function<bool()> in_front;
  std::function<bool()> escape_down;
  // Steady-clock nanoseconds.
  std::function<int64_t()> now;
};

RunWatchWindow DesktopRunWatchWindow();

inline constexpr std::string_view kRunningScriptNotice = " — Running script, press Esc to stop";

class ScriptRunTitle {
 public:
  explicit ScriptRunTitle(std::string title, RunWatchWindow window = DesktopRunWatchWindow());
  ScriptRunTitle(const ScriptRunTitle&) = delete;
  ScriptRunTitle& operator=(const ScriptRunTitle&) = delete;
  // Puts the title back when the run changed it.
  ~ScriptRunTitle();

  // True when the run is to stop: Esc is down now in the window in front, and it was seen up earlier in this run,
  // so a key held since before the run began does not stop it.
  bool PollStop();

 private:
  std::string title_;
  RunWatchWindow window_;
  int64_t start_;
  bool armed_ = false;
  bool title_changed_ = false;
};

}  // namespace app
