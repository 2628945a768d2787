// The plugins that may be loaded: the built-in ones and each folder of the plugins folder.
#include <algorithm>
#include <system_error>

#include "plugins/host/BuiltinPlugins.h"
#include "plugins/host/PackageFiles.h"
#include "plugins/host/PluginDiscovery.h"

namespace plugins {

namespace fs = std::filesystem;

// Copies every embedded text into a map keyed by its path inside the plugin's folder, so a
// built-in candidate carries its files with it. Candidates keep the order of the built-in table.
std::vector<PluginCandidate> BuiltInPluginCandidates() {
  std::vector<PluginCandidate> candidates;
  for (const BuiltinPlugin& plugin : BuiltinPlugins()) {
    PluginFiles files;
    for (const BuiltinFile& file : plugin.files) files.emplace(file.path, file.contents);
    const auto manifest = files.find("plugin.json");
    // Braced initializers run left to right, so the manifest text is copied out before the map
    // that `manifest` points into is moved. A plugin without plugin.json gets an empty text.
    candidates.push_back({fs::path(kBuiltinPluginsFolder) / std::string(plugin.id),
                          manifest == files.end() ? std::string() : manifest->second, std::move(files)});
  }
  return candidates;
}

// A failed read still yields a candidate, with an empty manifest and the reader's message, so the
// folder can be reported instead of vanishing. The nullopt says that no files are held in memory,
// unlike for a built-in plugin.
PluginCandidate InstalledCandidate(const fs::path& folder) {
  // The installer's own cap and messages on the same file.
  std::expected<std::string, std::string> manifest = ReadPackageFile(folder / "plugin.json", kMaxPackageBytes);
  if (!manifest) return {folder, {}, std::nullopt, std::move(manifest.error())};
  return {folder, std::move(*manifest), std::nullopt, {}};
}

std::vector<PluginCandidate> ScanPluginFolder(const fs::path& plugins_folder) {
  std::vector<PluginCandidate> candidates;
  std::error_code error;
  fs::directory_iterator entries(plugins_folder, error);
  // A listing that breaks off keeps what it found.
  for (const fs::directory_iterator end; !error && entries != end; entries.increment(error)) {
    const fs::path& folder = entries->path();
    if (folder.filename().string().starts_with('.')) continue;
    std::error_code status_error;
    // `status` follows links, so a link to a folder counts as a folder; an entry whose status
    // can't be read is skipped.
    if (!fs::is_directory(fs::status(folder, status_error))) continue;
    const fs::path manifest = folder / "plugin.json";
    // `symlink_status` doesn't follow the link, so a plugin.json that is a dangling link still
    // reaches InstalledCandidate.
    if (!fs::exists(fs::symlink_status(manifest, status_error))) continue;
    candidates.push_back(InstalledCandidate(folder));
  }
  // Directory iteration has no specified order; sorting by path makes the result independent of
  // it.
  std::ranges::sort(candidates, {}, &PluginCandidate::folder);
  return candidates;
}

PluginFingerprint FingerprintFolder(const fs::path& folder) {
  PluginFingerprint fingerprint;
  std::error_code error;
  fs::recursive_directory_iterator walk(folder, error);
  // Only regular files count towards the cap, and the walk ends once it is reached. A folder that
  // can't be opened leaves the fingerprint at its initial values.
  for (const fs::recursive_directory_iterator end; !error && walk != end && fingerprint.file_count < kMaxPackageFiles;
       walk.increment(error)) {
    std::error_code file_error;
    if (!fs::is_regular_file(walk->status(file_error)) || file_error) continue;
    const uintmax_t size = walk->file_size(file_error);
    const fs::file_time_type written = walk->last_write_time(file_error);
    if (file_error) break;
    ++fingerprint.file_count;
    fingerprint.total_bytes += size;
    fingerprint.newest_write = std::max<int64_t>(fingerprint.newest_write, written.time_since_epoch().count());
  }
  return fingerprint;
}

}  // namespace plugins
