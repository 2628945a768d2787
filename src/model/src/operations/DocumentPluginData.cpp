// Document-level plugin data and the per-plugin byte totals.
#include <utility>

#include "core/detail/ModelState.h"
#include "core/detail/MutationWriter.h"
#include "core/detail/OperationLock.h"
#include "core/detail/PluginData.h"
#include "model/Model.h"

namespace model {

// Keeps one string per plugin id in the document_data map of the shared model state. Reads go
// straight to that state without an operation, while the setter needs the active one and makes its
// change through a MutationWriter. The byte totals come from a separate tally, which is only read
// here.
std::optional<std::string> Model::GetPluginData(std::string_view plugin) const {
  return detail::FindPluginData(state_->document_data, plugin);
}

// Returns a reference to the stored map, not a copy, so later edits show through it.
const std::map<std::string, std::string, std::less<>>& Model::GetAllPluginData() const {
  return state_->document_data;
}

uint64_t Model::GetPluginDataBytes(std::string_view plugin) const {
  const auto found = state_->plugin_data_tally.find(plugin);
  return found == state_->plugin_data_tally.end() ? 0 : found->second;
}

std::expected<void, ModelError> Model::SetPluginData(const ModelOperation& operation, std::string_view plugin,
                                                     const std::optional<std::string>& value) {
  auto locked = detail::LockActiveState(state_, operation, "invalid model operation", true);
  if (!locked) return std::unexpected(std::move(locked.error()));
  if (plugin.empty()) return std::unexpected(ModelError(ModelError::kInvalidState, "plugin data needs a plugin id"));
  // Both sides are optionals, so passing no value for an absent entry also succeeds without a
  // writer.
  if (detail::FindPluginData(state_->document_data, plugin) == value) return {};

  detail::MutationWriter writer(*state_);
  writer.SetPluginData(std::string(plugin), value);
  writer.Finish();
  return {};
}

}  // namespace model
