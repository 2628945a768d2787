// Loading and saving a plugin's settings file.
#include "plugins/extensions/PluginSettings.h"

#include <fmt/format.h>

#include "detail/ReadFile.h"
#include "detail/StrictJson.h"
#include "plugins/extensions/PluginFiles.h"

namespace extensions {
namespace {

// A settings file within the cap stays well below this, even one an older version wrote indented; anything larger
// was not written by the host.
constexpr uint64_t kMaxSettingsFileBytes = 16 * kMaxPluginSettingsBytes;

}  // namespace

PluginSettings LoadPluginSettings(const std::filesystem::path& path, std::string_view plugin_name,
                                  std::vector<std::string>& warnings) {
  PluginSettings settings{.path = path};
  const plugins::detail::ReadResult read = plugins::detail::ReadRegularFile(path, kMaxSettingsFileBytes);
  if (!read.bytes && read.failure == plugins::detail::ReadFailure::kUnreadable) return settings;
  std::optional<nlohmann::json> parsed = read.bytes ? plugins::detail::ParseStrictJson(*read.bytes) : std::nullopt;
  if (parsed && parsed->is_object()) {
    settings.values = std::move(*parsed);
  } else if (plugins::detail::IsPlainRegularFile(path)) {
    warnings.push_back(fmt::format("{}: its settings file was damaged, so it starts without settings. {}", plugin_name,
                                   SetAsideDamagedFile(path)));
  }
  return settings;
}

std::expected<void, std::string> SavePluginSettings(const PluginSettings& settings) {
  if (plugins::detail::DumpCompact(settings.values).size() > kMaxPluginSettingsBytes) {
    return std::unexpected(fmt::format("A plugin's settings can't exceed {} bytes of JSON", kMaxPluginSettingsBytes));
  }
  std::expected<void, std::string> written = WriteFileAtomically(settings.path, settings.values, JsonLayout::kCompact);
  if (!written) return std::unexpected("Could not save the plugin's settings: " + written.error());
  return {};
}

}  // namespace extensions
