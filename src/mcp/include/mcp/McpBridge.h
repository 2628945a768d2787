// The bridge between the automation runtime and the program's window event path.
#pragma once

#include <cstdint>

#include "mcp/InputEvent.h"
#include "platform/WindowEvent.h"

namespace mcp {

// What the window toolkit reports when a synthetic event is made.
struct ToolkitFrame {
  uint64_t frame_count = 0;
  int32_t framebuffer_width = 0;
  int32_t framebuffer_height = 0;
};

class McpBridge {
 public:
  // The window event a synthetic input event stands for, as the window would have delivered it: window and
  // framebuffer sizes are both the framebuffer's, and a kind or key without a window meaning gives type or key 0.
  [[nodiscard]] static platform::WindowEvent ToWindowEvent(const InputEvent& event, const ToolkitFrame& frame);
};

}  // namespace mcp
