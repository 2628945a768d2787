// The interface's named icons and the icon section header that bars and panels draw.
#pragma once

#include <cstdint>
#include <string_view>

struct ImVec2;

namespace gui {

// Each draws the icon atlas's icon of the name in lower case ("group", "component", ...).
enum class InterfaceIcon : int32_t {
  kGroup = 0,
  kComponent = 1,
  kSelection = 2,
  kMaterial = 3,
  kModel = 4,
  kWarning = 5,
  kFeedback = 6,
  kRobot = 7,
  kMore = 8,
};

// Draws the icon into the current window's draw list with its top-left corner at the position, as a mask tinted
// with the packed colour; the stroke is max(1, 0.075 x size) unless given.
void DrawInterfaceIcon(InterfaceIcon icon, ImVec2 position, float size, uint32_t color, float stroke = 0.0f);

// The icon in a rounded tile, the title in the bold face and the description in secondary text; compact, with a
// small inline icon, in windows less than 160 pixels high.
void DrawIconSectionHeader(InterfaceIcon icon, std::string_view title, std::string_view description);

}  // namespace gui
