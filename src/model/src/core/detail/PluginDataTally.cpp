// The per-plugin tally of plugin-data bytes kept in a model, on the document and on entities.
#include <mutex>
#include <type_traits>
#include <vector>

#include "core/detail/ModelState.h"
#include "foundation/parallel/ParallelFor.h"

namespace model::detail {
namespace {

void TallyMap(ModelState& state, const PluginDataMap& map, bool add) {
  for (const auto& [plugin, text] : map) state.TallyPluginData(plugin, text.size(), add);
}

// The plugin data a live record holds; null for a record without any.
const PluginDataMap* PluginDataOf(const EntityRecord& record) {
  if (record.deleted) return nullptr;
  return record.payload.Visit([](const auto& payload) -> const PluginDataMap* {
    using Payload = std::decay_t<decltype(payload)>;
    if constexpr (std::is_same_v<Payload, EdgeRecord> || std::is_same_v<Payload, FaceRecord>) {
      return payload.attributes->plugin_data != nullptr ? &*payload.attributes->plugin_data : nullptr;
    } else if constexpr (std::is_same_v<Payload, ComponentDefinitionRecord> ||
                         std::is_same_v<Payload, ContainerRecord> || std::is_same_v<Payload, MaterialRecord>) {
      return payload.plugin_data.empty() ? nullptr : &payload.plugin_data;
    } else {
      return nullptr;
    }
  });
}

}  // namespace

void ModelState::TallyPluginData(std::string_view plugin, uint64_t bytes, bool add) {
  if (bytes == 0) return;
  auto entry = plugin_data_tally.find(plugin);
  if (entry == plugin_data_tally.end()) entry = plugin_data_tally.emplace(std::string(plugin), 0).first;
  entry->second = add ? entry->second + bytes : (entry->second > bytes ? entry->second - bytes : 0);
  if (entry->second == 0) plugin_data_tally.erase(entry);
}

uint64_t ModelState::DocumentDataSize(std::string_view plugin) const {
  const auto entry = document_data.find(plugin);
  return entry == document_data.end() ? 0 : entry->second.size();
}

void ModelState::TallyRecordPluginData(const EntityRecord& record, bool add) {
  if (const PluginDataMap* map = PluginDataOf(record)) TallyMap(*this, *map, add);
}

void ModelState::TallyEveryRecordPluginData() {
  // Few records of a large model hold plugin data: they are found from several threads, then tallied here.
  std::mutex mutex;
  std::vector<EntityId> holders;
  const RecordStore& records = entities;
  parallel::ParallelFor(records.Count(), [&](size_t begin, size_t end) {
    std::vector<EntityId> found;
    for (size_t id = begin; id < end; ++id) {
      if (PluginDataOf(records[EntityId(id)]) != nullptr) found.emplace_back(id);
    }
    const std::scoped_lock lock(mutex);
    holders.insert(holders.end(), found.begin(), found.end());
  });
  for (const EntityId id : holders) TallyRecordPluginData(records[id], true);
}

}  // namespace model::detail
