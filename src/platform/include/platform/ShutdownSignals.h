// Orderly shutdown on SIGTERM, SIGINT and SIGHUP. The first of them is only noted: it wakes the window's loop and
// makes a descriptor readable, and the program then stops its work and ends the way it does when asked to quit. A
// second one while that runs ends the process at once, as the signal's default action does.
#pragma once

#include <expected>
#include <memory>
#include <string>

namespace platform {

class ShutdownSignalCatcher {
 public:
  // Installs the handlers and starts the thread that wakes the window. A signal the process was started with
  // ignored (SIGHUP under nohup) stays ignored. At most one catcher lives at a time.
  [[nodiscard]] static std::expected<std::unique_ptr<ShutdownSignalCatcher>, std::string> Start();
  ShutdownSignalCatcher(const ShutdownSignalCatcher&) = delete;
  ShutdownSignalCatcher& operator=(const ShutdownSignalCatcher&) = delete;
  // Puts back the earlier handlers and ends the thread.
  ~ShutdownSignalCatcher();

 private:
  struct Impl;
  explicit ShutdownSignalCatcher(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The number of the first shutdown signal caught since the catcher started, 0 before any.
[[nodiscard]] int ShutdownSignal();
// Readable, and readable from then on, once a shutdown signal was caught, so that a wait on other descriptors ends
// with it; -1 while no catcher lives.
[[nodiscard]] int ShutdownSignalFd();

}  // namespace platform
