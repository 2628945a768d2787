// A view of one tool image (an icon or a cursor) that the tool lists and the tool bar show.
#pragma once

#include <cstdint>
#include <span>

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

}  // namespace tools
