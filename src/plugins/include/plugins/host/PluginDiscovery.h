// Finding the plugins: the built-in ones shipped as texts and the ones installed in the plugins folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "plugins/host/PluginRecord.h"

namespace plugins {

struct PluginCandidate {
  std::filesystem::path folder;
  // Empty when there is no plugin.json or it cannot be read.
  std::string manifest_text;
  // Present exactly for built-in plugins.
  std::optional<PluginFiles> files;
  // Why plugin.json could not be read ("A plugin's files can't be larger than 256 MB together"); empty when it was.
  std::string manifest_failure;
};

// The virtual folder under which built-in plugins are named.
inline constexpr std::string_view kBuiltinPluginsFolder = "quarvel-plugins";

std::vector<PluginCandidate> BuiltInPluginCandidates();
// The installed plugins: direct sub-folders with a plugin.json at their top, not named with a leading ".", sorted by
// path. A folder that cannot be listed gives what was found so far.
std::vector<PluginCandidate> ScanPluginFolder(const std::filesystem::path& plugins_folder);
// One installed plugin's folder as a candidate, its plugin.json read as it is now.
PluginCandidate InstalledCandidate(const std::filesystem::path& folder);
// Count, size and newest write of the regular files under the folder, at most the first 4096; never fails.
PluginFingerprint FingerprintFolder(const std::filesystem::path& folder);

}  // namespace plugins
