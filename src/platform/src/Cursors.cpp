// Mouse cursors of the window: GLFW's standard shapes and cursors made from pixels. Without a window they do
// nothing.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "detail/RunState.h"
#include "platform/Window.h"

namespace platform {

namespace {

// GLFW 3.3 has six shapes; resize-all, the diagonals and not-allowed show the arrow.
int GlfwShape(StandardCursor cursor) {
  switch (cursor) {
    case StandardCursor::kIBeam:
      return GLFW_IBEAM_CURSOR;
    case StandardCursor::kCrosshair:
      return GLFW_CROSSHAIR_CURSOR;
    case StandardCursor::kPointingHand:
      return GLFW_HAND_CURSOR;
    case StandardCursor::kResizeEW:
      return GLFW_HRESIZE_CURSOR;
    case StandardCursor::kResizeNS:
      return GLFW_VRESIZE_CURSOR;
    default:
      return GLFW_ARROW_CURSOR;
  }
}

detail::RunState* WindowRun() {
  detail::RunState* run = detail::Current();
  return run && run->window ? run : nullptr;
}

}  // namespace

CursorId CreateCursor(int32_t width, int32_t height, const std::vector<uint8_t>& rgba, int32_t hotspot_x,
                      int32_t hotspot_y) {
  detail::RunState* run = WindowRun();
  if (!run || width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) return 0;
  // GLFW only reads the pixels.
  const GLFWimage image{.width = width, .height = height, .pixels = const_cast<uint8_t*>(rgba.data())};
  GLFWcursor* cursor = glfwCreateCursor(&image, hotspot_x, hotspot_y);
  if (!cursor) return 0;
  const CursorId id = run->next_cursor_id++;
  run->custom_cursors.emplace(id, cursor);
  return id;
}

void DestroyCursor(CursorId cursor) {
  detail::RunState* run = WindowRun();
  if (!run) return;
  const auto found = run->custom_cursors.find(cursor);
  if (found == run->custom_cursors.end()) return;
  // A window showing it goes back to the default cursor.
  glfwDestroyCursor(found->second);
  run->custom_cursors.erase(found);
}

void SetStandardCursor(StandardCursor cursor) {
  detail::RunState* run = WindowRun();
  if (!run) return;
  const auto index = static_cast<size_t>(cursor);
  if (index >= run->standard_cursors.size()) return;
  GLFWcursor*& made = run->standard_cursors[index];
  if (!made) made = glfwCreateStandardCursor(GlfwShape(cursor));
  glfwSetCursor(run->window, made);
}

void SetCustomCursor(CursorId cursor) {
  detail::RunState* run = WindowRun();
  if (!run) return;
  const auto found = run->custom_cursors.find(cursor);
  glfwSetCursor(run->window, found == run->custom_cursors.end() ? nullptr : found->second);
}

void ShowCursor(bool shown) {
  if (detail::RunState* run = WindowRun()) {
    glfwSetInputMode(run->window, GLFW_CURSOR, shown ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_HIDDEN);
  }
}

}  // namespace platform
