// The tool bar under the menu bar: one button per listed tool, grouped, with the buttons that do not fit in a
// "More tools" popup, the active tool's name and the logo mark.
#pragma once

#include <imgui.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/actions/Action.h"
#include "application/commands/CommandRegistry.h"
#include "tools/ToolKind.h"

namespace gui::detail {

struct ToolbarEntry {
  std::string label;
  std::string shortcut;
  std::string reason;
  bool selected = false;
  bool enabled = false;
  bool group_start = false;
  std::string command_id;
  tools::ToolKind kind = tools::ToolKind::kNone;
  // A plugin command's icon: its name in the icon atlas ("plugin/" + plugin id + "/" + command id) and SVG text.
  std::string icon_name;
  std::string icon_svg;
};

// The tool's icon texture; empty draws the stand-in. Plugin commands' icons come from the icon atlas.
using ToolIconLookup = std::function<std::optional<ImTextureID>(tools::ToolKind)>;

// Empty when no command has the id.
std::optional<ToolbarEntry> MakeToolbarEntry(const application::CommandRegistry& registry,
                                             const application::PresentationState& presentation,
                                             std::string_view command_id);
std::vector<ToolbarEntry> BuildToolbarEntries(const application::PresentationState& presentation,
                                              const application::CommandRegistry& registry);
// A click runs the button's command through the registry, which appends its actions.
void DrawToolbar(const application::PresentationState& presentation, const application::CommandRegistry& registry,
                 const ToolIconLookup& icons, std::vector<application::Action>& actions);

}  // namespace gui::detail
