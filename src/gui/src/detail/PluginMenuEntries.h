// The plugins' entries that the Extensions menu and the viewport context menu share.
#pragma once

#include <vector>

#include "application/actions/Action.h"
#include "application/commands/CommandRegistry.h"
#include "application/extensions/PluginPresentation.h"
#include "gui/MenuEntry.h"

namespace gui::detail {

// Whether a plugin command may run now: document commands are available, and a command that needs a selection has
// one.
bool IsPluginCommandEnabled(const application::PresentationState& presentation,
                            const extensions::PluginCommandPresentation& command);

// One submenu per switched-on plugin with its registered commands ("No commands", greyed, when it has none), or a
// greyed item naming a plugin that did not load, with the error as its tip.
std::vector<MenuEntry> GetPluginMenuEntries(const application::PresentationState& presentation,
                                            const application::CommandRegistry& registry,
                                            std::vector<application::Action>& actions);

// "Import {name}..." or "Export {name}..." for each of the plugins' importers or exporters, in plugin order and then
// format order; each asks for the format's file dialog.
std::vector<MenuEntry> GetPluginFormatEntries(const application::PresentationState& presentation, bool exporting,
                                              std::vector<application::Action>& actions);

}  // namespace gui::detail
