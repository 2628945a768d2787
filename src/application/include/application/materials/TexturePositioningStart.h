// Starting the Position Texture tool on a face for the viewport's request, and what the context menu asks of it
// while it positions a texture: its commands and the fixed-pins setting.
#pragma once

#include <cstdint>
#include <optional>

#include "foundation/cgmath/Point.h"
#include "model/Face.h"
#include "tools/ToolContext.h"
#include "tools/ToolResult.h"
#include "tools/Tools.h"

namespace application {

// Selects Position Texture on the face, with the pins on the texture tile under `point` (world coordinates). Code 6
// unless the face shows a textured material of its own; code 3 when the tool registered as Position Texture is
// not the texture tool. When the tool cannot hold the face, the tool selected before is selected again.
tools::ToolVoidResult StartTexturePositioning(tools::Tools& tools, tools::ToolContext& context, const model::Face& face,
                                              const std::optional<cgmath::Point3<double>>& point);
// The face the current tool positions; none when the current tool is not positioning a texture.
std::optional<model::Face> TexturePositioningFace(const tools::Tools& tools);
// A context-menu command of the current texture tool, with the tool switch it asks for; not consumed when no
// texture tool is current.
tools::ToolResult RunTexturePositioningCommand(tools::Tools& tools, tools::ToolContext& context, uint32_t command);
// The fixed-pins setting of the current texture tool while it holds a face.
std::optional<bool> TexturePositioningFixedPins(const tools::Tools& tools);

}  // namespace application
