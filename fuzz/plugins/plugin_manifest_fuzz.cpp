// plugin.json as a plugin's author wrote it: the manifest reader with its permission block, the compatibility check
// with and without network, and what the coordinator makes of the permissions. A manifest that is read holds no NUL
// in any text, describes each of its single permissions in one sentence, and its permissions write and read back
// unchanged.
#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "detail/PermissionsJson.h"
#include "plugins/host/PluginManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto manifest = plugins::ParsePluginManifest(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!manifest) {
    if (manifest.error().empty()) __builtin_trap();
    return 0;
  }
  const auto holds_nul = [](const std::string& text) { return text.find('\0') != std::string::npos; };
  const std::string* const texts[] = {&manifest->id,     &manifest->name,    &manifest->version, &manifest->description,
                                      &manifest->author, &manifest->license, &manifest->entry};
  if (std::ranges::any_of(texts, [&](const std::string* text) { return holds_nul(*text); }) ||
      std::ranges::any_of(manifest->requires_features, holds_nul) ||
      std::ranges::any_of(manifest->permissions.network, holds_nul)) {
    __builtin_trap();
  }
  (void)plugins::CheckPluginCompatibility(*manifest, plugins::kPluginFeatures);
  const std::vector<std::string_view> without_network = {"scenes", "layers"};
  (void)plugins::CheckPluginCompatibility(*manifest, without_network);
  if (!plugins::IsPluginEntryPath(manifest->entry)) __builtin_trap();
  const plugins::PluginPermissions& permissions = manifest->permissions;
  for (const plugins::PluginPermissions& single : plugins::SplitPluginPermissions(permissions)) {
    if (plugins::DescribePluginPermissions(single).size() != 1 || !permissions.Covers(single)) __builtin_trap();
  }
  if (plugins::IntersectPluginPermissions(permissions, permissions) != permissions) __builtin_trap();
  const auto again = plugins::ParsePluginPermissions({{"permissions", plugins::PluginPermissionsToJson(permissions)}});
  if (!again || *again != permissions) __builtin_trap();
  return 0;
}
