// The files of a plugin package: listing a plugin folder within the package limits, and the package digest.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plugins {

inline constexpr size_t kMaxPackageFiles = 4096;
inline constexpr uint64_t kMaxPackageBytes = 268'435'456;

// A path relative to the package root with "/" between components, and the file's bytes.
struct PackageFile {
  std::string path;
  std::string contents;
  friend bool operator==(const PackageFile&, const PackageFile&) = default;
};

// A path of which some component begins with "." or is "__MACOSX": version-control folders, hidden files and the
// installer's own files never enter a package.
[[nodiscard]] bool IsIgnoredPackagePath(std::string_view path);

// The path as UTF-8 text with every backslash turned into "/".
[[nodiscard]] std::string ToPackagePath(const std::filesystem::path& path);

// The whole file when its size is at most `limit`: "Could not read " and the path, or "A plugin's files can't be
// larger than 256 MB together".
[[nodiscard]] std::expected<std::string, std::string> ReadPackageFile(const std::filesystem::path& path,
                                                                      uint64_t limit);

// The regular files under the folder, links not followed and ignored paths skipped, sorted by path byte by byte;
// at most kMaxPackageFiles files of kMaxPackageBytes together. A link or special file fails the listing.
[[nodiscard]] std::expected<std::vector<PackageFile>, std::string> ListPackageFiles(
    const std::filesystem::path& folder);

// SHA-256 over each file in the order given: its path, a zero byte, its size as 8 little-endian bytes, its bytes;
// 64 lower-case hexadecimal digits.
[[nodiscard]] std::string ComputePackageDigest(std::span<const PackageFile> files);

}  // namespace plugins
