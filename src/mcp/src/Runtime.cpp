// The automation runtime: reading the protocol, running queued calls, handing out their input, answering them.
#include "mcp/Runtime.h"

#include <poll.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <thread>
#include <utility>

#include "detail/InputWatcher.h"
#include "detail/ScreenshotFile.h"
#include "mcp/Server.h"
#include "mcp/StdioChannel.h"
#include "mcp/SyntheticInput.h"

namespace mcp {
namespace {

// Runs a client's requests one at a time alongside the host's frame loop. Received bytes become
// queued requests; TakeInputEvents starts the front one, turns it into input events and hands
// these out as they fall due, while CountRenderedFrame reports the frames drawn. Once
// IsReadyToComplete holds, the host answers through one of the CompleteWith methods, which makes
// room for the next request. All state sits in Impl without a lock, so calls must not overlap.
constexpr int64_t kNanosecondsPerMillisecond = 1'000'000;

// Milliseconds covering `nanoseconds`, rounded up, within one sleep's bound.
int64_t WholeMilliseconds(int64_t nanoseconds) {
  // Rounding down would turn the last part of a wait into a zero timeout and a busy loop:
  // 1,500,000 ns gives 2 ms, and 1 ns gives 1 ms.
  return std::clamp((nanoseconds + kNanosecondsPerMillisecond - 1) / kNanosecondsPerMillisecond, int64_t{1},
                    kMaxSleepMs);
}

}  // namespace

// The steady clock never jumps with the wall clock, so deadlines built on it hold.
int64_t SteadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// While a request is active, its input waits in events; when the last event is out, waiting is set
// and the frame count and hold decide when it may be answered.
struct Runtime::Impl {
  // The server's callback captures this, so an Impl must stay at one address; Runtime keeps it
  // behind a unique_ptr.
  Impl(Mode mode, std::function<void(std::string_view)> output, RuntimeClock runtime_clock)
      : clock(std::move(runtime_clock)),
        sink(std::move(output)),
        server([this](std::string_view line) { Write(line); }, mode) {
    if (!clock.now) clock.now = SteadyNanoseconds;
  }

  // The channel wins over the sink, and with neither the line is dropped. StartOn depends on this:
  // it builds the runtime with no sink and puts the channel in afterwards.
  void Write(std::string_view line) {
    if (channel) {
      channel->Write(line);
    } else if (sink) {
      sink(line);
    }
  }

  int64_t Now() const { return clock.now(); }
  HeldInput Held() const { return {.flags = held, .pointer = pointer}; }

  void QueueReleases() {
    for (QueuedInput& release : ReleaseEvents(Held())) events.push_back(release);
  }

  // Leaves events alone, so releases queued by Fail or a quit still go out although no request is
  // active.
  void Finish() {
    active.reset();
    waiting = false;
  }

  // Drops the input not yet handed out and releases what is held, so a half-done drag or chord
  // does not leak into the next request. Needs an active request, and must answer before Finish
  // clears it.
  void Fail(std::string_view message) {
    events.clear();
    QueueReleases();
    server.CompleteError(active->sequence, message);
    Finish();
  }

  // Needs a queued request and no active one. The hold and settle state is reset so that nothing
  // carries over from the request before.
  void StartNext(int32_t width, int32_t height) {
    active = std::move(requests.front());
    requests.pop_front();
    hold_deadline = 0;
    settle_started = false;
    // A quit is answered at once, without waiting for a frame; the host learns of it through
    // TakeQuitRequest.
    if (active->kind == ToolRequestKind::kQuit) {
      QueueReleases();
      ToolOutcome outcome;
      outcome.rendered_frame = rendered_frames;
      server.CompleteText(active->sequence, outcome);
      Finish();
      quit_requested = true;
      return;
    }
    auto expanded = ExpandInputRequest(*active, width, height, Held());
    if (!expanded) {
      Fail(expanded.error());
      return;
    }
    for (QueuedInput& event : *expanded) events.push_back(event);
    // TakeInputEvents begins the wait only after handing something out, so a request without input
    // must begin it here.
    if (events.empty()) WaitForFrame();
  }

  // The target is the count reached so far, so the request is ready at once unless a hold is
  // running; ExtendSettle is what asks for further frames.
  void WaitForFrame() {
    target_frame = rendered_frames;
    waiting = true;
  }

