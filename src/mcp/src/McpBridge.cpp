// The bridge's frame cycle: starting, polling with dispatch of synthetic input, capture planning, pacing and
// shut-down; and synthetic input events as window events.
#include "mcp/McpBridge.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>

#include "application/DocumentSession.h"
#include "application/InputOutcome.h"
#include "application/PresentationState.h"
#include "detail/BridgeState.h"
#include "platform/ShutdownSignals.h"
#include "platform/Window.h"

namespace mcp {

namespace {

using platform::EventType;

// The switch has no default, so a compiler can warn when a new kind is added without a mapping; a
// value outside the enumeration becomes kInvalid.
EventType WindowEventType(InputEventKind kind) {
  switch (kind) {
    case InputEventKind::kMove:
      return EventType::kMouseMove;
    case InputEventKind::kButtonDown:
      return EventType::kMouseDown;
    case InputEventKind::kButtonUp:
      return EventType::kMouseUp;
    case InputEventKind::kScroll:
      return EventType::kMouseScroll;
    case InputEventKind::kKeyDown:
      return EventType::kKeyDown;
    case InputEventKind::kKeyUp:
      return EventType::kKeyUp;
    case InputEventKind::kChar:
      return EventType::kChar;
  }
  return EventType::kInvalid;
}

// The runtime numbers middle before right; the window the other way round.
int32_t WindowButton(uint32_t button) {
  switch (button) {
    case kButtonLeft:
      return platform::kMouseLeft;
    case kButtonMiddle:
      return platform::kMouseMiddle;
    case kButtonRight:
      return platform::kMouseRight;
    default:
      return platform::kMouseInvalid;
  }
}

// The key flags stay; the held buttons move up to the window's button bits.
uint32_t WindowModifiers(uint32_t held) {
  // The low four bits pass through unchanged, which holds only while both sides give the key flags
  // the same bits. Buttons are translated one by one because their bits differ.
  uint32_t modifiers = held & 0xF;
  if (held & kHeldLeftButton) modifiers |= platform::kModifierLeftButton;
  if (held & kHeldRightButton) modifiers |= platform::kModifierRightButton;
  if (held & kHeldMiddleButton) modifiers |= platform::kModifierMiddleButton;
  return modifiers;
}

// Keys outside the digit, letter and function ranges. WindowKey searches this table in order, and
// the array size must be changed along with the entries.
constexpr std::array<std::pair<KeyCode, int32_t>, 30> kSingleKeys{{
    {KeyCode::kSpace, GLFW_KEY_SPACE},
    {KeyCode::kApostrophe, GLFW_KEY_APOSTROPHE},
    {KeyCode::kComma, GLFW_KEY_COMMA},
    {KeyCode::kMinus, GLFW_KEY_MINUS},
    {KeyCode::kPeriod, GLFW_KEY_PERIOD},
    {KeyCode::kSlash, GLFW_KEY_SLASH},
    {KeyCode::kSemicolon, GLFW_KEY_SEMICOLON},
    {KeyCode::kEqual, GLFW_KEY_EQUAL},
    {KeyCode::kLeftBracket, GLFW_KEY_LEFT_BRACKET},
    {KeyCode::kBackslash, GLFW_KEY_BACKSLASH},
    {KeyCode::kRightBracket, GLFW_KEY_RIGHT_BRACKET},
    {KeyCode::kGraveAccent, GLFW_KEY_GRAVE_ACCENT},
    {KeyCode::kEscape, GLFW_KEY_ESCAPE},
    {KeyCode::kEnter, GLFW_KEY_ENTER},
    {KeyCode::kTab, GLFW_KEY_TAB},
    {KeyCode::kBackspace, GLFW_KEY_BACKSPACE},
    {KeyCode::kInsert, GLFW_KEY_INSERT},
    {KeyCode::kDelete, GLFW_KEY_DELETE},
    {KeyCode::kRight, GLFW_KEY_RIGHT},
    {KeyCode::kLeft, GLFW_KEY_LEFT},
    {KeyCode::kDown, GLFW_KEY_DOWN},
    {KeyCode::kUp, GLFW_KEY_UP},
    {KeyCode::kPageUp, GLFW_KEY_PAGE_UP},
    {KeyCode::kPageDown, GLFW_KEY_PAGE_DOWN},
    {KeyCode::kHome, GLFW_KEY_HOME},
    {KeyCode::kEnd, GLFW_KEY_END},
    // The left-hand modifier keys.
    {KeyCode::kShift, GLFW_KEY_LEFT_SHIFT},
    {KeyCode::kControl, GLFW_KEY_LEFT_CONTROL},
    {KeyCode::kAlt, GLFW_KEY_LEFT_ALT},
    {KeyCode::kSuper, GLFW_KEY_LEFT_SUPER},
}};

// A key code of one of the runtime's ranges, moved onto the window's range starting at `window_first`.
std::optional<int32_t> InRange(KeyCode key, KeyCode first, KeyCode last, int32_t window_first) {
  // For kF3 with the F1 range, the offset from `first` is 2, and adding GLFW_KEY_F1 gives
  // GLFW_KEY_F3. The result is right only if both ranges run without gaps and in the same order.
  const auto code = std::to_underlying(key);
  if (code < std::to_underlying(first) || code > std::to_underlying(last)) return std::nullopt;
  return static_cast<int32_t>(code - std::to_underlying(first)) + window_first;
}

// Tries the three contiguous ranges first, then the table. A key found in neither gives 0, which
// is also what an event without a known key carries.
int32_t WindowKey(KeyCode key) {
  if (const auto digit = InRange(key, KeyCode::kDigit0, KeyCode::kDigit9, GLFW_KEY_0)) return *digit;
  if (const auto letter = InRange(key, KeyCode::kA, KeyCode::kZ, GLFW_KEY_A)) return *letter;
  if (const auto function = InRange(key, KeyCode::kF1, KeyCode::kF12, GLFW_KEY_F1)) return *function;
  for (const auto& [runtime, window] : kSingleKeys) {
    if (runtime == key) return window;
  }
  return 0;
}

}  // namespace

// Window and framebuffer size are both set to the framebuffer size. The event's coordinates are
// already in those pixels, so a receiver that scales by the ratio of the two sizes gets a factor
// of one.
platform::WindowEvent McpBridge::ToWindowEvent(const InputEvent& event, const ToolkitFrame& frame) {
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

// Keeps pointers to the session, the interface and the capture target without owning them, so all
// three must outlive the bridge.
McpBridge::McpBridge(application::DocumentSession& session, gui::Gui& gui, render::SnapshotTarget& capture_target,
                     EventCallback send_event, PathCallback opened_path)
    : session_(&session),
      gui_(&gui),
      capture_target_(&capture_target),
      send_event_(std::move(send_event)),
      opened_path_(std::move(opened_path)) {}

McpBridge::~McpBridge() = default;

std::expected<void, std::string> McpBridge::Start(Mode mode, bool hide_automation_panel) {
  hide_automation_panel_ = hide_automation_panel;
  // Leaves runtime_ null. The other methods read that as automation being off and return early, so
  // each new use of runtime_ needs the same check.
  if (mode == Mode::kOff) return {};
  auto runtime = Runtime::StartStdio(mode);
  if (!runtime) return std::unexpected(runtime.error());
  runtime_ = std::move(*runtime);
  // A shutdown signal ends the pacing sleep, so that the program closes at once.
  runtime_->WakeOn(platform::ShutdownSignalFd());
  return {};
}

// Takes over a runtime that is already running. Unlike Start, it does not register the shutdown
// signal as a wake source.
void McpBridge::Attach(std::unique_ptr<Runtime> runtime, bool hide_automation_panel) {
  runtime_ = std::move(runtime);
  hide_automation_panel_ = hide_automation_panel;
}

// The size the view is laid out at. Poll and Shutdown send input through the same calculation, so
// a client's coordinates match the picture it receives.
cgmath::Size<int32_t> McpBridge::ViewportSize(cgmath::Size<int32_t> window) const {
  const ToolOutcome::Size size = capture_.CaptureSize({.width = window.width, .height = window.height});
  return {size.width, size.height};
}

// A fixed capture size is already in pixels, so the window's scale must not be applied to it
// again.
float McpBridge::PixelScale(float window_scale) const {
  return capture_.HasFixedSize() ? 1.0f : window_scale;
}

bool McpBridge::IsClientAttached() const {
  return runtime_ && runtime_->HasClient();
}

// No value means that no runtime exists. With a runtime whose pointer position is unknown, the
// position reads 0, 0 and show_pointer is false, so the zeros must not be taken for a real place.
std::optional<gui::AutomationPresentation> McpBridge::GetAutomationPresentation() const {
  if (!runtime_) return std::nullopt;
  const auto pointer = runtime_->KnownPointerPosition();
  return gui::AutomationPresentation{.pointer_x = pointer ? pointer->x : 0.0f,
                                     .pointer_y = pointer ? pointer->y : 0.0f,
                                     .show_pointer = pointer.has_value() && !hide_automation_panel_,
                                     .show_indicator = !hide_automation_panel_};
}

// One frame's share of client work: read input, dispatch synthetic events, then run the active
// request's command once it is ready. The order matters, because a command has to see the effect
// of the events sent before it.
void McpBridge::Poll(bool busy) {
  if (!runtime_) return;
  // Input is read even while busy, so the client's messages are still taken in; events and
  // commands wait for a frame that is not busy.
  runtime_->PollInput();
  if (busy) return;
  const cgmath::Size<int32_t> size = ViewportSize({platform::FramebufferWidth(), platform::FramebufferHeight()});
  for (const InputEvent& event : runtime_->TakeInputEvents(size.width, size.height)) {
    const ToolRequest* request = runtime_->ActiveRequest();
    // Runs before Dispatch, so the captured state is the one from before the request's first
    // event.
    CaptureRequestState(request);
    // One request can yield many events over several frames. Comparing sequence numbers resets the
    // outcome and the error count only at its first event, so later ones add to the same result.
    if (request != nullptr && request->sequence != last_input_request_) {
      last_input_request_ = request->sequence;
      input_outcome_ = {};
      errors_at_input_start_ = session_->GetErrorCount();
      session_->ClearInputOutcome();
    }
    // The event is logged before it takes effect. A failed log ends the recording, but the event
    // is still dispatched.
    if (auto logged = capture_.GetRecording().LogInput(event, request, SteadyMilliseconds()); !logged) {
      StopRecordingAfterError(logged.error());
    }
    Dispatch(event, size);
  }
  // Looked up again because dispatching may have changed the active request, and because a request
  // without input events has not passed through the loop at all.
  const ToolRequest* request = runtime_->ActiveRequest();
  CaptureRequestState(request);
  // A request can stay active for several frames while the view settles; the remembered sequence
  // number keeps its command from running twice.
  if (request != nullptr && runtime_->IsReadyToComplete() && request->sequence != last_command_request_) {
    last_command_request_ = request->sequence;
    // The command works on a copy, so its arguments hold even if the runtime's active request
    // changes while it runs.
    const ToolRequest ready = *request;
    auto done = RunRequestCommand(ready);
    if (const auto hide = capture_.HideAutomation()) hide_automation_panel_ = *hide;
    if (!done) runtime_->CompleteWithError(done.error());
  }
  if (runtime_->TakeQuitRequest()) platform::Quit();
}

void McpBridge::Dispatch(const InputEvent& event, cgmath::Size<int32_t> size) {
  if (send_event_) {
    send_event_(ToWindowEvent(
        event,
        {.frame_count = platform::FrameCount(), .framebuffer_width = size.width, .framebuffer_height = size.height}));
  }
}

void McpBridge::CaptureRequestState(const ToolRequest* request) {
  // A sequence number already captured keeps its first snapshot, so this can be called for every
  // event and again after them.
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
  // Recording::Stop appends its own errors to the note it was given, so its text can replace the
  // message without losing the cause.
  if (auto stopped = capture_.StopRecording(message, SteadyMilliseconds()); !stopped) message = stopped.error();
  session_->ReportError(std::move(message));
}

// Folds one event's outcome into the request's total. The two flags stay set once any event sets
// them, while the error, the inferences and the point are replaced only by later values that are
// not empty. A click that changes the model is therefore still reported as committed after a move
// that does nothing.
void McpBridge::MergeInputOutcome(const application::InputOutcome& outcome) {
  input_outcome_.handled = input_outcome_.handled || outcome.changed;
  input_outcome_.committed = input_outcome_.committed || outcome.model_changed;
  if (!outcome.message.empty()) input_outcome_.error = outcome.message;
  if (!outcome.items.empty()) input_outcome_.inferences = outcome.items;
  if (outcome.value) input_outcome_.model_point = outcome.value;
}

// Decides what this frame is used for: completing the active request, taking its screenshot and
// recording a frame. Without a runtime, the default plan is returned.
McpBridge::FrameCaptures McpBridge::PlanCaptures(bool busy, bool snapshot_frame, bool interface_idle,
                                                 const application::PresentationState& presentation) {
  FrameCaptures captures;
  if (!runtime_) return captures;
  if (!busy && runtime_->IsReadyToComplete()) {
    // A frame being drawn for a snapshot does not complete the request, which stays ready for a
    // later frame.
    captures.complete = !snapshot_frame;
    if (snapshot_frame) {
      captures.screenshot = false;
    } else if (interface_idle) {
      captures.screenshot = runtime_->WantsCapture();
    } else {
      const bool animating = presentation.camera_gliding || presentation.scenes_playing;
      // Allows half a second for the interface to settle, on top of the glide time while something
      // animates: a glide of 0.5 seconds gives 1000 milliseconds, a view at rest 500.
      const int64_t limit = animating ? static_cast<int64_t>(presentation.glide_seconds * 1000) + 500 : 500;
      // While the extension is granted, the answer waits for another frame. Once it is refused,
      // the request completes although the interface still moves, so an endless animation cannot
      // hold it up.
      if (runtime_->ExtendSettle(limit)) {
        captures.complete = false;
      } else {
        captures.screenshot = runtime_->WantsCapture();
      }
    }
  }
  const Recording& recording = capture_.GetRecording();
  if (!busy && !snapshot_frame && recording.IsActive()) {
    const ToolRequest* active = runtime_->ActiveRequest();
    // Depends on captures.complete as decided above, so this block must come second. The frame
    // that completes a stop is recorded even when none is due, which puts the final view into the
    // recording.
    const bool stopping = captures.complete && active != nullptr && active->kind == ToolRequestKind::kRecordingStop;
    captures.record_frame = stopping || recording.FrameDue(SteadyMilliseconds());
  }
  return captures;
}

void McpBridge::NoteFrameCommitted() {
  if (runtime_) runtime_->CountRenderedFrame();
}

void McpBridge::EndFrame(int64_t frame_start_ns, bool busy) {
  if (!runtime_) return;
  constexpr int64_t kFrameNs = 16'667'000;
  const int64_t deadline = frame_start_ns + kFrameNs;
  // When not busy, the runtime does the sleeping, so its wake sources can end the pause early. The
  // busy path below sleeps without them until the deadline.
  if (!busy) {
    runtime_->SleepUntilDue(deadline);
    return;
  }
  runtime_->Flush();
  for (int64_t now = SteadyNanoseconds(); now < deadline; now = SteadyNanoseconds()) {
    // Rounds up to whole milliseconds: 1'200'000 ns left gives 2 ms. Rounding down would give 0
    // near the deadline and turn the loop into a spin. The cap splits a long wait into several
    // sleeps.
    const int64_t milliseconds = std::min((deadline - now + 999'999) / 1'000'000, kMaxSleepMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}

// Closes the recording before looking at the runtime, so its files are finished even when
// automation is off. A failure is only logged, as the shutdown has to go on.
void McpBridge::Shutdown() {
  if (auto stopped = capture_.StopRecording("application closed before recording_stop", SteadyMilliseconds());
      !stopped) {
    spdlog::warn("Could not finalize recording: {}", stopped.error());
  }
  if (!runtime_) return;
  // Calls that arrived since the last frame are answered too, rather than left unread.
  runtime_->PollInput();
  const cgmath::Size<int32_t> size = ViewportSize({platform::FramebufferWidth(), platform::FramebufferHeight()});
  // The runtime's last events take the same path and size as ordinary input. They are not logged,
  // because the recording has already been stopped.
  for (const InputEvent& release : runtime_->Shutdown()) Dispatch(release, size);
}

}  // namespace mcp
