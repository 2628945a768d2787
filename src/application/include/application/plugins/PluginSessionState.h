// What the session keeps for plugins between the coordinator's visits: the plugin tools it registered with the tool
// manager, the events those tools queued, the plugins' latest viewport drawings (shapes drawn every frame, snap
// targets and pickable items given to the view) and the user's requests to delete pickable items.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "application/document/DocumentError.h"
#include "application/plugincontract/PluginToolRecords.h"
#include "tools/ToolKind.h"

namespace tools {
class Tools;
struct ToolContext;
}  // namespace tools
namespace viewport {
class View;
}

namespace application {

// The picture a plugin's shape names by image id; empty when there is none.
using PluginImageResolver =
    std::function<std::shared_ptr<const image::ImageBitmap>(std::string_view plugin_id, std::string_view image_id)>;

// One event a plugin tool queued.
struct PendingToolEvent {
  std::string plugin_id;
  std::string tool_id;
  plugincontract::PluginToolEvent event;
};

// One plugin's drawing of a frame; no drawing when the plugin drew nothing.
struct PluginViewportInput {
  std::string plugin_id;
  uint64_t token = 0;  // the plugin's generation when it drew
  std::shared_ptr<const plugincontract::PluginViewport> drawing;
};

// The user deleted these pickable items of one plugin.
struct PluginItemDeletion {
  std::string plugin_id;
  uint64_t token = 0;  // the token the plugin's drawing came with
  std::vector<std::string> item_ids;
};

struct SelectedPluginItem {
  std::string plugin_id;
  std::string item_id;
  friend bool operator==(const SelectedPluginItem&, const SelectedPluginItem&) = default;
};

// The view knows a pickable item by its plugin id, this separator and the item id.
inline constexpr char kPluginItemSeparator = '\x1f';

class PluginSessionState {
 public:
  // Plugin tools are numbered from here, one number per registration attempt.
  static constexpr uint32_t kFirstToolKind = 1000;

  // The tool manager takes the tool; code 4 with the manager's message when it refuses.
  std::expected<tools::ToolKind, document::DocumentError> RegisterTool(tools::Tools& tools, std::string plugin_id,
                                                                       std::string tool_id, std::string title,
                                                                       bool snap);
  // Unknown kinds are ignored; the tool's queued events go with it.
  void UnregisterTool(tools::Tools& tools, tools::ToolContext& context, tools::ToolKind kind);
  // The queue, emptied, with consecutive events of one tool in one entry.
  std::vector<plugincontract::PluginToolEvents> TakeToolEvents();
  // Dropped when no plugin tool of that plugin has the id.
  void SetToolState(tools::Tools& tools, std::string_view plugin_id, std::string_view tool_id,
                    plugincontract::PluginToolState state);
  void SetViewportContent(viewport::View& view, std::span<const PluginViewportInput> inputs);
  std::vector<PluginItemDeletion> TakeDeleteRequests();
  std::vector<SelectedPluginItem> SelectedItems(const viewport::View& view) const;
  void SetImageResolver(PluginImageResolver resolver) { resolver_ = std::move(resolver); }
  // Queues the selected pickable items for deletion by their plugins; false when none was selected.
  bool DeleteSelectedItems(viewport::View& view);
  void InvertItemSelection(viewport::View& view) const;
  // Another document is coming: the input events queued for this one go, the lifecycle events stay.
  void DropQueuedInput();
  void ResetForDocument();
  void Clear(viewport::View& view);
  std::span<const plugincontract::PluginToolShape> OverlayShapes() const { return overlay_shapes_; }

  // The adapters queue here.
  void Queue(PendingToolEvent event) { tool_events_.push_back(std::move(event)); }
  const std::vector<PendingToolEvent>& QueuedEvents() const { return tool_events_; }
  void DropLastQueued() { tool_events_.pop_back(); }

 private:
  void ResolveImages(std::string_view plugin_id, std::span<plugincontract::PluginToolShape> shapes) const;

  std::vector<PendingToolEvent> tool_events_;
  std::vector<plugincontract::PluginToolShape> overlay_shapes_;
  std::vector<std::shared_ptr<const plugincontract::PluginViewport>> content_handles_;
  std::vector<PluginItemDeletion> deletions_;
  std::map<std::string, uint64_t, std::less<>> content_tokens_;
  PluginImageResolver resolver_;
  std::map<uint32_t, std::pair<std::string, std::string>> registrations_;
  uint32_t next_tool_kind_ = kFirstToolKind;
};

}  // namespace application
