// Plugin data on records: the lookup in a face's or edge's shared map, and the kernel bodies of the setters.
#include "detail/PluginData.h"

namespace model::detail {

std::optional<std::string> LookupPluginData(const SharedPluginData& data, std::string_view plugin) {
  if (data == nullptr) return std::nullopt;
  const auto found = data->find(plugin);
  if (found == data->end()) return std::nullopt;
  return found->second;
}

}  // namespace model::detail
