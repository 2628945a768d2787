// What the tool manager keeps for each registered tool: how the tool lists show it, and the tool itself.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "tools/Tool.h"
#include "tools/ToolKind.h"

namespace tools {

// RGBA pixels, 8 bits per channel, rows top to bottom, owned elsewhere; empty for a tool without images.
struct ToolImageView {
  std::span<const uint8_t> pixels;
  int32_t width = 0;
  int32_t height = 0;
  // The cursor's hot pixel; 0 for icons.
  int32_t hotspot_x = 0;
  int32_t hotspot_y = 0;
  bool IsEmpty() const { return pixels.empty(); }
};

struct RegisteredTool {
  ToolKind kind = ToolKind::kNone;
  // "Select", "Section Plane".
  std::string label;
  // "Space", "L"; empty when none.
  std::string shortcut;
  // Shown in the tool bar and given a tool command.
  bool listed = false;
  // 48 by 48.
  ToolImageView icon;
  // 32 by 32 with its hotspot.
  ToolImageView cursor;
  // The position in the tool table, the sort key of the tool lists.
  int32_t order = 0;
  // A separator precedes the tool in the tool bar.
  bool group_start = false;
  // Never null once registered.
  std::unique_ptr<Tool> tool;
};

}  // namespace tools
