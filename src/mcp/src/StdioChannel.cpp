// The protocol's byte channel on standard input and output, read and written without blocking.
#include "mcp/StdioChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <utility>

namespace mcp {

// Moves protocol bytes over two file descriptors for a caller that polls. Open checks that input
// is a pipe or socket and makes output non-blocking; ReadAvailable then passes on whatever has
// arrived, Write only queues, and Flush or FlushWithin sends. Queue bytes before `written_` are
// already sent. The output goes from open to a closed state once, after which Write and Flush send
// nothing more. IsolateProtocolOutput gives the protocol a descriptor of its own, so it has to run
// before Open is handed that descriptor.
std::expected<void, std::string> StdioChannel::CheckInput(int input_fd) {
  struct stat info {};
  // A terminal, a file or /dev/null would make the protocol read stale or blocking input.
  if (fstat(input_fd, &info) != 0 || !(S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) {
    return std::unexpected("MCP input must be a pipe");
  }
  return {};
}

std::expected<StdioChannel, std::string> StdioChannel::Open(int input_fd, int output_fd, size_t max_unwritten) {
  if (auto input = CheckInput(input_fd); !input) return std::unexpected(input.error());
  // This holds for the whole process. Without it, writing to a client that has gone would end the
  // process; with it, write fails with EPIPE and Flush closes the output.
  signal(SIGPIPE, SIG_IGN);
  // Output never blocks; whatever the client does not take now stays queued.
  const int flags = fcntl(output_fd, F_GETFL);
  if (flags < 0 || fcntl(output_fd, F_SETFL, flags | O_NONBLOCK) != 0) {
    return std::unexpected("could not isolate the MCP protocol stream");
  }
  return StdioChannel(input_fd, output_fd, max_unwritten);
}

StdioChannel::StdioChannel(StdioChannel&& other) noexcept
    : input_fd_(std::exchange(other.input_fd_, -1)),
      output_fd_(std::exchange(other.output_fd_, -1)),
      max_unwritten_(other.max_unwritten_),
      input_closed_(other.input_closed_),
      output_state_(other.output_state_),
      queue_(std::move(other.queue_)),
      written_(std::exchange(other.written_, 0)) {}

// CloseOutput closes the descriptor but keeps its number, so the state is tested to avoid closing
// a number that may since belong to another file. The input descriptor is left open.
StdioChannel::~StdioChannel() {
  if (output_fd_ >= 0 && output_state_ == OutputState::kOpen) close(output_fd_);
}

void StdioChannel::ReadAvailable(const std::function<void(std::string_view)>& receive) {
  std::array<char, kReadChunk> buffer;
  while (!input_closed_ && input_fd_ >= 0) {
    pollfd entry{.fd = input_fd_, .events = POLLIN, .revents = 0};
    if (poll(&entry, 1, 0) < 0) {
      if (errno == EINTR) continue;
      input_closed_ = true;
      return;
    }
    if ((entry.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) return;
    int waiting = 0;
    // The input descriptor may be a blocking one, so the read below asks for no more than FIONREAD
    // reports as waiting.
    if (ioctl(input_fd_, FIONREAD, &waiting) != 0 || waiting <= 0) {
      // Readable with nothing waiting is the end of input.
      input_closed_ = true;
      return;
    }
    const ssize_t count = read(input_fd_, buffer.data(), std::min<size_t>(static_cast<size_t>(waiting), kReadChunk));
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count <= 0) {
      input_closed_ = true;
      return;
    }
    receive(std::string_view(buffer.data(), static_cast<size_t>(count)));
  }
}

// Sends nothing itself. A client that lets the unwritten bytes pass the bound loses the channel,
// queue included, which keeps memory bounded.
void StdioChannel::Write(std::string_view bytes) {
  if (output_state_ != OutputState::kOpen) return;
  queue_.append(bytes);
  if (Unwritten() > max_unwritten_) CloseOutput(OutputState::kClosedUnread);
}

StdioChannel::OutputState StdioChannel::Flush() {
  while (output_state_ == OutputState::kOpen && Unwritten() > 0) {
    const ssize_t count = write(output_fd_, queue_.data() + written_, Unwritten());
    if (count > 0) {
      written_ += static_cast<size_t>(count);
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    CloseOutput(OutputState::kClosed);
  }
  // Keep the queue's storage, dropping the written front once it is all written or has grown large.
  if (written_ == queue_.size()) {
    queue_.clear();
    written_ = 0;
  } else if (written_ > kReadChunk * 16) {
    // Erasing moves the unsent rest to the front, so it waits until more than 16 chunks lie behind
    // it instead of happening after each partial flush.
    queue_.erase(0, written_);
    written_ = 0;
  }
  return output_state_;
}

StdioChannel::OutputState StdioChannel::FlushWithin(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (Flush() == OutputState::kOpen && Unwritten() > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd entry{.fd = output_fd_, .events = POLLOUT, .revents = 0};
    // An interrupted poll goes round again with the time that is left, so signals don't extend the
    // limit.
    if (poll(&entry, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
  }
  return output_state_;
}

void StdioChannel::CloseOutput(OutputState state) {
  output_state_ = state;
  std::string().swap(queue_);
  written_ = 0;
  if (output_fd_ >= 0) close(output_fd_);
}

std::expected<int, std::string> IsolateProtocolOutput(int output_fd, int error_fd) {
  // Text already buffered in stdout must leave before the descriptor is redirected, or it would
  // come out on the error stream later.
  if (output_fd == 1) std::fflush(stdout);
  // The copy is numbered 3 or higher, clear of the standard descriptors, and closes on exec so
  // that child programs don't inherit it. After the dup2, writes to `output_fd` land where
  // `error_fd` points.
  const int protocol_fd = fcntl(output_fd, F_DUPFD_CLOEXEC, 3);
  if (protocol_fd < 0 || dup2(error_fd, output_fd) < 0) {
    if (protocol_fd >= 0) close(protocol_fd);
    return std::unexpected("could not isolate the MCP protocol stream");
  }
  return protocol_fd;
}

}  // namespace mcp
