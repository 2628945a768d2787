// A thread that calls a wake-up when a descriptor becomes readable, so that a frame loop resting in the window
// toolkit's wait hears protocol input. After each wake-up it waits to be re-armed by the reader, which re-arms once it
// has read what was waiting; a descriptor that stays readable therefore wakes the loop once per read, not in a spin.
#pragma once

#include <condition_variable>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace mcp::detail {

class InputWatcher {
 public:
  // Watches `fd` (not owned) from a new thread; `wake` runs on that thread.
  [[nodiscard]] static std::expected<std::unique_ptr<InputWatcher>, std::string> Start(int fd,
                                                                                       std::function<void()> wake);
  ~InputWatcher();
  InputWatcher(const InputWatcher&) = delete;
  InputWatcher& operator=(const InputWatcher&) = delete;

  // The reader took what was waiting: the next readability wakes the loop again.
  void Rearm();

 private:
  InputWatcher(int fd, int stop_read, int stop_write, std::function<void()> wake);
  void Watch();

  int fd_;
  int stop_read_;
  int stop_write_;
  std::function<void()> wake_;
  std::mutex mutex_;
  std::condition_variable rearmed_;
  bool armed_ = true;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace mcp::detail
