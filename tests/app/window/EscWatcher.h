// A user at the keyboard while a script, a plugin command or a tool's kernel work holds the window: another
// connection to the X server, on a thread of its own, since the program reads no events until the run returns.
#pragma once

#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "AppWindowFixture.h"
#include "app/ScriptRunTitle.h"

namespace app::window_test {

class EscWatcher {
 public:
  using Clock = std::chrono::steady_clock;

  // Waits until the window's title carries the running notice, then taps Esc as quickly as a user does, often
  // quicker than the time between the run's two looks at the key.
  explicit EscWatcher(std::string title, std::string_view notice = kRunningScriptNotice) {
    thread_ = std::thread([this, title = std::move(title), notice] {
      using namespace std::chrono_literals;
      auto driver = xtest::XTestDriver::Open();
      if (!driver) return;
      const auto give_up = Clock::now() + 20s;
      while (Clock::now() < give_up) {
        if (driver->WindowOrigin(title + std::string(notice))) {
          pressed_at_ = Clock::now();
          saw_notice_ = true;
          driver->PressKey(XK_Escape);
          driver->Sync();
          std::this_thread::sleep_for(30ms);
          driver->ReleaseKey(XK_Escape);
          driver->Sync();
          return;
        }
        std::this_thread::sleep_for(20ms);
      }
    });
  }
  ~EscWatcher() {
    if (thread_.joinable()) thread_.join();
  }
  EscWatcher(const EscWatcher&) = delete;
  EscWatcher& operator=(const EscWatcher&) = delete;

  bool SawNotice() {
    if (thread_.joinable()) thread_.join();
    return saw_notice_;
  }
  // When Esc went down; set once SawNotice() is true.
  Clock::time_point PressedAt() {
    if (thread_.joinable()) thread_.join();
    return pressed_at_;
  }

 private:
  std::atomic<bool> saw_notice_ = false;
  Clock::time_point pressed_at_{};
  std::thread thread_;
};

}  // namespace app::window_test
