// Reading what the user chose to install: a folder (or its plugin.json) or a zip archive, whole into memory.
#include "plugins/host/PluginPackage.h"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

#include "foundation/text/AsciiCase.h"
#include "foundation/zip/ReadArchive.h"
#include "host/install/EntryPath.h"

namespace plugins {
namespace {

namespace fs = std::filesystem;

// Turns a chosen path into a plugin's files in memory, or into an error text. A folder, or a
// plugin.json standing for its folder, passes manifest, compatibility and entry module checks
// before its files are listed; a zip is read under file and size limits and re-rooted at its
// plugin.json. Both routes end in CheckPackageFiles, which yields the package. Failures travel as
// std::unexpected, and the file tests use error codes, so a path that can't be examined counts as
// not being a regular file.
bool IsRegularFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// The archive's files rooted at its plugin.json: at the root, or in the one folder that holds every file.
std::expected<std::vector<PackageFile>, std::string> RootArchiveFiles(std::vector<zip::Entry> entries) {
  // Ignored paths go first, so that a stray one outside the plugin's folder can't spoil the
  // single-folder test below.
  std::erase_if(entries, [](const zip::Entry& entry) { return IsIgnoredPackagePath(entry.name); });
  const auto no_root = [] {
    return std::unexpected(std::string("The archive has no plugin.json at its root or in a single folder"));
  };
  if (entries.empty()) return no_root();
  std::string prefix;
  // With plugin.json at the root the prefix stays empty and names pass unchanged. Otherwise the
  // first name supplies the candidate folder: demo/plugin.json and demo/src/main.js give the
  // prefix demo/ and become plugin.json and src/main.js.
  if (std::ranges::none_of(entries, [](const zip::Entry& entry) { return entry.name == "plugin.json"; })) {
    const size_t slash = entries.front().name.find('/');
    // A first entry that lies at the root already rules out one folder holding everything.
    if (slash == std::string::npos) return no_root();
    prefix = entries.front().name.substr(0, slash + 1);
    const bool one_folder =
        std::ranges::all_of(entries, [&](const zip::Entry& entry) { return entry.name.starts_with(prefix); });
    const bool has_manifest =
        std::ranges::any_of(entries, [&](const zip::Entry& entry) { return entry.name == prefix + "plugin.json"; });
    if (!one_folder || !has_manifest) return no_root();
  }
  std::vector<PackageFile> files;
  files.reserve(entries.size());
  for (zip::Entry& entry : entries) {
    files.push_back({entry.name.substr(prefix.size()), std::string(entry.data.begin(), entry.data.end())});
    entry.data = {};
  }
  return files;
}

}  // namespace

std::expected<std::vector<PackageFile>, std::string> ReadPackageFolder(const fs::path& folder) {
  const std::string folder_text = ToPackagePath(folder);
  const fs::path manifest_path = folder / "plugin.json";
  if (!IsRegularFile(manifest_path)) return std::unexpected(fmt::format("{} has no plugin.json", folder_text));
  std::expected<std::string, std::string> manifest_text = ReadPackageFile(manifest_path, kMaxPackageBytes);
  if (!manifest_text) return std::unexpected(std::move(manifest_text.error()));
  // The manifest is judged before the folder is listed, so a wrong choice gets a precise message
  // first.
  std::expected<PluginManifest, std::string> manifest = ParsePluginManifest(*manifest_text);
  if (!manifest) return std::unexpected("plugin.json is invalid: " + manifest.error());
  // A value here is the reason for refusal; an empty optional lets the read go on.
  if (std::optional<std::string> incompatible = CheckPluginCompatibility(*manifest, kPluginFeatures)) {
    return std::unexpected(std::move(*incompatible));
  }
  if (!IsRegularFile(folder / detail::NormalEntryPath(manifest->entry))) {
    return std::unexpected(fmt::format("{} holds plugin.json but not its entry module '{}'. {}", folder_text,
                                       manifest->entry, kPackageHint));
  }
  std::expected<std::vector<PackageFile>, std::string> files = ListPackageFiles(folder);
  if (!files) return std::unexpected(fmt::format("{}, reading {}. {}", files.error(), folder_text, kPackageHint));
  return files;
}

std::expected<PluginPackage, std::string> ReadPackageArchive(std::span<const uint8_t> archive) {
  std::expected<std::vector<zip::Entry>, std::string> entries =
      zip::ReadArchive(archive, {.maxEntries = kMaxPackageFiles, .maxUnpackedBytes = kMaxPackageBytes},
                       zip::PathSeparators::kSlashOrBackslash);
  if (!entries) return std::unexpected(std::move(entries.error()));
  std::expected<std::vector<PackageFile>, std::string> files = RootArchiveFiles(std::move(*entries));
  if (!files) return std::unexpected(std::move(files.error()));
  return CheckPackageFiles(std::move(*files));
}

std::expected<PluginPackage, std::string> ReadPluginPackage(const fs::path& chosen) {
  std::error_code error;
  // A plugin.json that doesn't exist takes this route too, by its name alone, and
  // ReadPackageFolder then reports it.
  if (fs::is_directory(chosen, error) || chosen.filename() == "plugin.json") {
    // Asking again keeps a folder that is itself named plugin.json from being swapped for its
    // parent.
    const fs::path folder = fs::is_directory(chosen, error) ? chosen : chosen.parent_path();
    std::expected<std::vector<PackageFile>, std::string> files = ReadPackageFolder(folder);
    if (!files) return std::unexpected(std::move(files.error()));
    return CheckPackageFiles(std::move(*files));
  }
  // The case of the extension doesn't matter: Demo.ZIP is accepted.
  if (AsciiLower(ToPackagePath(chosen.extension())) != ".zip") {
    return std::unexpected(std::string("Choose a plugin's zip archive or its plugin.json"));
  }
  std::expected<std::string, std::string> bytes = ReadPackageFile(chosen, kMaxPackageBytes);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  // The span only borrows the bytes, which live until the call has returned.
  return ReadPackageArchive(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
}

}  // namespace plugins
