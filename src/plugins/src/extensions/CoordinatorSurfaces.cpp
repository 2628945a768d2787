// The plugins' surfaces each frame: the user's widget changes handed to their draws, and the entries the interface
// draws, with the plugins' images attached to copies of the shared widget trees.
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "application/session/DocumentSession.h"
#include "plugins/extensions/PluginCoordinator.h"
#include "plugins/host/PluginHost.h"
#include "plugins/host/PluginSurface.h"

namespace extensions {
namespace {

// Draws that deliver the user's changes are work the user started.
constexpr int64_t kQuietDrawLimitMs = 5'000;
constexpr int64_t kInputDrawLimitMs = 60'000;
// The surface ids of plugin tools' options.
constexpr std::string_view kToolOptionsPrefix = "@tool/";

// One input per surface, in the order the surfaces first appear, each with its changes in arrival order.
std::vector<plugins::SurfaceInput> GroupWidgetInput(std::vector<application::PluginUiInputAction> actions) {
  std::vector<plugins::SurfaceInput> inputs;
  for (application::PluginUiInputAction& action : actions) {
    const SurfaceRef& ref = action.surface;
    auto found = std::ranges::find_if(inputs, [&](const plugins::SurfaceInput& input) {
      return input.plugin_id == ref.plugin_id && input.surface_id == ref.surface_id &&
             input.generation == ref.generation;
    });
    if (found == inputs.end()) {
      inputs.push_back({.plugin_id = ref.plugin_id, .surface_id = ref.surface_id, .generation = ref.generation});
      found = inputs.end() - 1;
    }
    found->changes.push_back(std::move(action.change));
  }
  return inputs;
}

}  // namespace

void PluginCoordinator::DrawSurfaces() {
  const std::vector<plugins::SurfaceInput> inputs = GroupWidgetInput(std::exchange(widget_input_, {}));
  // A change to a tool's options may change what the tool shows.
  if (std::ranges::any_of(inputs, [](const plugins::SurfaceInput& input) {
        return input.surface_id.starts_with(kToolOptionsPrefix);
      })) {
    tool_refresh_ = true;
  }
  {
    const std::unique_ptr<RunScope> scope = MakeScope(inputs.empty() ? kQuietDrawLimitMs : kInputDrawLimitMs);
    if (host_.DrawSurfaces(session_, inputs, scope->Options())) dirty_ = true;
  }
  surface_entries_.clear();
  std::set<std::string, std::less<>> seen;
  host_.ForEachStatus([&](const plugins::PluginStatus& status) { CollectSurfaceEntries(status, seen); });
  std::erase_if(widget_cache_, [&](const auto& entry) { return !seen.contains(entry.first); });
}

void PluginCoordinator::CollectSurfaceEntries(const plugins::PluginStatus& status,
                                              std::set<std::string, std::less<>>& seen) {
  for (const plugins::PluginSurface& surface : status.surfaces) {
    SurfaceEntry& entry = surface_entries_.emplace_back(SurfaceEntry{
        .plugin_id = status.manifest.id,
        .generation = status.generation,
        .surface_id = surface.id,
        .title = surface.title,
        .kind = surface.kind,
        .modal = surface.modal,
        .open = surface.open,
        .preferred_width = surface.preferred_width,
        .preferred_height = surface.preferred_height,
        .error = surface.error.value_or(""),
    });
    std::string key = status.manifest.id + "/" + surface.id;
    if (surface.open && surface.widgets) {
      const uint64_t revision = host_.DrawingRevision(status.manifest.id);
      WidgetCacheEntry& cached = widget_cache_[key];
      // The identity of the shared tree, not its contents, says whether the plugin drew anew.
      if (cached.source != surface.widgets || cached.drawing_revision != revision) {
        plugincontract::PluginWidgetList copy = *surface.widgets;
        ResolveWidgetImages(status.manifest.id, copy);
        cached = {.source = surface.widgets,
                  .drawing_revision = revision,
                  .resolved = std::make_shared<const plugincontract::PluginWidgetList>(std::move(copy))};
      }
      entry.widgets = cached.resolved;
      seen.insert(key);
    }
    std::string& last_error = last_surface_errors_[std::move(key)];
    if (last_error != entry.error) {
      last_error = entry.error;
      if (!last_error.empty()) {
        spdlog::warn("Plugin '{}' could not draw '{}': {}", status.manifest.name, surface.title, last_error);
      }
    }
  }
}

void PluginCoordinator::ResolveWidgetImages(std::string_view plugin_id,
                                            plugincontract::PluginWidgetList& widgets) const {
  for (plugincontract::PluginWidget& widget : widgets) {
    if (widget.kind == plugincontract::WidgetKind::kImage) widget.image = host_.FindImage(plugin_id, widget.text);
    ResolveWidgetImages(plugin_id, widget.children);
  }
}

}  // namespace extensions
