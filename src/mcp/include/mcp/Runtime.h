// The automation runtime: it feeds standard input to the protocol server, runs the queued tool calls one at a time,
// hands out their synthetic input as it falls due, answers each call once a rendered frame shows its effect, and
// paces the frame loop while calls run. The bridge drives it from the frame callback; its one thread only watches the
// input, so that a loop resting between calls wakes when a client writes.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "mcp/InputEvent.h"
#include "mcp/Mode.h"
#include "mcp/ToolOutcome.h"
#include "mcp/ToolRequest.h"

namespace mcp {

// Sleeps in whole milliseconds are at most a day long.
inline constexpr int64_t kMaxSleepMs = 86'400'000;

// The answer of every call the program ends before answering.
inline constexpr std::string_view kShuttingDown = "application is shutting down";

struct RuntimeClock {
  // Monotonic nanoseconds.
  std::function<int64_t()> now;
  // Waits at most the milliseconds; true when it ended early because protocol input arrived. When empty, the
  // runtime waits on its standard input.
  std::function<bool(int64_t milliseconds)> wait;
};

[[nodiscard]] int64_t SteadyNanoseconds();
[[nodiscard]] inline int64_t SteadyMilliseconds() {
  return SteadyNanoseconds() / 1'000'000;
}

class Runtime {
 public:
  // Serves the protocol on standard input and a private duplicate of standard output; everything else the process
  // writes to standard output goes to standard error from then on.
  [[nodiscard]] static std::expected<std::unique_ptr<Runtime>, std::string> StartStdio(Mode mode);
  // Serves the protocol on a pipe or socket and an output descriptor, which the runtime owns from then on.
  [[nodiscard]] static std::expected<std::unique_ptr<Runtime>, std::string> StartOn(Mode mode, int input_fd,
                                                                                    int output_fd);
  // A runtime without standard input: bytes arrive through AcceptBytes and every line goes to `output`.
  Runtime(Mode mode, std::function<void(std::string_view)> output, RuntimeClock clock = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Reads everything standard input holds without blocking, then writes what output the client takes.
  void PollInput();
  void AcceptBytes(std::string_view bytes);
  // Writes what the client takes of the answers so far; a client that left too much unread loses its output.
  void Flush();

  // Starts the next queued call when none is active and hands out the synthetic events due now; coordinates refer
  // to a capture of width x height pixels.
  [[nodiscard]] std::vector<InputEvent> TakeInputEvents(int32_t width, int32_t height);
  void CountRenderedFrame();
  [[nodiscard]] bool IsReadyToComplete() const;
  // Asks for one more frame while the interface settles, until `limit_ms` after the first ask.
  bool ExtendSettle(int64_t limit_ms);
  [[nodiscard]] bool WantsCapture() const;
  // The active call is not complete before this many milliseconds from now.
  void HoldFor(int32_t milliseconds);
  // When the loop should run its next frame: now when work waits, the next due event or hold, else the deadline.
  [[nodiscard]] int64_t DueTime(int64_t frame_deadline_ns) const;
  // Sleeps until DueTime, or until protocol input arrives or the wake descriptor becomes readable.
  void SleepUntilDue(int64_t frame_deadline_ns);
  // A descriptor whose readability also ends the sleeps on standard input (the shutdown signals'); -1 for none.
  void WakeOn(int fd);
  // Calls `wake` from a watcher thread when protocol input arrives, once per read of it; nothing without a channel.
  std::expected<void, std::string> WakeLoopOnInput(std::function<void()> wake);
  // No call runs or waits, no synthetic input is due and every answer is written: the loop may rest until input.
  [[nodiscard]] bool IsIdle() const;
  // Whether a quit call was answered since the last take.
  bool TakeQuitRequest();

  [[nodiscard]] const ToolRequest* ActiveRequest() const;
  [[nodiscard]] uint64_t RenderedFrames() const;
  // Empty until a pointer move was handed out.
  [[nodiscard]] std::optional<cgmath::Point2<float>> KnownPointerPosition() const;
  // Calls received and not started yet.
  [[nodiscard]] size_t QueuedRequests() const;
  [[nodiscard]] bool InputClosed() const;
  // Some protocol input arrived.
  [[nodiscard]] bool HasClient() const;

  // Each answers the active call and ends it; nothing happens without one.
  void CompleteWithState(const ToolOutcome& outcome);
  // A screenshot call with a path also writes the image there, beside and then over any file of that name.
  void CompleteWithScreenshot(const std::vector<uint8_t>& png, const ToolOutcome& outcome);
  // Also drops the call's pending input and releases every held key and button.
  void CompleteWithError(std::string_view message);

  // Answers every outstanding call with kShuttingDown, returns the events that release what synthetic input holds
  // down, and closes the protocol output.
  [[nodiscard]] std::vector<InputEvent> Shutdown();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace mcp
