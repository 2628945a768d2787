// The checks every plugin package passes before it may be installed, whatever it was read from: each name must be
// one that every system can hold, no two names may differ only in letter case, and plugin.json with its entry module
// must be there.
#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "detail/ReservedNames.h"
#include "foundation/text/AsciiCase.h"
#include "host/install/EntryPath.h"
#include "plugins/host/PluginPackage.h"

namespace plugins {
namespace {

bool IsPortableComponent(std::string_view component) {
  if (component.empty() || component.back() == ' ' || component.back() == '.') return false;
  for (const char c : component) {
    if (static_cast<unsigned char>(c) < 0x20 || std::string_view("\\:*?\"<>|").find(c) != std::string_view::npos) {
      return false;
    }
  }
  return !detail::IsReservedDeviceName(component);
}

bool IsPortablePath(std::string_view path) {
  for (size_t start = 0;;) {
    const size_t end = std::min(path.find('/', start), path.size());
    if (!IsPortableComponent(path.substr(start, end - start))) return false;
    if (end == path.size()) return true;
    start = end + 1;
  }
}

// Names that clash once letter case is folded would overwrite each other where case does not count.
std::expected<void, std::string> CheckNames(const std::vector<PackageFile>& files) {
  std::set<std::string, std::less<>> folded_paths;
  // Folded folder part to the first way it was written.
  std::map<std::string, std::string, std::less<>> folders;
  for (const PackageFile& file : files) {
    if (!IsPortablePath(file.path)) {
      return std::unexpected(fmt::format("The plugin's '{}' has a name that not every system allows", file.path));
    }
    std::string folded = AsciiLower(file.path);
    if (!folded_paths.insert(folded).second) {
      return std::unexpected(fmt::format("The plugin holds '{}' twice, in different case", file.path));
    }
    for (size_t slash = file.path.find('/'); slash != std::string::npos; slash = file.path.find('/', slash + 1)) {
      const auto [seen, added] = folders.try_emplace(folded.substr(0, slash), file.path.substr(0, slash));
      if (!added && seen->second != std::string_view(file.path).substr(0, slash)) {
        return std::unexpected(fmt::format("The plugin holds the folders '{}' and '{}', in different case",
                                           seen->second, file.path.substr(0, slash)));
      }
    }
  }
  for (const auto& [folded_folder, written] : folders) {
    if (folded_paths.contains(folded_folder)) {
      return std::unexpected(fmt::format("The plugin's '{}' is both a file and a folder", folded_folder));
    }
  }
  return {};
}

}  // namespace

std::expected<PluginPackage, std::string> CheckPackageFiles(std::vector<PackageFile> files) {
  std::ranges::sort(files, {}, &PackageFile::path);
  if (std::expected<void, std::string> names = CheckNames(files); !names) return std::unexpected(names.error());
  const auto manifest_file = std::ranges::find(files, std::string_view("plugin.json"), &PackageFile::path);
  if (manifest_file == files.end()) return std::unexpected("The folder has no plugin.json");
  std::expected<PluginManifest, std::string> manifest = ParsePluginManifest(manifest_file->contents);
  if (!manifest) return std::unexpected("plugin.json is invalid: " + manifest.error());
  if (std::optional<std::string> incompatible = CheckPluginCompatibility(*manifest, kPluginFeatures)) {
    return std::unexpected(std::move(*incompatible));
  }
  if (std::ranges::find(files, detail::NormalEntryPath(manifest->entry), &PackageFile::path) == files.end()) {
    return std::unexpected(fmt::format("The plugin has no entry module '{}'", manifest->entry));
  }
  std::string digest = ComputePackageDigest(files);
  return PluginPackage{.manifest = std::move(*manifest), .files = std::move(files), .digest = std::move(digest)};
}

}  // namespace plugins
