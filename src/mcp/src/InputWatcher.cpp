// The protocol input's watcher thread, which wakes a resting frame loop when a client writes.
#include "detail/InputWatcher.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace mcp::detail {

// Makes the stop pipe and starts the thread. The thread rests until armed and then calls `wake`
// from its own side, so the callback must be fit to run off the caller's thread.
std::expected<std::unique_ptr<InputWatcher>, std::string> InputWatcher::Start(int fd, std::function<void()> wake) {
  std::array<int, 2> stop{};
  if (pipe2(stop.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
    return std::unexpected(std::string("could not make the input watcher's pipe: ") + std::strerror(errno));
  }
  // From here the watcher owns both pipe ends. If the thread fails to start, its destructor closes
  // them and skips the join, since thread_ is not joinable.
  std::unique_ptr<InputWatcher> watcher(new InputWatcher(fd, stop[0], stop[1], std::move(wake)));
  try {
    // The raw pointer stays valid because the destructor joins the thread before any member goes
    // away.
    watcher->thread_ = std::thread([raw = watcher.get()] { raw->Watch(); });
  } catch (const std::system_error& failure) {
    return std::unexpected(std::string("could not start the input watcher: ") + failure.what());
  }
  return watcher;
}

InputWatcher::InputWatcher(int fd, int stop_read, int stop_write, std::function<void()> wake)
    : fd_(fd), stop_read_(stop_read), stop_write_(stop_write), wake_(std::move(wake)) {}

InputWatcher::~InputWatcher() {
  if (thread_.joinable()) {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    // The thread may be resting in either of two places: the notification ends the wait on the
    // condition variable, and the byte written below ends the poll.
    rearmed_.notify_one();
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(stop_write_, &byte, 1);
    thread_.join();
  }
  close(stop_read_);
  close(stop_write_);
}

// Allows one more wake. Calls made before the thread gets to it merge into one, because armed_ is
// a flag and not a count.
void InputWatcher::Rearm() {
  {
    const std::lock_guard lock(mutex_);
    armed_ = true;
  }
  rearmed_.notify_one();
}

void InputWatcher::Watch() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      // Without this wait, input that is still unread would make poll return at once and the
      // thread would spin.
      rearmed_.wait(lock, [this] { return armed_ || stopping_; });
      if (stopping_) return;
    }
    std::array<pollfd, 2> entries{
        {{.fd = fd_, .events = POLLIN, .revents = 0}, {.fd = stop_read_, .events = POLLIN, .revents = 0}}};
    if (poll(entries.data(), entries.size(), -1) < 0) {
      // An interrupted poll leaves armed_ set, so the next round goes straight back to polling.
      if (errno == EINTR) continue;
      return;
    }
    if (entries[1].revents != 0) return;
    if (entries[0].revents == 0) continue;
    {
      // Disarmed before the callback and not after it, or a Rearm made while the callback runs
      // would be wiped out. The lock is released first, so the callback may itself call Rearm.
      const std::lock_guard lock(mutex_);
      armed_ = false;
    }
    wake_();
  }
}

}  // namespace mcp::detail
