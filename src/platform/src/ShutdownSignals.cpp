// The shutdown signals' handler, which notes the first signal and writes a byte to a pipe and does nothing else a
// signal handler may not, and the thread that turns that byte into a wake-up of the window's loop.
#include "platform/ShutdownSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string_view>
#include <system_error>
#include <thread>

#include "foundation/parallel/StopToken.h"
#include "platform/Window.h"

namespace platform {
namespace {

constexpr std::array<int, 3> kShutdownSignals{SIGTERM, SIGINT, SIGHUP};

// All the handler touches; lock-free atomics are safe to use in it.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> caught_signal{0};
std::atomic<int> pipe_read_fd{-1};
std::atomic<int> pipe_write_fd{-1};

void OnShutdownSignal(int number) {
  int none = 0;
  if (!caught_signal.compare_exchange_strong(none, number)) {
    // A second signal while the first one's shutdown runs: the default action, now. The signal is blocked while
    // its handler runs, so the raised one is delivered as the handler returns.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(number, &fallback, nullptr);
    raise(number);
    return;
  }
  // Runs in progress stop at their next check, on whichever thread their work is.
  parallel::NoteShutdown();
  const int saved_errno = errno;
  const char byte = 1;
  // The pipe never blocks the handler; a full pipe is readable already, which is all the byte is for.
  [[maybe_unused]] const ssize_t written = write(pipe_write_fd.load(), &byte, 1);
  errno = saved_errno;
}

// Waits for the pipe's first byte, a signal's or the catcher's end, and wakes the window for a signal. The byte
// stays in the pipe, so that the descriptor reads as readable from then on.
void WakeWindowOnSignal(int read_fd) {
  pollfd entry{.fd = read_fd, .events = POLLIN, .revents = 0};
  while (poll(&entry, 1, -1) < 0 && errno == EINTR) {
  }
  if (caught_signal.load() != 0) WakeUp();
}

std::string SystemError(std::string_view what, int code) {
  return std::string(what) + ": " + std::strerror(code);
}

}  // namespace

struct ShutdownSignalCatcher::Impl {
  int read_fd = -1;
  int write_fd = -1;
  std::thread watcher;
  std::array<struct sigaction, kShutdownSignals.size()> previous{};
  std::array<bool, kShutdownSignals.size()> installed{};

  ~Impl() {
    for (size_t i = 0; i < kShutdownSignals.size(); ++i) {
      if (installed[i]) sigaction(kShutdownSignals[i], &previous[i], nullptr);
    }
    if (watcher.joinable()) {
      const char byte = 0;
      [[maybe_unused]] const ssize_t written = write(write_fd, &byte, 1);
      watcher.join();
    }
    pipe_write_fd.store(-1);
    pipe_read_fd.store(-1);
    close(read_fd);
    close(write_fd);
  }
};

ShutdownSignalCatcher::ShutdownSignalCatcher(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ShutdownSignalCatcher::~ShutdownSignalCatcher() = default;

std::expected<std::unique_ptr<ShutdownSignalCatcher>, std::string> ShutdownSignalCatcher::Start() {
  std::array<int, 2> fds{};
  if (pipe2(fds.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
    return std::unexpected(SystemError("could not make the shutdown signals' pipe", errno));
  }
  auto impl = std::make_unique<Impl>();
  impl->read_fd = fds[0];
  impl->write_fd = fds[1];
  caught_signal.store(0);
  parallel::NoteShutdown(false);
  pipe_read_fd.store(fds[0]);
  pipe_write_fd.store(fds[1]);
  try {
    impl->watcher = std::thread(WakeWindowOnSignal, fds[0]);
  } catch (const std::system_error& failure) {
    return std::unexpected(SystemError("could not start the shutdown signals' watcher", failure.code().value()));
  }

  struct sigaction action {};
  action.sa_handler = OnShutdownSignal;
  sigemptyset(&action.sa_mask);
  for (const int number : kShutdownSignals) sigaddset(&action.sa_mask, number);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < kShutdownSignals.size(); ++i) {
    if (sigaction(kShutdownSignals[i], nullptr, &impl->previous[i]) != 0) continue;
    const bool ignored = (impl->previous[i].sa_flags & SA_SIGINFO) == 0 && impl->previous[i].sa_handler == SIG_IGN;
    if (ignored) continue;
    impl->installed[i] = sigaction(kShutdownSignals[i], &action, nullptr) == 0;
  }
  return std::unique_ptr<ShutdownSignalCatcher>(new ShutdownSignalCatcher(std::move(impl)));
}

int ShutdownSignal() {
  return caught_signal.load();
}

int ShutdownSignalFd() {
  return pipe_read_fd.load();
}

}  // namespace platform
