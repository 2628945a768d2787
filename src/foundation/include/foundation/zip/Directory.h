// Reading a zip archive held in memory one entry at a time: first its directory, then whichever entries are wanted.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace zip {

enum class PathSeparators : uint8_t {
  kSlash = 0,             // names use '/'; a '\' makes a name invalid
  kSlashOrBackslash = 1,  // every '\' is read as '/'
};

// One file of the archive as its central directory declares it; nothing of its data has been looked at yet.
struct DirectoryEntry {
  std::string name;  // UTF-8, '/' between components, never ending in '/'
  uint16_t method = 0;
  uint32_t crc = 0;
  uint64_t compressed_size = 0;  // ZIP64 sizes and offsets are read from the entry's extra field
  uint64_t uncompressed_size = 0;
  uint64_t local_offset = 0;  // of the entry's local header, from the start of the archive
};

// The archive's files in central-directory order, directories left out, or the message of the first reason to refuse
// it (a damaged directory, split or encrypted archives, symbolic links, names leaving the folder, duplicates,
// unsupported compression, entries whose stored data would overlap, more than `maxEntries` entries).
[[nodiscard]] std::expected<std::vector<DirectoryEntry>, std::string> ReadDirectory(std::span<const uint8_t> archive,
                                                                                    uint64_t maxEntries,
                                                                                    PathSeparators separators);

// The entry's unpacked bytes, or the reason they can't be had, naming the entry: its data lying outside the archive, a
// stored size that differs from the unpacked one, invalid compressed data, data that inflates to anything but the
// declared size, a CRC-32 mismatch, or a size of 4 GiB or more. The declared size is allocated only once the stored
// data was found inside the archive; the caller bounds it first.
[[nodiscard]] std::expected<std::vector<uint8_t>, std::string> ReadEntry(std::span<const uint8_t> archive,
                                                                         const DirectoryEntry& entry);

}  // namespace zip
