// The automation protocol's byte channel on standard input and output: input is read without ever blocking, and
// output goes to a private duplicate of standard output, written without blocking from a queue, so a client that
// stops reading never stalls the program.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace mcp {

class StdioChannel {
 public:
  // Reads are at most this long.
  static constexpr size_t kReadChunk = 8192;
  // A client leaving this much unread is taken to be gone.
  static constexpr size_t kMaxUnwritten = size_t{512} << 20;

  enum class OutputState : uint8_t {
    kOpen,
    // The client closed its end (EPIPE or ECONNRESET) or the output failed otherwise.
    kClosed,
    // The client left more than the bound unread.
    kClosedUnread,
  };

  // Takes the input descriptor, which must be a pipe or a socket, and the protocol's own output descriptor, which
  // the channel owns from then on.
  // Ignores SIGPIPE, so a closed client shows as a failed write.
  [[nodiscard]] static std::expected<StdioChannel, std::string> Open(int input_fd, int output_fd,
                                                                     size_t max_unwritten = kMaxUnwritten);

  // "MCP input must be a pipe" unless the descriptor is a pipe or a socket.
  [[nodiscard]] static std::expected<void, std::string> CheckInput(int input_fd);

  StdioChannel(StdioChannel&& other) noexcept;
  StdioChannel& operator=(StdioChannel&&) = delete;
  ~StdioChannel();

  // Hands everything waiting on the input to the callback, in reads of at most kReadChunk bytes, without blocking.
  // End of input or a failed read closes input for good.
  void ReadAvailable(const std::function<void(std::string_view)>& receive);
  [[nodiscard]] bool InputClosed() const { return input_closed_; }

  // Queues bytes for the output; nothing is written until Flush.
  void Write(std::string_view bytes);
  // Writes what the output takes now.
  OutputState Flush();
  // Flushes, waiting for room, until everything is written or the time is up.
  OutputState FlushWithin(std::chrono::milliseconds limit);
  // Drops what is unwritten and closes the output; the client sees the end of its input.
  void EndOutput() {
    if (output_state_ == OutputState::kOpen) CloseOutput(OutputState::kClosed);
  }
  [[nodiscard]] OutputState Output() const { return output_state_; }
  [[nodiscard]] size_t Unwritten() const { return queue_.size() - written_; }
  [[nodiscard]] int InputFd() const { return input_fd_; }

 private:
  StdioChannel(int input_fd, int output_fd, size_t max_unwritten)
      : input_fd_(input_fd), output_fd_(output_fd), max_unwritten_(max_unwritten) {}
  void CloseOutput(OutputState state);

  int input_fd_;
  int output_fd_;
  size_t max_unwritten_;
  bool input_closed_ = false;
  OutputState output_state_ = OutputState::kOpen;
  std::string queue_;
  // Bytes at the front of the queue already written.
  size_t written_ = 0;
};

// Makes the process's standard output a copy of standard error and returns a private, close-on-exec duplicate of
// the old standard output, so only the protocol writes there; "could not isolate the MCP protocol stream" on failure.
[[nodiscard]] std::expected<int, std::string> IsolateProtocolOutput(int output_fd = 1, int error_fd = 2);

}  // namespace mcp
