// The main menu: the menu tree rebuilt every frame from the presentation and the registry, the bar that draws it
// with the document title and the version, and the interface's own default shortcuts.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "application/actions/Action.h"
#include "application/commands/CommandRegistry.h"
#include "application/commands/CommandSearch.h"
#include "gui/Gui.h"
#include "gui/MenuEntry.h"
#include "gui/MenuRequest.h"

namespace gui::detail {

struct MainMenuContext {
  GuiOptions options;
  const application::CommandRegistry* registry = nullptr;
  // May be empty.
  std::function<void(MenuRequest)> request;
  bool agent_has_control = false;
  // May be null.
  const application::CustomShortcuts* custom_shortcuts = nullptr;
  bool shortcuts_window_open = false;
  bool palette_open = false;
  // The preference check items show only while these hold a value; choosing one inverts it at once. May be null.
  std::optional<bool>* recovery_files = nullptr;
  std::optional<bool>* usage_statistics = nullptr;
  // The update check's Help entries, possibly none.
  std::vector<MenuEntry> update_entries;
};

// File, Edit, View, Window and Help; items whose command is not registered and menus left without items are not
// built. The entries refer to the arguments and are valid during this frame only.
std::vector<MenuEntry> BuildMainMenus(const application::PresentationState& presentation,
                                      const MainMenuContext& context, std::vector<application::Action>& actions);

// Whether this frame binds the menu commands: someone reads them (custom shortcuts, their window, the palette).
bool BindsMenuCommands(const MainMenuContext& context);

// The menus with the tool commands in front under "Tools", bound into `bound` (emptied first) with their custom
// shortcut texts written in; "Tools" is taken out again, so it is never drawn.
std::vector<MenuEntry> BuildBoundMenus(const application::PresentationState& presentation,
                                       const MainMenuContext& context, std::vector<application::Action>& actions,
                                       std::vector<MenuCommand>& bound);

// Draws the bar; `bound` holds this frame's menu commands afterwards (empty when nothing reads them).
void DrawMainMenuBar(const application::PresentationState& presentation, const MainMenuContext& context,
                     std::vector<application::Action>& actions, std::vector<MenuCommand>& bound);

// The interface's shortcuts, once per frame after the bar: default rows of interface scope, custom shortcuts, and
// Ctrl+K for the palette unless a custom shortcut has it.
void HandleInterfaceShortcuts(const application::PresentationState& presentation, const MainMenuContext& context,
                              const std::vector<MenuCommand>& bound, std::vector<application::Action>& actions);

}  // namespace gui::detail
