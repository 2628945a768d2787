// A plugin package read whole into memory and checked before anything of it is written: a folder holding plugin.json,
// that plugin.json, or a zip archive. Nothing here writes to disk.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/host/PackageFiles.h"
#include "plugins/host/PluginManifest.h"

namespace plugins {

struct PluginPackage {
  PluginManifest manifest;
  // Sorted by path byte by byte; regular files only, no ignored paths, every name allowed everywhere.
  std::vector<PackageFile> files;
  // ComputePackageDigest of the files.
  std::string digest;
  friend bool operator==(const PluginPackage&, const PluginPackage&) = default;
};

// What the folder messages end with: what to choose instead.
inline constexpr std::string_view kPackageHint =
    "Choose the plugin's zip archive, or the plugin.json in a folder that holds only that plugin";

// A folder (links followed), the plugin.json in one, or a file with the extension ".zip" in any letter case; the
// package or the message for the user.
[[nodiscard]] std::expected<PluginPackage, std::string> ReadPluginPackage(const std::filesystem::path& chosen);

// The folder's plugin.json, manifest and entry module checked on disk, then its files listed.
[[nodiscard]] std::expected<std::vector<PackageFile>, std::string> ReadPackageFolder(
    const std::filesystem::path& folder);

// The files of a zip archive held in memory, rooted at its plugin.json (at the root or in its one top folder), then
// checked as a package: the whole road of an archive after it was read from disk.
[[nodiscard]] std::expected<PluginPackage, std::string> ReadPackageArchive(std::span<const uint8_t> archive);

// The checks every package passes whatever it came from: names allowed everywhere, no clash of letter case, no file
// that is also a folder, a valid and compatible plugin.json and its entry module among the files; then the digest.
[[nodiscard]] std::expected<PluginPackage, std::string> CheckPackageFiles(std::vector<PackageFile> files);

}  // namespace plugins
