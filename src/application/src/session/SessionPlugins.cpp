// The session's side of plugin tools and plugin viewport drawings; the coordinator calls these once per frame.
#include "application/session/DocumentSession.h"
#include "detail/SessionData.h"

namespace application {

// Forwards plugin tools, viewport drawings and plugin items to the session's plugin state, passing
// along the tools or the view that the call works on. Registering a tool returns its kind, which
// is what UnregisterPluginTool takes later, while SetPluginToolState finds the tool by plugin id
// and tool id.
std::expected<tools::ToolKind, document::DocumentError> DocumentSession::RegisterPluginTool(std::string plugin_id,
                                                                                            std::string tool_id,
                                                                                            std::string title,
                                                                                            bool snap) {
  Data& data = *data_;
  return data.plugin_state.RegisterTool(data.tools, std::move(plugin_id), std::move(tool_id), std::move(title), snap);
}

void DocumentSession::UnregisterPluginTool(tools::ToolKind kind) {
  Data& data = *data_;
  // The tool set is changed together with a context made for this call from the session's present
  // state.
  tools::ToolContext context = data.MakeToolContext();
  data.plugin_state.UnregisterTool(data.tools, context, kind);
}

std::vector<plugincontract::PluginToolEvents> DocumentSession::TakePluginToolEvents() {
  return data_->plugin_state.TakeToolEvents();
}

void DocumentSession::SetPluginToolState(std::string_view plugin_id, std::string_view tool_id,
                                         plugincontract::PluginToolState state) {
  data_->plugin_state.SetToolState(data_->tools, plugin_id, tool_id, std::move(state));
}

// The span only borrows the inputs, so the caller keeps them alive during the call.
void DocumentSession::SetPluginViewports(std::span<const PluginViewportInput> inputs) {
  data_->plugin_state.SetViewportContent(data_->view, inputs);
}

std::vector<PluginItemDeletion> DocumentSession::TakeDeletedPluginItems() {
  return data_->plugin_state.TakeDeleteRequests();
}

// Answered from the view, whose plugin selection the viewport menu also changes.
std::vector<SelectedPluginItem> DocumentSession::GetSelectedPluginItems() const {
  return data_->plugin_state.SelectedItems(data_->view);
}

void DocumentSession::SetPluginImageLoader(PluginImageResolver resolver) {
  data_->plugin_state.SetImageResolver(std::move(resolver));
}

}  // namespace application
