// Listing a plugin folder as package files, and the package digest.
#include "plugins/host/PackageFiles.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "detail/ReadFile.h"
#include "foundation/hash/Sha256.h"

namespace plugins {

// Checks each component between slashes, so one hidden folder rules out all that lies below it:
// "a/.git/x" stops at ".git" and returns true. Without a further slash, find gives npos, which min
// clamps to the path's size; start then becomes size + 1 and ends the loop. An empty path has one
// empty component and isn't ignored.
bool IsIgnoredPackagePath(std::string_view path) {
  for (size_t start = 0; start <= path.size();) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string_view component = path.substr(start, end - start);
    if (component.starts_with('.') || component == "__MACOSX") return true;
    start = end + 1;
  }
  return false;
}

std::string ToPackagePath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  std::string converted(text.begin(), text.end());
  std::ranges::replace(converted, '\\', '/');
  return converted;
}

std::expected<std::string, std::string> ReadPackageFile(const std::filesystem::path& path, uint64_t limit) {
  std::error_code error;
  const uint64_t size = std::filesystem::file_size(path, error);
  if (error) return std::unexpected("Could not read " + ToPackagePath(path));
  // The message names the whole budget whatever is left of it.
  const auto too_large = [] { return fmt::format("A plugin's files can't be larger than {} MB together", 256); };
  // Refuses on the size alone, before any bytes are loaded. The limit is what the package has
  // left, not a limit per file.
  if (size > limit) return std::unexpected(too_large());
  detail::ReadResult read = detail::ReadRegularFile(path, limit);
  if (!read.bytes) return std::unexpected("Could not read " + ToPackagePath(path));
  return std::move(*read.bytes);
}

std::expected<std::vector<PackageFile>, std::string> ListPackageFiles(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  const auto unreadable_folder = [&] { return std::unexpected("Could not read the folder " + ToPackagePath(folder)); };
  std::error_code error;
  fs::recursive_directory_iterator walk(folder, fs::directory_options::none, error);
  if (error) return unreadable_folder();
  std::vector<PackageFile> files;
  uint64_t total = 0;
  for (; walk != fs::recursive_directory_iterator(); walk.increment(error)) {
    if (error) return unreadable_folder();
    const fs::path full = walk->path();
    std::string relative = ToPackagePath(full.lexically_relative(folder));
    if (IsIgnoredPackagePath(relative)) {
      // Keeps the walk out of an ignored folder, so its files are neither read nor counted against
      // the limits.
      walk.disable_recursion_pending();
      continue;
    }
    // symlink_status doesn't follow links, so a link shows up as a link and is refused below
    // instead of being read as its target.
    const fs::file_status status = fs::symlink_status(full, error);
    if (error) return std::unexpected("Could not read " + ToPackagePath(full));
    if (status.type() == fs::file_type::directory) continue;
    if (status.type() != fs::file_type::regular) {
      return std::unexpected(
          fmt::format("The plugin's '{}' is a link or special file, which plugins can't hold", relative));
    }
    if (files.size() == kMaxPackageFiles) {
      return std::unexpected(fmt::format("A plugin can't hold more than {} files", kMaxPackageFiles));
    }
    // Each file may use only what the earlier ones left: after 100 bytes, the next gets
    // kMaxPackageBytes - 100.
    std::expected<std::string, std::string> contents = ReadPackageFile(full, kMaxPackageBytes - total);
    if (!contents) return std::unexpected(std::move(contents.error()));
    total += contents->size();
    files.push_back({std::move(relative), std::move(*contents)});
  }
  // A failed increment turns the iterator into the end iterator, which leaves the loop before the
  // check at its top. Without this check a partial list would pass for a complete one.
  if (error) return unreadable_folder();
  // std::string compares bytes as unsigned values, a prefix before what it begins.
  std::ranges::sort(files, {}, &PackageFile::path);
  return files;
}

std::string ComputePackageDigest(std::span<const PackageFile> files) {
  hash::Sha256 hasher;
  for (const PackageFile& file : files) {
    hasher.Update(file.path);
    // The length is given because a view made from the bare literal would stop at the NUL and be
    // empty. The NUL marks where the path ends.
    hasher.Update(std::string_view("\0", 1));
    std::array<uint8_t, 8> size{};
    // Writes the size as eight bytes, lowest first: 300 becomes 2C 01 and six zeros. Widening to
    // 64 bits keeps the shift by 56 defined where size_t is narrower, and the digest the same
    // there.
    for (size_t i = 0; i < size.size(); ++i) size[i] = static_cast<uint8_t>(uint64_t{file.contents.size()} >> (8 * i));
    hasher.Update(size);
    hasher.Update(file.contents);
  }
  return hash::ToHex(hasher.Finish());
}

}  // namespace plugins
