// Keeping the plugins' tools, queued tool events, viewport drawings, snap targets and delete requests between visits.
#include "application/plugins/PluginSessionState.h"

#include <algorithm>
#include <unordered_set>

#include "application/plugins/PluginToolAdapter.h"
#include "tools/Tools.h"
#include "viewport/View.h"

namespace application {
namespace {

// Stands between the tool manager, the view and the plugins. Tool adapters queue their events here
// and TakeToolEvents hands them out, while tool states and drawings come back through SetToolState
// and SetViewportContent. Pickable items carry a joined key of plugin id and item id, made when
// the view receives them and split when the selection is read. The token that came with a plugin's
// drawing is returned with its delete requests.
bool IsInputEvent(plugincontract::ToolEventType type) {
  // Depends on the order of the enumeration: a new input type has to stand at or after kDown for
  // DropQueuedInput to drop it.
  return type >= plugincontract::ToolEventType::kDown;
}

SelectedPluginItem SplitItemKey(std::string_view key) {
  // The first separator splits the key, so an item id may contain one but a plugin id may not. A
  // key without any becomes a plugin id with an empty item id.
  const size_t separator = key.find(kPluginItemSeparator);
  if (separator == std::string_view::npos) return {std::string(key), {}};
  return {std::string(key.substr(0, separator)), std::string(key.substr(separator + 1))};
}

}  // namespace

std::expected<tools::ToolKind, document::DocumentError> PluginSessionState::RegisterTool(tools::Tools& tools,
                                                                                         std::string plugin_id,
                                                                                         std::string tool_id,
                                                                                         std::string title, bool snap) {
  // The number is used up even if the registration is refused below.
  const uint32_t kind = next_tool_kind_++;
  // The adapter gets copies of the ids, because the originals are still needed for registrations_.
  auto adapter = std::make_unique<PluginToolAdapter>(plugin_id, tool_id, snap, *this);
  tools::RegisteredTool registration{.kind = static_cast<tools::ToolKind>(kind), .label = std::move(title)};
  if (auto registered = tools.Register(std::move(registration), std::move(adapter)); !registered) {
    return std::unexpected(document::DocumentError{document::DocumentError::kRejected, registered.error().message});
  }
  // Recorded only after Register succeeded, so a refused tool leaves no entry behind.
  registrations_[kind] = {std::move(plugin_id), std::move(tool_id)};
  return static_cast<tools::ToolKind>(kind);
}

void PluginSessionState::UnregisterTool(tools::Tools& tools, tools::ToolContext& context, tools::ToolKind kind) {
  const auto found = registrations_.find(static_cast<uint32_t>(kind));
  if (found == registrations_.end()) return;
  // The ids are moved out before the entry is erased, as the queue is filtered by them afterwards.
  const auto [plugin_id, tool_id] = std::move(found->second);
  registrations_.erase(found);
  (void)tools.Unregister(context, kind, tools::ToolKind::kSelect);
  // Unregistering deactivates the tool, which queues its last events: they go too.
  std::erase_if(tool_events_, [&](const PendingToolEvent& pending) {
    return pending.plugin_id == plugin_id && pending.tool_id == tool_id;
  });
}

// Empties the queue. Only neighbouring events of one tool are joined, which keeps the order
// between tools: events of A, A, B, A become three groups, A with two, B with one and A with one.
std::vector<plugincontract::PluginToolEvents> PluginSessionState::TakeToolEvents() {
  std::vector<plugincontract::PluginToolEvents> grouped;
  for (PendingToolEvent& pending : tool_events_) {
    if (grouped.empty() || grouped.back().plugin_id != pending.plugin_id || grouped.back().tool_id != pending.tool_id) {
      grouped.push_back({std::move(pending.plugin_id), std::move(pending.tool_id), {}});
    }
    grouped.back().events.push_back(std::move(pending.event));
  }
  tool_events_.clear();
  return grouped;
}

void PluginSessionState::ResolveImages(std::string_view plugin_id,
                                       std::span<plugincontract::PluginToolShape> shapes) const {
  for (plugincontract::PluginToolShape& shape : shapes) {
    if (shape.kind != plugincontract::ToolShapeKind::kImage) continue;
    // Without a resolver the image is set to null, which also clears an earlier result.
    shape.resolved_image = resolver_ ? resolver_(plugin_id, shape.image) : nullptr;
  }
}

// A state for a tool that is not registered is dropped without an error. Images are resolved
// before the state moves into the adapter, which draws the shapes as it receives them.
void PluginSessionState::SetToolState(tools::Tools& tools, std::string_view plugin_id, std::string_view tool_id,
                                      plugincontract::PluginToolState state) {
  const auto found = std::ranges::find_if(registrations_, [&](const auto& entry) {
    return entry.second.first == plugin_id && entry.second.second == tool_id;
  });
  if (found == registrations_.end()) return;
  auto* adapter = dynamic_cast<PluginToolAdapter*>(tools.FindTool(static_cast<tools::ToolKind>(found->first)));
  if (adapter == nullptr) return;
  ResolveImages(plugin_id, state.shapes);
  adapter->ApplyToolState(std::move(state));
}

// Overlay shapes and tokens are rebuilt on every call, so a new token takes effect even when the
// drawing is the same.
void PluginSessionState::SetViewportContent(viewport::View& view, std::span<const PluginViewportInput> inputs) {
  overlay_shapes_.clear();
  content_tokens_.clear();
  std::vector<std::shared_ptr<const plugincontract::PluginViewport>> handles;
  for (const PluginViewportInput& input : inputs) {
    content_tokens_[input.plugin_id] = input.token;
    // Added before the null test, so a plugin whose drawing goes away also changes the list and
    // causes a rebuild.
    handles.push_back(input.drawing);
    if (!input.drawing) continue;
    const size_t first = overlay_shapes_.size();
    overlay_shapes_.insert(overlay_shapes_.end(), input.drawing->shapes.begin(), input.drawing->shapes.end());
    // Only the shapes just added belong to this plugin, and the resolver needs the right plugin
    // id. The span is taken after the insert, which may move the whole buffer.
    ResolveImages(input.plugin_id, std::span(overlay_shapes_).subspan(first));
  }
  // Snap targets and items are rebuilt only when some plugin handed over a new drawing.
  if (handles == content_handles_) return;
  content_handles_ = std::move(handles);
  std::vector<viewport::PluginSnapTarget> snaps;
  std::vector<viewport::PluginPickableItem> items;
  for (const PluginViewportInput& input : inputs) {
    if (!input.drawing) continue;
    snaps.insert(snaps.end(), input.drawing->snaps.begin(), input.drawing->snaps.end());
    for (const viewport::PluginPickableItem& item : input.drawing->items) {
      // The prefix keeps equal item ids of two plugins apart and lets SplitItemKey find the owner
      // again.
      items.push_back({input.plugin_id + kPluginItemSeparator + item.id, item.segments, item.points});
    }
  }
  view.SetPluginSnapTargets(std::move(snaps));
  view.SetPluginPickableItems(std::move(items));
}

// Leaves the list empty, so a request is handed out once.
std::vector<PluginItemDeletion> PluginSessionState::TakeDeleteRequests() {
  return std::exchange(deletions_, {});
}

std::vector<SelectedPluginItem> PluginSessionState::SelectedItems(const viewport::View& view) const {
  std::vector<SelectedPluginItem> selected;
  for (const std::string& key : view.GetPluginSelection()) selected.push_back(SplitItemKey(key));
  return selected;
}

// Queues one request per plugin: selected items p/a, q/b and p/c give p with a and c, and q with
// b. A request still waiting for the plugin takes the new ids and keeps its token. False means
// that nothing was selected.
bool PluginSessionState::DeleteSelectedItems(viewport::View& view) {
  if (view.GetPluginSelection().empty()) return false;
  for (SelectedPluginItem& item : SelectedItems(view)) {
    auto request = std::ranges::find(deletions_, item.plugin_id, &PluginItemDeletion::plugin_id);
    if (request == deletions_.end()) {
      const auto token = content_tokens_.find(item.plugin_id);
      deletions_.push_back({item.plugin_id, token == content_tokens_.end() ? 0 : token->second, {}});
      // push_back may have moved the elements, so the iterator is fetched again.
      request = std::prev(deletions_.end());
    }
    request->item_ids.push_back(std::move(item.item_id));
  }
  // Clearing the selection keeps a second call from queueing the same items again.
  view.SetPluginSelection({});
  return true;
}

// Runs over the pickable items, so a selected key that no longer has an item simply disappears.
void PluginSessionState::InvertItemSelection(viewport::View& view) const {
  const std::vector<std::string>& selected = view.GetPluginSelection();
  const std::unordered_set<std::string> now(selected.begin(), selected.end());
  std::vector<std::string> inverted;
  for (const viewport::PluginPickableItem& item : view.PluginPickableItems()) {
    if (!now.contains(item.id)) inverted.push_back(item.id);
  }
  view.SetPluginSelection(std::move(inverted));
}

void PluginSessionState::DropQueuedInput() {
  std::erase_if(tool_events_, [](const PendingToolEvent& pending) { return IsInputEvent(pending.event.type); });
}

void PluginSessionState::ResetForDocument() {
  deletions_.clear();
  // With no remembered drawings, the next SetViewportContent that has inputs rebuilds snap targets
  // and items, even for the same drawings.
  content_handles_.clear();
}

void PluginSessionState::Clear(viewport::View& view) {
  registrations_.clear();
  tool_events_.clear();
  overlay_shapes_.clear();
  deletions_.clear();
  // The view is emptied directly: once content_handles_ is clear, SetViewportContent without
  // inputs sees no difference and returns before it reaches the view.
  view.SetPluginSnapTargets({});
  view.SetPluginPickableItems({});
  content_handles_.clear();
}

}  // namespace application
