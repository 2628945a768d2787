// The running loop's shared state and the event and quit steps both runs take.
#include "detail/RunState.h"

#include <utility>

namespace platform::detail {

namespace {
// A plain pointer without a lock, so the queries belong on the loop's thread.
RunState* current_run = nullptr;
}  // namespace

RunState* Current() {
  return current_run;
}

CurrentRun::CurrentRun(RunState& state) {
  current_run = &state;
}

// Resets to null instead of restoring an earlier state, so guards must not be nested.
CurrentRun::~CurrentRun() {
  current_run = nullptr;
}

void Send(RunState& state, WindowEvent event) {
  event.frame_count = state.frame_count;
  event.window_width = state.window_width;
  event.window_height = state.window_height;
  event.framebuffer_width = state.framebuffer_width;
  event.framebuffer_height = state.framebuffer_height;
  if (state.callbacks.event) state.callbacks.event(event);
}

bool AskToQuit(RunState& state) {
  // Must be set before sending: the handler cancels by clearing it.
  state.quit_requested = true;
  Send(state, {.type = EventType::kQuitRequested});
  const bool cancelled = !state.quit_requested;
  state.quit_requested = false;
  // Never cleared here, so a Quit called by the handler holds even if it also cancelled.
  if (!cancelled) state.quit_ordered = true;
  return cancelled;
}

bool FinishFrame(RunState& state) {
  ++state.frame_count;
  // The flag is cleared before asking, so a RequestQuit made inside the handler waits for the next
  // frame.
  if (std::exchange(state.quit_request_pending, false) && !state.quit_ordered) AskToQuit(state);
  return !state.quit_ordered;
}

}  // namespace platform::detail
