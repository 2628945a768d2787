// The interface's own commands in the registry: the view environment, the shading and the interface theme.
#pragma once

#include <functional>
#include <vector>

#include "application/Action.h"
#include "application/CommandRegistry.h"
#include "gui/Gui.h"
#include "gui/MenuRequest.h"

namespace gui::detail {

struct InterfaceCommandContext {
  std::function<void(MenuRequest, const application::PresentationState&, std::vector<application::Action>&)> request;
  // Owned by the interface; they outlive the registry.
  EnvironmentSettings* environment = nullptr;
  theme::ThemeMode* theme_mode = nullptr;
};

void RegisterInterfaceCommands(application::CommandRegistry& registry, const InterfaceCommandContext& context);

}  // namespace gui::detail
