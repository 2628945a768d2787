// The per-plugin tally of plugin-data bytes kept in a model, on the document and on entities.
#include <type_traits>

#include "core/detail/ModelState.h"
#include "core/detail/PluginData.h"

namespace model::detail {
namespace {

// Counts only the bytes of each value; the plugin id's own length is left out.
void TallyMap(ModelState& state, const PluginDataMap& map, bool add) {
  for (const auto& [plugin, text] : map) state.TallyPluginData(plugin, text.size(), add);
}

}  // namespace

const PluginDataMap* PluginDataOf(const EntityRecord& record) {
  if (record.deleted) return nullptr;
  return record.payload.Visit([](const auto& payload) -> const PluginDataMap* {
    using Payload = std::decay_t<decltype(payload)>;
    if constexpr (std::is_same_v<Payload, EdgeRecord> || std::is_same_v<Payload, FaceRecord>) {
      // Points into the map the record shares, so the result is good only while something still
      // holds that map.
      return payload.attributes->plugin_data != nullptr ? &*payload.attributes->plugin_data : nullptr;
    } else if constexpr (std::is_same_v<Payload, ComponentDefinitionRecord> ||
                         std::is_same_v<Payload, ContainerRecord> || std::is_same_v<Payload, MaterialRecord>) {
      return payload.plugin_data.empty() ? nullptr : &payload.plugin_data;
    } else {
      return nullptr;
    }
  });
}

void ModelState::TallyPluginData(std::string_view plugin, uint64_t bytes, bool add) {
  // Returning before the lookup keeps an empty value from creating an entry with a zero total.
  if (bytes == 0) return;
  auto entry = plugin_data_tally.find(plugin);
  if (entry == plugin_data_tally.end()) entry = plugin_data_tally.emplace(std::string(plugin), 0).first;
  // Removal stops at zero instead of wrapping the unsigned total: taking 10 bytes from 6 leaves 0,
  // and the entry is then erased.
  entry->second = add ? entry->second + bytes : (entry->second > bytes ? entry->second - bytes : 0);
  if (entry->second == 0) plugin_data_tally.erase(entry);
}

// Gives 0 both for a plugin without document data and for one whose stored value is empty.
uint64_t ModelState::DocumentDataSize(std::string_view plugin) const {
  const auto entry = document_data.find(plugin);
  return entry == document_data.end() ? 0 : entry->second.size();
}

// A record already marked deleted tallies nothing, so its bytes can be subtracted only through an
// image in which it is still live.
void ModelState::TallyRecordPluginData(const EntityRecord& record, bool add) {
  if (const PluginDataMap* map = PluginDataOf(record)) TallyMap(*this, *map, add);
}

}  // namespace model::detail
