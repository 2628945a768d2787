// The union of two shared plugin-data maps, for records that are merged into one.
#include "core/detail/PluginDataMerge.h"

namespace model::detail {

SharedPluginData MergeSharedPluginData(const SharedPluginData& first, const SharedPluginData& second) {
  if (second == nullptr || second->empty() || first == second) return first;
  if (first != nullptr && *first == *second) return first;
  if (first == nullptr || first->empty()) return second;
  PluginDataMap merged = *first;
  bool added = false;
  for (const auto& [plugin, data] : *second) added |= merged.try_emplace(plugin, data).second;
  return added ? SharedPluginData::Make(std::move(merged)) : first;
}

}  // namespace model::detail
