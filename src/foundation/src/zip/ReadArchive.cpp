// Unpacking a whole zip archive held in memory: its directory, the caller's limits on what it declares, then each file.
#include "foundation/zip/ReadArchive.h"

#include <fmt/format.h>

namespace zip {

std::expected<std::vector<Entry>, std::string> ReadArchive(std::span<const uint8_t> archive, const Limits& limits,
                                                           PathSeparators separators) {
  auto directory = ReadDirectory(archive, limits.maxEntries, separators);
  if (!directory) return std::unexpected(std::move(directory.error()));

  // Every declared size is held to the limits before the first byte is inflated.
  uint64_t unpacked_total = 0;
  for (const DirectoryEntry& entry : *directory) {
    constexpr uint64_t kMaxFileSize = 0x7FFFFFFF;
    if (entry.compressed_size > kMaxFileSize || entry.uncompressed_size > kMaxFileSize ||
        entry.uncompressed_size > limits.maxUnpackedBytes - unpacked_total) {
      return std::unexpected(fmt::format("The archive unpacks to more than {} MB", limits.maxUnpackedBytes / 1048576));
    }
    unpacked_total += entry.uncompressed_size;
  }

  std::vector<Entry> entries;
  entries.reserve(directory->size());
  for (DirectoryEntry& entry : *directory) {
    auto data = ReadEntry(archive, entry);
    if (!data) return std::unexpected(std::move(data.error()));
    entries.push_back(Entry{std::move(entry.name), std::move(*data)});
  }
  return entries;
}

}  // namespace zip
