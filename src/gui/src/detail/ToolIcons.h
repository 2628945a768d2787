// The built-in tools' icons, drawn from their vector artwork at the size they are shown so that they stay sharp at
// every display scale.
#pragma once

#include <imgui.h>

#include <optional>

#include "tools/ToolKind.h"

namespace gui {
class IconAtlas;
}

namespace gui::detail {

// Registers each built-in tool's icon in the atlas under "tool/" followed by the icon's name.
void RegisterToolIcons(IconAtlas& atlas);
// The tool's icon at `size` logical pixels from the active atlas; empty for a tool without an icon, before
// RegisterToolIcons, or without an atlas.
[[nodiscard]] std::optional<ImTextureID> ToolIconTexture(tools::ToolKind kind, float size);

}  // namespace gui::detail
