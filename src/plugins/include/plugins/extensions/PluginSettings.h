// A plugin's own settings, one JSON object per plugin in the settings folder.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace extensions {

// A plugin's settings can't exceed this many bytes of compact JSON.
inline constexpr uint64_t kMaxPluginSettingsBytes = 1'048'576;

struct PluginSettings {
  std::filesystem::path path;
  nlohmann::json values = nlohmann::json::object();  // always an object
};

// The settings at `path`; no file gives {} quietly. A regular file that is not a JSON object is set aside with
// ".damaged" appended and a warning beginning with the plugin's name says so.
[[nodiscard]] PluginSettings LoadPluginSettings(const std::filesystem::path& path, std::string_view plugin_name,
                                                std::vector<std::string>& warnings);

// Writes the whole settings object, refusing more than kMaxPluginSettingsBytes of compact JSON with
// "A plugin's settings can't exceed {} bytes of JSON"; a failed write is "Could not save the plugin's settings: "
// and the reason.
[[nodiscard]] std::expected<void, std::string> SavePluginSettings(const PluginSettings& settings);

}  // namespace extensions