  // Updates the held flags and pointer as each event leaves, so the event carries the state after
  // itself and its movement since the last one.
  InputEvent HandOut(int64_t now) {
    QueuedInput next = events.front();
    events.pop_front();
    // A delay counts from when the previous event was due, not from when it went out, so late
    // frames do not stretch a gesture: two delays of 10 ms end 20 ms after the base even if the
    // first event left at 14 ms. An event without delay restarts the base at now.
    base_time = next.delay_us > 0 ? base_time + next.delay_us * 1000 : now;
    InputEvent& event = next.event;
    held = HeldAfter(held, event);
    event.dx = event.x - pointer.x;
    event.dy = event.y - pointer.y;
    pointer = {event.x, event.y};
    if (event.kind == InputEventKind::kMove) pointer_known = true;
    event.modifiers = held;
    return event;
  }

  bool IsDue(const QueuedInput& next, int64_t now) const {
    return next.delay_us <= 0 || base_time + next.delay_us * 1000 <= now;
  }

  // Waits on standard input and the wake descriptor, so that a message or a wake-up ends the sleep.
  bool WaitForInput(int64_t milliseconds) {
    std::array<pollfd, 2> entries{};
    nfds_t count = 0;
    // A closed input would be readable for ever and end every sleep at once, so it is not polled.
    if (channel && !channel->InputClosed())
      entries[count++] = {.fd = channel->InputFd(), .events = POLLIN, .revents = 0};
    if (wake_fd >= 0) entries[count++] = {.fd = wake_fd, .events = POLLIN, .revents = 0};
    if (count == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
      return false;
    }
    // An interrupted poll returns -1 and counts as not woken; SleepUntilDue then works out the
    // remaining time again.
    return poll(entries.data(), count, static_cast<int>(milliseconds)) > 0;
  }

