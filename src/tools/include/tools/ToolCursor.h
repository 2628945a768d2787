// The images of a tool's pointer: a white icon for the interface and the cursor itself with its hotspot.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/RegisteredTool.h"

namespace tools {

inline constexpr int32_t kCursorIconSide = 48;

struct CursorHotspot {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const CursorHotspot&, const CursorHotspot&) = default;
};

struct ToolCursor {
  std::vector<uint8_t> icon_image;    // kCursorIconSide squared RGBA pixels, white, the drawing in the alpha
  std::vector<uint8_t> cursor_image;  // kCursorSide squared RGBA pixels
  CursorHotspot hotspot;              // cursor pixels

  [[nodiscard]] ToolImageView IconImage() const;
  // Empty, with a zero size, while there is no cursor image.
  [[nodiscard]] ToolImageView CursorImage() const;
};

// The icon centred in the cursor; the hotspot is given in icon units and moves with the icon.
[[nodiscard]] ToolCursor MakeIconCursor(std::string_view icon, double hotspot_x, double hotspot_y);

// The crosshair with its hotspot at pixel (9, 9) and the icon small in the lower right.
[[nodiscard]] ToolCursor MakeCrosshairCursor(std::string_view icon);

}  // namespace tools
