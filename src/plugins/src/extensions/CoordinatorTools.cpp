// The plugins' tools and viewport drawings: registering each running plugin's tools with the session, carrying the
// events the tools queued to their plugins and the plugins' answers back, the switches of tool the plugins ask
// for, the drawings over the view and the items the user deleted from them.
#include <spdlog/spdlog.h>

#include <set>

#include "application/session/DocumentSession.h"
#include "extensions/OpenModelSerial.h"
#include "extensions/RunLimits.h"
#include "plugins/extensions/PluginCoordinator.h"
#include "plugins/host/PluginHost.h"

namespace extensions {
namespace {

using ToolKey = std::pair<std::string, std::string>;

}  // namespace

// Brings plugin_tools_ and the session's registrations in line with the statuses. The first loop
// adds tools and remakes those whose plugin has a new generation; the second removes every entry
// the first did not see.
void PluginCoordinator::SyncPluginTools(std::span<const plugins::PluginStatus> statuses) {
  std::set<ToolKey> seen;
  for (const plugins::PluginStatus& status : statuses) {
    // Tools of a disabled or failed plugin never enter `seen`, so the loop at the end unregisters
    // them.
    if (!status.enabled || status.error) continue;
    for (const plugins::PluginCommand& command : status.commands) {
      if (!command.tool) continue;
      const ToolKey key{status.manifest.id, command.id};
      // Marked before the generation check, because an unchanged tool leaves the loop body there
      // and would otherwise be swept away below.
      seen.insert(key);
      bool was_active = false;
      if (const auto registered = plugin_tools_.find(key); registered != plugin_tools_.end()) {
        if (registered->second.generation == status.generation) continue;
        // The plugin restarted: its tool is made again, and stays the active one when it was.
        was_active = registered->second.kind == session_.GetActiveToolKind();
        // Must follow the comparison with the active tool, which needs the old kind while it is
        // still registered.
        session_.UnregisterPluginTool(registered->second.kind);
        plugin_tools_.erase(registered);
      }
      auto kind = session_.RegisterPluginTool(status.manifest.id, command.id, command.title, command.snap);
      if (!kind) {
        spdlog::warn("Plugin tool '{}' did not load: {}", command.title, kind.error().message);
        // No entry is stored for a failed registration, so the next sync tries this tool again.
        continue;
      }
      plugin_tools_[key] = {*kind, status.generation};
      if (!was_active) continue;
      // Registering gave the tool a new kind, so a tool that was active has to be selected again
      // under it.
      if (auto selected = session_.Apply(application::SelectToolAction{.tool = *kind}); !selected) {
        spdlog::warn("Plugin tool '{}' did not restart: {}", command.title, selected.error().message);
      }
    }
  }
  // The iterator advances in the body: erase already returns the next entry, and a step in the
  // loop header would skip one.
  for (auto entry = plugin_tools_.begin(); entry != plugin_tools_.end();) {
    if (seen.contains(entry->first)) {
      ++entry;
      continue;
    }
    session_.UnregisterPluginTool(entry->second.kind);
    entry = plugin_tools_.erase(entry);
  }
}

std::optional<tools::ToolKind> PluginCoordinator::PluginToolKind(const std::string& plugin_id,
                                                                 const std::string& command_id) const {
  const auto found = plugin_tools_.find({plugin_id, command_id});
  if (found == plugin_tools_.end()) return std::nullopt;
  return found->second.kind;
}

void PluginCoordinator::MarkActivePluginTools(std::vector<PluginPresentation>& presentations) const {
  const tools::ToolKind active = session_.GetActiveToolKind();
  for (PluginPresentation& plugin : presentations) {
    for (PluginCommandPresentation& command : plugin.commands) {
      // Commands without a registered tool keep the checked value they came with.
      if (const auto kind = PluginToolKind(plugin.id, command.id)) command.checked = *kind == active;
    }
  }
}

void PluginCoordinator::DeliverToolEvents() {
  RefreshPresentations();
  std::vector<plugincontract::PluginToolEvents> events = session_.TakePluginToolEvents();
  // The flag is cleared even when events are queued, since delivering them runs the tools anyway.
  // With an empty queue, the active plugin tool gets an entry with no events, just so that it
  // answers with a fresh state. If the active tool is not a plugin's, nothing matches and the
  // method returns below.
  if (std::exchange(tool_refresh_, false) && events.empty()) {
    const tools::ToolKind active = session_.GetActiveToolKind();
    for (const auto& [key, tool] : plugin_tools_) {
      if (tool.kind == active) events.push_back({key.first, key.second, {}});
    }
  }
  if (events.empty()) return;
  std::vector<plugincontract::PluginToolReport> reports;
  {
    const std::unique_ptr<RunScope> scope = MakeScope(detail::kWorkLimitMs);
    reports = host_.RunToolEvents(session_, events, scope->Options());
  }
  for (plugincontract::PluginToolReport& report : reports) {
    session_.SetPluginToolState(report.plugin_id, report.tool_id, std::move(report.state));
  }
  dirty_ = true;
}

void PluginCoordinator::DeliverDeletedItems() {
  const std::vector<application::PluginItemDeletion> deletions = session_.TakeDeletedPluginItems();
  if (deletions.empty()) return;
  for (const application::PluginItemDeletion& deletion : deletions) {
    // Made anew for each deletion, so every plugin call starts with its own time limit instead of
    // what an earlier one left over.
    const std::unique_ptr<RunScope> scope = MakeScope(detail::kWorkLimitMs);
    // A plugin that stopped or restarted since it drew the items keeps them; nobody is told.
    (void)host_.DeleteItems(session_, deletion.plugin_id, deletion.token, deletion.item_ids, scope->Options());
  }
  HandViewToHost();
  dirty_ = true;
}

void PluginCoordinator::UpdateOverlays() {
  std::vector<plugincontract::PluginViewportEntry> drawings;
  {
    const std::unique_ptr<RunScope> scope = MakeScope(detail::kPollLimitMs);
    drawings = host_.DrawOverlays(session_, scope->Options());
  }
  std::vector<application::PluginViewportInput> inputs;
  inputs.reserve(drawings.size());
  for (plugincontract::PluginViewportEntry& drawing : drawings) {
    inputs.push_back({std::move(drawing.plugin_id), drawing.generation, std::move(drawing.drawing)});
  }
  // Called with an empty list too, so the session also learns that no drawing is left.
  session_.SetPluginViewports(inputs);
  if (host_.HasMessages()) dirty_ = true;
}

void PluginCoordinator::ApplyToolRequest() {
  std::optional<plugins::ToolRequest> request = host_.TakeToolRequest();
  if (!request) return;
  if (!host_.IsCurrent(request->origin, detail::OpenModelSerial(session_))) return;
  tools::ToolKind kind = session_.DefaultToolKind();
  // An empty tool id asks for the session's default tool. Any other id is looked up under the
  // requesting plugin's own id, so a plugin cannot switch to another plugin's tool; an
  // unregistered id drops the request silently.
  if (!request->tool_id.empty()) {
    const std::optional<tools::ToolKind> registered = PluginToolKind(request->origin.plugin_id, request->tool_id);
    if (!registered) return;
    kind = *registered;
  }
  if (auto selected = session_.Apply(application::SelectToolAction{.tool = kind}); !selected) {
    session_.ReportError(selected.error().message);
  }
  dirty_ = true;
}

}  // namespace extensions
