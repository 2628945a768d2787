// The plugins' menu entries the Extensions menu and the viewport context menu share.
#include "detail/PluginMenuEntries.h"

#include <string>
#include <utility>

#include "application/commands/PluginCommands.h"
#include "application/presentation/PresentationState.h"

namespace gui::detail {

// Turns the plugin part of the presentation into menu entries. One path builds a submenu of
// commands for an enabled plugin, taking the commands from the registry; the other builds flat
// import or export entries from the file formats. Neither performs anything itself: a chosen
// format entry puts an action into the caller's list.
bool IsPluginCommandEnabled(const application::PresentationState& presentation,
                            const extensions::PluginCommandPresentation& command) {
  // A command without selection_only passes even with nothing selected, as long as export is
  // enabled.
  return presentation.export_enabled && (!command.selection_only || presentation.has_selection);
}

// The returned order follows presentation.plugins. A disabled plugin leaves no trace, while one
// with an error still gets a greyed line.
std::vector<MenuEntry> GetPluginMenuEntries(const application::PresentationState& presentation,
                                            const application::CommandRegistry& registry,
                                            std::vector<application::Action>& actions) {
  std::vector<MenuEntry> entries;
  for (const extensions::PluginPresentation& plugin : presentation.plugins) {
    if (!plugin.enabled) continue;
    if (!plugin.error.empty()) {
      MenuEntry failed(plugin.name + " (did not load)", {}, false, {});
      failed.tooltip = plugin.error;
      entries.push_back(std::move(failed));
      continue;
    }
    std::vector<MenuEntry> commands;
    for (const extensions::PluginCommandPresentation& command : plugin.commands) {
      const application::Command* registered = registry.Find(application::PluginCommandId(plugin.id, command.id));
      // A command the registry does not know is left out rather than shown dead.
      if (registered != nullptr) commands.push_back(MakeRegisteredCommand(*registered, presentation, actions));
    }
    // Keeps the submenu from opening empty when no command was found.
    if (commands.empty()) commands.emplace_back("No commands", std::string(), false, std::function<void()>());
    entries.push_back(MakeSubmenu(plugin.name, true, std::move(commands)));
  }
  return entries;
}

std::vector<MenuEntry> GetPluginFormatEntries(const application::PresentationState& presentation, bool exporting,
                                              std::vector<application::Action>& actions) {
  // Exporting only reads the document; importing also needs it open to changes.
  const bool enabled = presentation.export_enabled && (exporting || presentation.import_enabled);
  std::vector<MenuEntry> entries;
  for (const extensions::PluginPresentation& plugin : presentation.plugins) {
    for (const extensions::PluginFileFormatPresentation& format : plugin.file_formats) {
      if (format.exports != exporting) continue;
      application::Action action = application::RequestPluginFormatAction{
          .plugin_id = plugin.id, .format_id = format.id, .exporting = exporting};
      // The callback refers to the caller's list, so that list must outlive the entries. It pushes
      // a copy of its action, so the same entry can be chosen again.
      entries.emplace_back(std::string(exporting ? "Export " : "Import ") + format.name + "...", "", enabled,
                           [&actions, action = std::move(action)] { actions.push_back(action); });
    }
  }
  return entries;
}

}  // namespace gui::detail
