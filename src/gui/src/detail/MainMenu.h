// The main menu: the menu tree rebuilt every frame from the presentation and the registry, the bar that draws it
// with the document title and the version, and the interface's own default shortcuts.
#pragma once

#include <functional>
#include <vector>

#include "application/Action.h"
#include "application/CommandRegistry.h"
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
};

// File, Edit, View, Window and Help; items whose command is not registered and menus left without items are not
// built. The entries refer to the arguments and are valid during this frame only.
std::vector<MenuEntry> BuildMainMenus(const application::PresentationState& presentation,
                                      const MainMenuContext& context, std::vector<application::Action>& actions);

void DrawMainMenuBar(const application::PresentationState& presentation, const MainMenuContext& context,
                     std::vector<application::Action>& actions);

// The interface rows of the default shortcut table, each running the command that names it as its default
// shortcut, on the press edge with exactly the row's modifiers.
void HandleInterfaceShortcuts(const application::PresentationState& presentation, const MainMenuContext& context,
                              std::vector<application::Action>& actions);

}  // namespace gui::detail
