// What the running loop shares with the query functions: sizes, counters, the quit handshake and the drop being
// handled. One loop runs at a time; the state lives for the duration of RunWindow or RunHeadless.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/Window.h"

struct GLFWwindow;
struct GLFWcursor;

namespace platform::detail {

struct RunState {
  WindowDesc desc;
  WindowCallbacks callbacks;
  // Null in a headless run.
  GLFWwindow* window = nullptr;
  int32_t window_width = 0;
  int32_t window_height = 0;
  int32_t framebuffer_width = 0;
  int32_t framebuffer_height = 0;
  float pixel_scale = 1;
  float content_scale = 1;
  double frame_duration = 1.0 / 60.0;
  uint64_t frame_count = 0;
  // The framebuffer passes without attachments draw into (0 is the window's).
  unsigned gl_framebuffer = 0;
  // Set by RequestQuit, answered after the frame with a quit request event.
  bool quit_request_pending = false;
  // True while a quit request event is handled; CancelQuit clears it.
  bool quit_requested = false;
  bool quit_ordered = false;
  // How long the loop may wait for events after this frame; each frame starts with no rest.
  double rest_seconds = 0;
  // The frame drew nothing: the window is not swapped after it.
  bool keep_last_frame = false;
  // The last pointer position in framebuffer pixels, for the movement of the next one.
  bool pointer_known = false;
  float pointer_x = 0;
  float pointer_y = 0;
  std::vector<std::string> dropped_paths;
  // The drop being handled was refused by the event handler.
  bool drop_refused = false;
  // The headless run's clipboard.
  std::string clipboard;
  std::array<GLFWcursor*, 10> standard_cursors{};
  std::map<CursorId, GLFWcursor*> custom_cursors;
  CursorId next_cursor_id = 1;
};

// The state of the loop that runs, null when none does.
RunState* Current();

// Installs `state` as the running loop's for the lifetime of the guard.
class CurrentRun {
 public:
  explicit CurrentRun(RunState& state);
  CurrentRun(const CurrentRun&) = delete;
  CurrentRun& operator=(const CurrentRun&) = delete;
  ~CurrentRun();
};

// Completes the event with the sizes and the frame count and hands it to the event callback.
void Send(RunState& state, WindowEvent event);

// Sends the quit request event; when the handler does not cancel it the loop ends after this frame. Returns
// whether it was cancelled.
bool AskToQuit(RunState& state);

// After a frame: answers a pending RequestQuit. Returns whether the loop goes on.
bool FinishFrame(RunState& state);

}  // namespace platform::detail
