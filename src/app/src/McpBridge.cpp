// The bridge's frame cycle: starting, polling with dispatch of synthetic input, capture planning, pacing and
// shut-down; and synthetic input events as window events.
#include "app/McpBridge.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>

#include "application/presentation/PresentationState.h"
#include "application/session/DocumentSession.h"
#include "application/session/InputOutcome.h"
#include "detail/BridgeState.h"
#include "platform/ShutdownSignals.h"
#include "platform/Window.h"

namespace app {

namespace {

using platform::EventType;

// Turns calls from an automation client into window events and decides when each call may be
// answered. In a frame, Poll reads the client's input, dispatches the events of the active request
// and runs its command; PlanCaptures then decides whether the frame completes the request, takes a
// screenshot or is recorded, and EndFrame paces the loop. Request sequence numbers keep the
// per-request steps from running twice while a request stays active over several frames. Without a
// runtime, polling, planning and pacing do nothing.
EventType WindowEventType(mcp::InputEventKind kind) {
  switch (kind) {
    case mcp::InputEventKind::kMove:
      return EventType::kMouseMove;
    case mcp::InputEventKind::kButtonDown:
      return EventType::kMouseDown;
    case mcp::InputEventKind::kButtonUp:
      return EventType::kMouseUp;
    case mcp::InputEventKind::kScroll:
      return EventType::kMouseScroll;
    case mcp::InputEventKind::kKeyDown:
      return EventType::kKeyDown;
    case mcp::InputEventKind::kKeyUp:
      return EventType::kKeyUp;
    case mcp::InputEventKind::kChar:
      return EventType::kChar;
  }
  return EventType::kInvalid;
}

// The runtime numbers middle before right; the window the other way round.
int32_t WindowButton(uint32_t button) {
  switch (button) {
    case mcp::kButtonLeft:
      return platform::kMouseLeft;
    case mcp::kButtonMiddle:
      return platform::kMouseMiddle;
    case mcp::kButtonRight:
      return platform::kMouseRight;
    default:
      return platform::kMouseInvalid;
  }
}

// The key flags stay; the held buttons move up to the window's button bits.
uint32_t WindowModifiers(uint32_t held) {
  // Only the low four bits pass through unchanged. With bit 0 and the right button held, the
  // result is 1 combined with kModifierRightButton; the runtime's own button bits are dropped.
  uint32_t modifiers = held & 0xF;
  if (held & mcp::kHeldLeftButton) modifiers |= platform::kModifierLeftButton;
  if (held & mcp::kHeldRightButton) modifiers |= platform::kModifierRightButton;
  if (held & mcp::kHeldMiddleButton) modifiers |= platform::kModifierMiddleButton;
  return modifiers;
}

// Keys outside the digit, letter and function ranges, searched in turn by WindowKey. The array
// size is written out, so a new row needs a larger count, and a count that is too large would add
// zeroed rows.
constexpr std::array<std::pair<mcp::KeyCode, int32_t>, 30> kSingleKeys{{
    {mcp::KeyCode::kSpace, GLFW_KEY_SPACE},
    {mcp::KeyCode::kApostrophe, GLFW_KEY_APOSTROPHE},
    {mcp::KeyCode::kComma, GLFW_KEY_COMMA},
    {mcp::KeyCode::kMinus, GLFW_KEY_MINUS},
    {mcp::KeyCode::kPeriod, GLFW_KEY_PERIOD},
    {mcp::KeyCode::kSlash, GLFW_KEY_SLASH},
    {mcp::KeyCode::kSemicolon, GLFW_KEY_SEMICOLON},
    {mcp::KeyCode::kEqual, GLFW_KEY_EQUAL},
    {mcp::KeyCode::kLeftBracket, GLFW_KEY_LEFT_BRACKET},
    {mcp::KeyCode::kBackslash, GLFW_KEY_BACKSLASH},
    {mcp::KeyCode::kRightBracket, GLFW_KEY_RIGHT_BRACKET},
    {mcp::KeyCode::kGraveAccent, GLFW_KEY_GRAVE_ACCENT},
    {mcp::KeyCode::kEscape, GLFW_KEY_ESCAPE},
    {mcp::KeyCode::kEnter, GLFW_KEY_ENTER},
    {mcp::KeyCode::kTab, GLFW_KEY_TAB},
    {mcp::KeyCode::kBackspace, GLFW_KEY_BACKSPACE},
    {mcp::KeyCode::kInsert, GLFW_KEY_INSERT},
    {mcp::KeyCode::kDelete, GLFW_KEY_DELETE},
    {mcp::KeyCode::kRight, GLFW_KEY_RIGHT},
    {mcp::KeyCode::kLeft, GLFW_KEY_LEFT},
    {mcp::KeyCode::kDown, GLFW_KEY_DOWN},
    {mcp::KeyCode::kUp, GLFW_KEY_UP},
    {mcp::KeyCode::kPageUp, GLFW_KEY_PAGE_UP},
    {mcp::KeyCode::kPageDown, GLFW_KEY_PAGE_DOWN},
    {mcp::KeyCode::kHome, GLFW_KEY_HOME},
    {mcp::KeyCode::kEnd, GLFW_KEY_END},
    // The left-hand modifier keys.
    {mcp::KeyCode::kShift, GLFW_KEY_LEFT_SHIFT},
    {mcp::KeyCode::kControl, GLFW_KEY_LEFT_CONTROL},
    {mcp::KeyCode::kAlt, GLFW_KEY_LEFT_ALT},
    {mcp::KeyCode::kSuper, GLFW_KEY_LEFT_SUPER},
}};

// A key code of one of the runtime's ranges, moved onto the window's range starting at `window_first`.
std::optional<int32_t> InRange(mcp::KeyCode key, mcp::KeyCode first, mcp::KeyCode last, int32_t window_first) {
  // The offset within the range is kept: a code three above `first`, moved onto GLFW_KEY_0 (48),
  // gives 51, which is GLFW_KEY_3. Both ranges must therefore run in the same order without gaps.
  const auto code = std::to_underlying(key);
  if (code < std::to_underlying(first) || code > std::to_underlying(last)) return std::nullopt;
  return static_cast<int32_t>(code - std::to_underlying(first)) + window_first;
}

// Tries the three contiguous ranges first, then the table. A key found in neither gives 0, which
// is no GLFW key constant.
int32_t WindowKey(mcp::KeyCode key) {
  if (const auto digit = InRange(key, mcp::KeyCode::kDigit0, mcp::KeyCode::kDigit9, GLFW_KEY_0)) return *digit;
  if (const auto letter = InRange(key, mcp::KeyCode::kA, mcp::KeyCode::kZ, GLFW_KEY_A)) return *letter;
  if (const auto function = InRange(key, mcp::KeyCode::kF1, mcp::KeyCode::kF12, GLFW_KEY_F1)) return *function;
  for (const auto& [runtime, window] : kSingleKeys) {
    if (runtime == key) return window;
  }
  return 0;
}

}  // namespace

platform::WindowEvent McpBridge::ToWindowEvent(const mcp::InputEvent& event, const ToolkitFrame& frame) {
  // Window and framebuffer sizes both come from the frame's framebuffer size, so a synthetic event
  // implies a scale of one between the two.
  return {.frame_count = frame.frame_count,
          .type = WindowEventType(event.kind),
          .key_code = WindowKey(event.key),
          .char_code = event.character,
          .modifiers = WindowModifiers(event.modifiers),
          .mouse_button = WindowButton(event.button),
          .mouse_x = event.x,
          .mouse_y = event.y,
          .mouse_dx = event.dx,
          .mouse_dy = event.dy,
          .scroll_x = event.scroll_x,
          .scroll_y = event.scroll_y,
          .window_width = frame.framebuffer_width,
          .window_height = frame.framebuffer_height,
          .framebuffer_width = frame.framebuffer_width,
          .framebuffer_height = frame.framebuffer_height};
}

McpBridge::McpBridge(application::DocumentSession& session, gui::Gui& gui, render::SnapshotTarget& capture_target,
                     EventCallback send_event, PathCallback opened_path)
    : session_(&session),
      gui_(&gui),
      capture_target_(&capture_target),
      send_event_(std::move(send_event)),
      opened_path_(std::move(opened_path)) {}

McpBridge::~McpBridge() = default;

std::expected<void, std::string> McpBridge::Start(mcp::Mode mode, bool hide_automation_panel) {
  hide_automation_panel_ = hide_automation_panel;
  // Off leaves runtime_ null, and the per-frame methods take that null as "no automation".
  if (mode == mcp::Mode::kOff) return {};
  auto runtime = mcp::Runtime::StartStdio(mode);
  if (!runtime) return std::unexpected(runtime.error());
  runtime_ = std::move(*runtime);
  // A shutdown signal ends the pacing sleep, so that the program closes at once.
  runtime_->WakeOn(platform::ShutdownSignalFd());
  return runtime_->WakeLoopOnInput(platform::WakeUp);
}

// Takes over a runtime that is already made, which must not be null. Unlike Start, it only logs a
// failure to set up waking, and the bridge goes on with the runtime.
void McpBridge::Attach(std::unique_ptr<mcp::Runtime> runtime, bool hide_automation_panel) {
  runtime_ = std::move(runtime);
  hide_automation_panel_ = hide_automation_panel;
  if (auto watching = runtime_->WakeLoopOnInput(platform::WakeUp); !watching) {
    spdlog::warn("Automation input will not wake a resting window: {}", watching.error());
  }
}

// Synthetic input is taken and dispatched with this size too, so its coordinates refer to the
// viewport being drawn rather than to the raw framebuffer.
cgmath::Size<int32_t> McpBridge::ViewportSize(cgmath::Size<int32_t> window) const {
  const mcp::ToolOutcome::Size size = capture_.CaptureSize({.width = window.width, .height = window.height});
  return {size.width, size.height};
}

float McpBridge::PixelScale(float window_scale) const {
  // A fixed capture size is already in pixels, so a window scale of 2 gives 1 here; without a
  // fixed size it stays 2.
  return capture_.HasFixedSize() ? 1.0f : window_scale;
}

bool McpBridge::IsClientAttached() const {
  return runtime_ && runtime_->HasClient();
}

std::optional<gui::AutomationPresentation> McpBridge::GetAutomationPresentation() const {
  if (!runtime_) return std::nullopt;
  const auto pointer = runtime_->KnownPointerPosition();
  // With no known pointer the position is a placeholder 0, 0 and show_pointer is false. Hiding the
  // automation panel hides a known pointer as well.
  return gui::AutomationPresentation{.pointer_x = pointer ? pointer->x : 0.0f,
                                     .pointer_y = pointer ? pointer->y : 0.0f,
                                     .show_pointer = pointer.has_value() && !hide_automation_panel_,
                                     .show_indicator = !hide_automation_panel_};
}

bool McpBridge::Poll(bool busy, bool settled) {
  if (!runtime_) return false;
  // Input is read even while busy, so that messages keep being taken in; starting calls, answering
  // them and quitting wait for a poll that is not busy.
  runtime_->PollInput();
  if (busy) return false;
  // The runtime starts a call only here, so one poll a frame keeps the calls one per frame.
  const bool read = StartAndRun(settled);
  // The answer leaves now rather than after the frame.
  if (read) runtime_->Flush();
  if (runtime_->TakeQuitRequest()) platform::Quit();
  return read;
}

// Dispatches the pending input, then runs the active request's command once the runtime is ready
// for it. The result is true only when a read was answered at once, which tells Poll to flush.
bool McpBridge::StartAndRun(bool settled) {
  const cgmath::Size<int32_t> size = ViewportSize({platform::FramebufferWidth(), platform::FramebufferHeight()});
  bool dispatched = false;
  for (const mcp::InputEvent& event : runtime_->TakeInputEvents(size.width, size.height)) {
    const mcp::ToolRequest* request = runtime_->ActiveRequest();
    // Taken before the event is dispatched, so the captured state is the one the request found,
    // not the one its own input produced.
    CaptureRequestState(request);
    // One request can bring many events. Only its first resets the outcome and the error baseline,
    // so the results of the later ones add up.
    if (request != nullptr && request->sequence != last_input_request_) {
      last_input_request_ = request->sequence;
      input_outcome_ = {};
      errors_at_input_start_ = session_->GetErrorCount();
      session_->ClearInputOutcome();
    }
    if (auto logged = capture_.GetRecording().LogInput(event, request, mcp::SteadyMilliseconds()); !logged) {
      StopRecordingAfterError(logged.error());
    }
    Dispatch(event, size);
    dispatched = true;
  }
  // Fetched again because taking or dispatching events can change which request is active, and a
  // request without input events is first seen here.
  const mcp::ToolRequest* request = runtime_->ActiveRequest();
  CaptureRequestState(request);
  // A request can stay active for several frames while it waits to be completed; the stored
  // sequence keeps its command from running again in each of them.
  if (request != nullptr && runtime_->IsReadyToComplete() && request->sequence != last_command_request_) {
    last_command_request_ = request->sequence;
    // A copy, so the command does not depend on the runtime's own request staying in place while
    // it runs.
    const mcp::ToolRequest ready = *request;
    auto done = RunRequestCommand(ready);
    if (const auto hide = capture_.HideAutomation()) hide_automation_panel_ = *hide;
    if (!done) {
      // A failed command is answered with its error here, without waiting for a frame to be drawn.
      runtime_->CompleteWithError(done.error());
      return false;
    }
  }
  // Input dispatched in this poll may still change what a read would report, so such a read waits
  // for the frame, as it does when the caller says the state is not settled.
  return settled && !dispatched && AnswerReadAtOnce();
}

bool McpBridge::CanRest() {
  if (runtime_ == nullptr) return true;
  // The frame's answer goes out first; one the client does not take yet keeps the loop polling to write it.
  runtime_->Flush();
  // An active recording needs frames as time passes, even with no call waiting, so it keeps the
  // loop running.
  return runtime_->IsIdle() && !capture_.GetRecording().IsActive();
}

void McpBridge::Dispatch(const mcp::InputEvent& event, cgmath::Size<int32_t> size) {
  if (send_event_) {
    send_event_(ToWindowEvent(
        event,
        {.frame_count = platform::FrameCount(), .framebuffer_width = size.width, .framebuffer_height = size.height}));
  }
}

void McpBridge::CaptureRequestState(const mcp::ToolRequest* request) {
  // Later calls for the same request return here, which preserves the state from before its input
  // and command.
  if (request == nullptr || request->sequence == captured_.sequence) return;
  const detail::SessionSnapshot now = detail::TakeSessionSnapshot(*session_);
  captured_ = {.sequence = request->sequence,
               .model_serial = now.model_serial,
               .model_revision = now.model_revision,
               .active_tool = session_->GetActiveToolKind(),
               .current_tool = session_->CurrentToolKind(),
               .selection_fingerprint = now.selection_fingerprint,
               .selection = now.selection,
               .camera = session_->GetCamera(),
               .unsaved_changes = session_->HasUnsavedChanges(),
               .modal_open = gui_->IsModalActive()};
}

void McpBridge::StopRecordingAfterError(std::string message) {
  // The message serves as the reason for stopping. If stopping fails too, that newer error
  // replaces it, so the user gets one report.
  if (auto stopped = capture_.StopRecording(message, mcp::SteadyMilliseconds()); !stopped) message = stopped.error();
  session_->ReportError(std::move(message));
}

void McpBridge::MergeInputOutcome(const application::InputOutcome& outcome) {
  // Flags only ever turn on, while the error, inferences and point take the latest value present.
  // If the first event commits a change and the second does nothing, the request still counts as
  // committed.
  input_outcome_.handled = input_outcome_.handled || outcome.changed;
  input_outcome_.committed = input_outcome_.committed || outcome.model_changed;
  if (!outcome.message.empty()) input_outcome_.error = outcome.message;
  if (!outcome.items.empty()) input_outcome_.inferences = outcome.items;
  if (outcome.value) input_outcome_.model_point = outcome.value;
}

McpBridge::FrameCaptures McpBridge::PlanCaptures(bool busy, bool snapshot_frame, bool interface_idle,
                                                 const application::PresentationState& presentation) {
  // The defaults are what a caller gets without a runtime. A frame that is busy plans neither a
  // completion nor a recorded frame.
  FrameCaptures captures;
  if (!runtime_) return captures;
  if (!busy && runtime_->IsReadyToComplete()) {
    // A snapshot frame neither completes the request nor serves as its screenshot; the request
    // waits for an ordinary frame.
    captures.complete = !snapshot_frame;
    if (snapshot_frame) {
      captures.screenshot = false;
    } else if (interface_idle) {
      captures.screenshot = runtime_->WantsCapture();
    } else {
      const bool animating = presentation.camera_gliding || presentation.scenes_playing;
      // Allows the whole glide plus half a second: a glide of 0.5 seconds gives 500 + 500 = 1000
      // ms. Without animation the limit is 500 ms.
      const int64_t limit = animating ? static_cast<int64_t>(presentation.glide_seconds * 1000) + 500 : 500;
      // While the runtime grants more time, the answer is held back for a later frame. Once it
      // refuses, the request completes even though the interface is not idle, so an endless
      // animation cannot block the client.
      if (runtime_->ExtendSettle(limit)) {
        captures.complete = false;
      } else {
        captures.screenshot = runtime_->WantsCapture();
      }
    }
  }
  const mcp::Recording& recording = capture_.GetRecording();
  if (!busy && !snapshot_frame && recording.IsActive()) {
    const mcp::ToolRequest* active = runtime_->ActiveRequest();
    // A stop request that completes with this frame records it even when no frame is due, so the
    // recording ends on the final state.
    const bool stopping =
        captures.complete && active != nullptr && active->kind == mcp::ToolRequestKind::kRecordingStop;
    captures.record_frame = stopping || recording.FrameDue(mcp::SteadyMilliseconds());
  }
  return captures;
}

void McpBridge::NoteFrameCommitted() {
  if (runtime_) runtime_->CountRenderedFrame();
}

void McpBridge::EndFrame(int64_t frame_start_ns, bool busy) {
  if (!runtime_) return;
  const int64_t deadline = frame_start_ns + kFrameNs;
  if (!busy) {
    // The runtime does the waiting here, so that its wake-up sources can end the sleep before the
    // deadline.
    runtime_->SleepUntilDue(deadline);
    return;
  }
  runtime_->Flush();
  for (int64_t now = mcp::SteadyNanoseconds(); now < deadline; now = mcp::SteadyNanoseconds()) {
    // Rounds up to whole milliseconds: 1,200,000 ns left gives 2 ms. Rounding down would turn the
    // last fraction into sleeps of 0 ms and spin. The cap can cut a sleep short, so the loop
    // checks the clock again.
    const int64_t milliseconds = std::min((deadline - now + 999'999) / 1'000'000, mcp::kMaxSleepMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}

// Closes the recording first, which happens even without a runtime, then shuts the runtime down.
// The events it returns go through Dispatch, so the receiver of send_event_ must still be alive.
void McpBridge::Shutdown() {
  if (auto stopped = capture_.StopRecording("application closed before recording_stop", mcp::SteadyMilliseconds());
      !stopped) {
    spdlog::warn("Could not finalize recording: {}", stopped.error());
  }
  if (!runtime_) return;
  // Calls that arrived since the last frame are answered too, rather than left unread.
  runtime_->PollInput();
  const cgmath::Size<int32_t> size = ViewportSize({platform::FramebufferWidth(), platform::FramebufferHeight()});
  for (const mcp::InputEvent& release : runtime_->Shutdown()) Dispatch(release, size);
}

}  // namespace app
