// The interface's own commands in the registry: export and Divide dialogs, the view environment, the shading, the
// interface theme, the Keyboard Shortcuts window, the command palette and Help; and window commands made from a
// window's menu entry.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "application/actions/Action.h"
#include "application/commands/CommandRegistry.h"
#include "gui/Gui.h"
#include "gui/MenuEntry.h"
#include "gui/MenuRequest.h"

namespace gui::detail {

struct InterfaceCommandContext {
  std::function<void(MenuRequest, const application::PresentationState&, std::vector<application::Action>&)> request;
  // Owned by the interface; they outlive the registry.
  EnvironmentSettings* environment = nullptr;
  theme::ThemeMode* theme_mode = nullptr;
  const GuiOptions* options = nullptr;
  // Whether a feedback report can be offered now; empty counts as no.
  std::function<bool()> can_send_feedback;
};

void RegisterInterfaceCommands(application::CommandRegistry& registry, const InterfaceCommandContext& context);
// "help.feedback", registered only while reports can be sent at all.
application::Command MakeFeedbackCommand(const InterfaceCommandContext& context);

// A command whose title, enabled and check state and run come from the window's menu entry, asked afresh each time.
application::Command MakeMenuEntryCommand(std::string id, std::string category, std::function<MenuEntry()> entry,
                                          std::string keywords);

}  // namespace gui::detail