  RuntimeClock clock;
  std::function<void(std::string_view)> sink;
  std::optional<StdioChannel> channel;
  int wake_fd = -1;
  // Declared after the channel, so that it stops watching before the channel goes.
  std::unique_ptr<detail::InputWatcher> watcher;
  Server server;
  std::deque<ToolRequest> requests;
  std::optional<ToolRequest> active;
  std::deque<QueuedInput> events;
  // In nanoseconds on the runtime clock, like the other times here, while event delays are in
  // microseconds.
  int64_t base_time = 0;
  uint64_t target_frame = 0;
  bool waiting = false;
  int64_t settle_start = 0;
  bool settle_started = false;
  cgmath::Point2<float> pointer;
  // Reflects the events handed out, not those still queued.
  uint32_t held = 0;
  uint64_t rendered_frames = 0;
  int64_t hold_deadline = 0;
  bool quit_requested = false;
  // Until a move has gone out, the pointer is not reported as a known position.
  bool pointer_known = false;
  bool unread_reported = false;
  bool client_seen = false;
};

std::expected<std::unique_ptr<Runtime>, std::string> Runtime::StartStdio(Mode mode) {
  // Checked before standard output is touched, so an unusable input changes nothing.
  if (auto input = StdioChannel::CheckInput(STDIN_FILENO); !input) return std::unexpected(input.error());
  auto output_fd = IsolateProtocolOutput(STDOUT_FILENO, STDERR_FILENO);
  if (!output_fd) return std::unexpected(output_fd.error());
  return StartOn(mode, STDIN_FILENO, *output_fd);
}

// Takes over output_fd and closes it when the channel cannot be opened; input_fd is left open for
// the caller.
std::expected<std::unique_ptr<Runtime>, std::string> Runtime::StartOn(Mode mode, int input_fd, int output_fd) {
  auto channel = StdioChannel::Open(input_fd, output_fd);
  if (!channel) {
    close(output_fd);
    return std::unexpected(channel.error());
  }
  auto runtime = std::make_unique<Runtime>(mode, nullptr);
  runtime->impl_->channel.emplace(std::move(*channel));
  return runtime;
}

Runtime::Runtime(Mode mode, std::function<void(std::string_view)> output, RuntimeClock clock)
    : impl_(std::make_unique<Impl>(mode, std::move(output), std::move(clock))) {}

Runtime::~Runtime() = default;

void Runtime::PollInput() {
  Impl& impl = *impl_;
  if (impl.channel) impl.channel->ReadAvailable([this](std::string_view bytes) { AcceptBytes(bytes); });
  // After the end of input the descriptor stays readable; the watcher is not re-armed then, or it would spin.
  if (impl.watcher && !InputClosed()) impl.watcher->Rearm();
  Flush();
}

void Runtime::AcceptBytes(std::string_view bytes) {
  Impl& impl = *impl_;
  if (!bytes.empty()) impl.client_seen = true;
  impl.server.Receive(bytes);
  for (ToolRequest& request : impl.server.TakeRequests()) impl.requests.push_back(std::move(request));
}

void Runtime::Flush() {
  Impl& impl = *impl_;
  if (!impl.channel) return;
  // The flag keeps the warning to one, though Flush runs on every poll and sleep.
  if (impl.channel->Flush() == StdioChannel::OutputState::kClosedUnread && !impl.unread_reported) {
    impl.unread_reported = true;
    spdlog::warn("The MCP client stopped reading: more than {} MiB of answers waited, so its output is closed.",
                 StdioChannel::kMaxUnwritten >> 20);
  }
}

// Call once per frame. With two moves and a button press due, the first call returns both moves
// and the next call the press, so the application sees a frame between them.
std::vector<InputEvent> Runtime::TakeInputEvents(int32_t width, int32_t height) {
  Impl& impl = *impl_;
  if (!impl.active && !impl.requests.empty()) impl.StartNext(width, height);
  std::vector<InputEvent> due;
  // Read once, so the whole batch is judged against the same moment.
  const int64_t now = impl.Now();
  while (!impl.events.empty() && impl.IsDue(impl.events.front(), now)) {
    const InputEventKind kind = impl.events.front().event.kind;
    // Moves and characters go out together; every other kind, and every change of kind, waits for the next frame.
    if (!due.empty() && (kind != due.back().kind || (kind != InputEventKind::kMove && kind != InputEventKind::kChar))) {
      break;
    }
    due.push_back(impl.HandOut(now));
  }
  // Releases left by a failed request go out with no request active, and then there is nothing to
  // wait for.
  if (impl.events.empty() && !due.empty() && impl.active) impl.WaitForFrame();
  return due;
}

void Runtime::CountRenderedFrame() {
  ++impl_->rendered_frames;
}

bool Runtime::IsReadyToComplete() const {
  const Impl& impl = *impl_;
  return impl.active && impl.events.empty() && impl.waiting && impl.rendered_frames >= impl.target_frame &&
         impl.Now() >= impl.hold_deadline;
}

// Each true result asks for one more frame before the request is ready again. The first call
// starts the timer and extends even when the limit is 0; with a limit of 100, a call 100 ms later
// returns false and the caller should answer.
bool Runtime::ExtendSettle(int64_t limit_ms) {
  Impl& impl = *impl_;
  if (!IsReadyToComplete()) return false;
  const int64_t now = impl.Now();
  if (!impl.settle_started) {
    impl.settle_started = true;
    impl.settle_start = now;
  } else if (now - impl.settle_start >= limit_ms * kNanosecondsPerMillisecond) {
    return false;
  }
  impl.target_frame = impl.rendered_frames + 1;
  impl.waiting = true;
  return true;
}

bool Runtime::WantsCapture() const {
  if (!IsReadyToComplete()) return false;
  const ToolRequest& request = *impl_->active;
  return request.kind == ToolRequestKind::kScreenshot || request.capture;
}

// Counts from now and replaces an earlier hold. StartNext clears it, so call it once the request
// is active.
void Runtime::HoldFor(int32_t milliseconds) {
  impl_->hold_deadline = impl_->Now() + int64_t{milliseconds} * kNanosecondsPerMillisecond;
}

// Returning now means there is work to do and no sleep: a request to start, a frame to draw or an
// answer to give. Otherwise the next event or the end of the hold counts, but never later than the
// frame deadline.
int64_t Runtime::DueTime(int64_t frame_deadline_ns) const {
  const Impl& impl = *impl_;
  const int64_t now = impl.Now();
  if (!impl.active) return impl.requests.empty() ? frame_deadline_ns : now;
  if (!impl.events.empty()) {
    const QueuedInput& next = impl.events.front();
    const int64_t due = next.delay_us > 0 ? impl.base_time + next.delay_us * 1000 : now;
    return std::min(due, frame_deadline_ns);
  }
  if (impl.waiting && impl.rendered_frames >= impl.target_frame && impl.hold_deadline > now) {
    return std::min(impl.hold_deadline, frame_deadline_ns);
  }
  return now;
}

// Flushes first so that answers do not sit through the sleep. The loop is needed because one wait
// is capped at kMaxSleepMs and can end early.
void Runtime::SleepUntilDue(int64_t frame_deadline_ns) {
  Impl& impl = *impl_;
  Flush();
  const int64_t due = DueTime(frame_deadline_ns);
  for (int64_t now = impl.Now(); now < due; now = impl.Now()) {
    const int64_t milliseconds = WholeMilliseconds(due - now);
    const bool woken = impl.clock.wait ? impl.clock.wait(milliseconds) : impl.WaitForInput(milliseconds);
    if (woken) return;
  }
}

void Runtime::WakeOn(int fd) {
  impl_->wake_fd = fd;
}

std::expected<void, std::string> Runtime::WakeLoopOnInput(std::function<void()> wake) {
  Impl& impl = *impl_;
  if (!impl.channel || impl.watcher) return {};
  auto watcher = detail::InputWatcher::Start(impl.channel->InputFd(), std::move(wake));
  if (!watcher) return std::unexpected(watcher.error());
  impl.watcher = std::move(*watcher);
  return {};
}

// Bytes left on a closed output can never be written, so they do not count; otherwise the runtime
// would never become idle.
bool Runtime::IsIdle() const {
  const Impl& impl = *impl_;
  const bool written =
      !impl.channel || impl.channel->Output() != StdioChannel::OutputState::kOpen || impl.channel->Unwritten() == 0;
  return !impl.active && impl.requests.empty() && impl.events.empty() && written;
}

// Reading the request clears it, so each quit is seen once.
bool Runtime::TakeQuitRequest() {
  return std::exchange(impl_->quit_requested, false);
}

// The pointer refers to the runtime's own copy and is valid only until the request is answered.
const ToolRequest* Runtime::ActiveRequest() const {
  return impl_->active ? &*impl_->active : nullptr;
}

uint64_t Runtime::RenderedFrames() const {
  return impl_->rendered_frames;
}

std::optional<cgmath::Point2<float>> Runtime::KnownPointerPosition() const {
  if (!impl_->pointer_known) return std::nullopt;
  return impl_->pointer;
}

size_t Runtime::QueuedRequests() const {
  return impl_->requests.size();
}

bool Runtime::HasClient() const {
  return impl_->client_seen;
}

bool Runtime::InputClosed() const {
  return impl_->channel && impl_->channel->InputClosed();
}

void Runtime::CompleteWithState(const ToolOutcome& outcome) {
  Impl& impl = *impl_;
  if (!impl.active) return;
  impl.server.CompleteText(impl.active->sequence, outcome);
  impl.Finish();
}

// Only a screenshot request with a path writes a file; other captures go into the answer alone.
void Runtime::CompleteWithScreenshot(const std::vector<uint8_t>& png, const ToolOutcome& outcome) {
  Impl& impl = *impl_;
  if (!impl.active) return;
  ToolOutcome answered = outcome;
  if (impl.active->kind == ToolRequestKind::kScreenshot && !impl.active->path.empty()) {
    auto saved = detail::WriteScreenshotFile(impl.active->path, png);
    if (!saved) {
      // This already answers and finishes the request, so going on would answer it twice.
      CompleteWithError(saved.error());
      return;
    }
    answered.saved_path = std::move(*saved);
  }
  impl.server.CompleteImage(impl.active->sequence, png, answered);
  impl.Finish();
}

void Runtime::CompleteWithError(std::string_view message) {
  Impl& impl = *impl_;
  if (!impl.active) return;
  impl.Fail(message);
}

// Drops unplayed input and returns the releases for the host to apply itself, then answers the
// active request and the queued ones in order.
std::vector<InputEvent> Runtime::Shutdown() {
  Impl& impl = *impl_;
  impl.events.clear();
  impl.QueueReleases();
  std::vector<InputEvent> releases;
  while (!impl.events.empty()) {
    InputEvent event = impl.events.front().event;
    impl.events.pop_front();
    impl.held = HeldAfter(impl.held, event);
    event.modifiers = impl.held;
    releases.push_back(event);
  }
  if (impl.active) impl.server.CompleteError(impl.active->sequence, kShuttingDown);
  for (const ToolRequest& request : impl.requests) impl.server.CompleteError(request.sequence, kShuttingDown);
  // Must follow the answers, since it clears the active request whose sequence they need.
  impl.Finish();
  impl.requests.clear();
  if (impl.channel) {
    // Gives the client up to a second to read the last answers; ending the output comes after
    // that, or they would be cut off.
    impl.channel->FlushWithin(std::chrono::seconds(1));
    impl.channel->EndOutput();
  }
  return releases;
}

}  // namespace mcp
