// Starting the Position Texture tool on a face, and the context menu's commands and fixed-pins setting while it runs.
#include "application/materials/TexturePositioningStart.h"

#include "model/Material.h"
#include "tools/TexturePositionTool.h"

namespace application {
namespace {

// Reaches the positioning tool through the tool manager's current tool, so the lookups and
// commands have an effect only while that tool is current. Starting tests the face, switches tools
// and then begins. If no face is positioned after that, it switches to the return tool.
tools::TexturePositionTool* CurrentTextureTool(const tools::Tools& tools) {
  return dynamic_cast<tools::TexturePositionTool*>(tools.FindCurrent());
}

}  // namespace

tools::ToolVoidResult StartTexturePositioning(tools::Tools& tools, tools::ToolContext& context, const model::Face& face,
                                              const std::optional<cgmath::Point3<double>>& point) {
  const std::optional<model::Material> material = face.IsValid() ? face.GetMaterial() : std::nullopt;
  if (!material || !material->IsValid() || !material->HasTexture()) {
    return std::unexpected(
        tools::ToolError{tools::ToolError::kModel, "Only a face with a textured material can be positioned."});
  }
  // Has to be read before Select replaces the current tool. No tool, or the positioning tool
  // itself, is no place to return to, so starting again while already positioning returns to
  // kSelect.
  tools::ToolKind return_tool = tools.CurrentKind();
  if (return_tool == tools::ToolKind::kNone || return_tool == tools::ToolKind::kPositionTexture) {
    return_tool = tools::ToolKind::kSelect;
  }
  if (auto selected = tools.Select(context, tools::ToolKind::kPositionTexture); !selected) return selected;
  tools::TexturePositionTool* tool = CurrentTextureTool(tools);
  if (tool == nullptr) {
    return std::unexpected(tools::ToolError{tools::ToolError::kNotRegistered, "Texture positioning is not registered"});
  }
  tool->Begin(context, face, point, return_tool);
  // The positioned face shows whether Begin took hold.
  if (tool->PositionedFace()) return {};
  return tools.Select(context, return_tool);
}

std::optional<model::Face> TexturePositioningFace(const tools::Tools& tools) {
  const tools::TexturePositionTool* tool = CurrentTextureTool(tools);
  return tool != nullptr ? tool->PositionedFace() : std::nullopt;
}

tools::ToolResult RunTexturePositioningCommand(tools::Tools& tools, tools::ToolContext& context, uint32_t command) {
  tools::TexturePositionTool* tool = CurrentTextureTool(tools);
  if (tool == nullptr) return tools::Unconsumed();
  // The command's result passes through the tool manager, which handles a tool switch it may ask
  // for.
  return tools.ApplyToolSwitch(context, tool->RunCommand(context, command));
}

std::optional<bool> TexturePositioningFixedPins(const tools::Tools& tools) {
  const tools::TexturePositionTool* tool = CurrentTextureTool(tools);
  // No value means that there is no setting to show, which differs from pins that are not fixed.
  if (tool == nullptr || !tool->PositionedFace()) return std::nullopt;
  return tool->FixedPins();
}

}  // namespace application
