// The queries and requests valid while a loop runs, answered from the running loop's state or its window.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "detail/RunState.h"
#include "foundation/text/Utf8.h"
#include "platform/Window.h"

namespace platform {

using detail::Current;

// Zero when no loop runs, so a caller that divides by it must check first.
int32_t FramebufferWidth() {
  return Current() ? Current()->framebuffer_width : 0;
}

int32_t FramebufferHeight() {
  return Current() ? Current()->framebuffer_height : 0;
}

// Without a loop the factor is 1, which leaves positions multiplied by it unchanged.
float PixelScale() {
  return Current() ? Current()->pixel_scale : 1.0f;
}

float ContentScale() {
  return Current() ? Current()->content_scale : 1.0f;
}

double FrameDuration() {
  return Current() ? Current()->frame_duration : 1.0 / 60.0;
}

// FinishFrame raises the count after the swap, so the first frame's callback still reads 0.
uint64_t FrameCount() {
  return Current() ? Current()->frame_count : 0;
}

// A copy of the sizes at the time of the call: a resize event handled later does not reach it, so
// take a new one each frame.
gfx::Swapchain CurrentSwapchain() {
  const detail::RunState* run = Current();
  if (!run) return {};
  return {.width = run->framebuffer_width,
          .height = run->framebuffer_height,
          .sample_count = run->desc.sample_count,
          .gl_framebuffer = run->gl_framebuffer};
}

void SetWindowTitle(std::string_view title) {
  // The copy supplies the terminating null that GLFW needs and a string_view does not promise.
  if (Current() && Current()->window) glfwSetWindowTitle(Current()->window, std::string(title).c_str());
}

// Only sets a flag: FinishFrame sends the quit request event after the frame, and its handler may
// still cancel.
void RequestQuit() {
  if (Current()) Current()->quit_request_pending = true;
}

// Counts only while the quit request event is handled, because AskToQuit sets the flag just before
// sending and reads it just after. It does not take back Quit.
void CancelQuit() {
  if (Current()) Current()->quit_requested = false;
}

// Ends the loop without asking the event handler.
void Quit() {
  if (Current()) Current()->quit_ordered = true;
}

// Holds for one wait, since TakeEvents resets it to zero. Zero, a negative number or NaN means no
// rest; infinity waits until an event comes.
void RestAfterFrame(double seconds) {
  if (Current()) Current()->rest_seconds = seconds;
}

void KeepLastFrame() {
  if (Current()) Current()->keep_last_frame = true;
}

// Filled only while the drop event is handled; OnDrop clears the list afterwards, hence the copy.
std::vector<std::string> DroppedFilePaths() {
  return Current() ? Current()->dropped_paths : std::vector<std::string>{};
}

// OnDrop resets the flag before it sends the event, so a refusal made outside that handler is
// lost.
void RefuseDrop() {
  if (Current()) Current()->drop_refused = true;
}

void SetClipboardText(std::string_view text) {
  detail::RunState* run = Current();
  if (!run) return;
  if (run->window) {
    glfwSetClipboardString(run->window, std::string(text).c_str());
  } else {
    run->clipboard = text;
  }
}

std::string GetClipboardText() {
  const detail::RunState* run = Current();
  if (!run) return {};
  if (!run->window) return run->clipboard;
  // GLFW owns this string and may free it at the next clipboard call, so it is copied on return;
  // null means no text could be read.
  const char* text = glfwGetClipboardString(run->window);
  return text ? text : "";
}

uint32_t KeyLayoutCharacter(int32_t key_code) {
  if (!Current() || !Current()->window) return 0;
  // GLFW ignores the scancode for a known key, and gives null for keys that print nothing.
  const char* name = glfwGetKeyName(key_code, 0);
  if (!name || *name == '\0') return 0;
  size_t at = 0;
  return NextUtf8CodePoint(name, at);
}

}  // namespace platform
