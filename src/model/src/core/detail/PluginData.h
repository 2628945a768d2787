// Plugin data on records: the lookup in a face's or edge's shared map, and the kernel bodies of the setters.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/detail/EntityRecord.h"
#include "model/ModelError.h"

namespace model::detail {

class ModelState;

// A copy of the value stored for `plugin`; nothing when there is no map or no entry.
[[nodiscard]] std::optional<std::string> FindPluginData(const PluginDataMap& data, std::string_view plugin);
[[nodiscard]] std::optional<std::string> FindPluginData(const SharedPluginData& data, std::string_view plugin);

// The plugin data a live record holds; null for a deleted record or one without any.
const PluginDataMap* PluginDataOf(const EntityRecord& record);

// Sets `plugin`'s entry to the value, or removes the entry when there is none.
void SetPluginEntry(PluginDataMap& map, std::string_view plugin, std::optional<std::string> value);

// A new shared map holding `data`'s entries with `plugin` set to the value, or removed when there is none; null
// when no entry remains. Shared maps are never changed in place, so every holder of the old one keeps it as it was.
[[nodiscard]] SharedPluginData WithPluginEntry(const SharedPluginData& data, std::string_view plugin,
                                               const std::optional<std::string>& value);

// Sets (value present) or removes (value absent) one plugin's entry on a face or edge record inside the active
// operation `token`. An unchanged value writes nothing. Expects the model locked for that operation.
[[nodiscard]] std::expected<void, ModelError> SetGeometryPluginData(ModelState& state, EntityId id, uint64_t token,
                                                                    std::string_view plugin,
                                                                    const std::optional<std::string>& value);

// The same for groups, component instances, definitions and materials, whose maps are held by value.
[[nodiscard]] std::expected<void, ModelError> SetEntityPluginData(ModelState& state, EntityId id, uint64_t token,
                                                                  std::string_view plugin,
                                                                  const std::optional<std::string>& value);

}  // namespace model::detail
