// Reading a zip archive held in memory one entry at a time: the end record, the central directory, an entry's data.
#include "foundation/zip/Directory.h"

#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "foundation/text/Utf8.h"
#include "foundation/zip/Crc32.h"
#include "zip/detail/ZipNames.h"
#include "zip/detail/ZipRecords.h"

namespace zip {
namespace {

using namespace records;

constexpr char kDamaged[] = "The zip archive is damaged";

uint16_t ReadU16(std::span<const uint8_t> bytes, uint64_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

uint32_t ReadU32(std::span<const uint8_t> bytes, uint64_t at) {
  return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
         uint32_t{bytes[at + 3]} << 24;
}

// The offset of the end record: the signature nearest the end whose comment length reaches exactly to the end.
std::optional<uint64_t> FindEndRecord(std::span<const uint8_t> archive) {
  const uint64_t last = archive.size() - kEndRecordSize;
  const uint64_t first = last > 0xFFFF ? last - 0xFFFF : 0;
  for (uint64_t at = last + 1; at-- > first;) {
    if (ReadU32(archive, at) == kEndRecordSignature && ReadU16(archive, at + 20) == last - at) return at;
  }
  return std::nullopt;
}

// The fields of a central directory header that the reader uses; `at` has at least 46 bytes behind it.
struct CentralHeader {
  uint8_t host_system;
  uint16_t flags;
  uint16_t method;
  uint32_t crc;
  uint32_t compressed_size;
  uint32_t uncompressed_size;
  uint16_t name_length;
  uint16_t extra_length;
  uint16_t comment_length;
  uint32_t external_attributes;
  uint32_t local_offset;
};

CentralHeader ReadCentralHeader(std::span<const uint8_t> archive, uint64_t at) {
  return CentralHeader{.host_system = archive[at + 5],
                       .flags = ReadU16(archive, at + 8),
                       .method = ReadU16(archive, at + 10),
                       .crc = ReadU32(archive, at + 16),
                       .compressed_size = ReadU32(archive, at + 20),
                       .uncompressed_size = ReadU32(archive, at + 24),
                       .name_length = ReadU16(archive, at + 28),
                       .extra_length = ReadU16(archive, at + 30),
                       .comment_length = ReadU16(archive, at + 32),
                       .external_attributes = ReadU32(archive, at + 38),
                       .local_offset = ReadU32(archive, at + 42)};
}

// The entry's stored bytes, found after its local header's own name and extra field; nothing when the local header
// or the data lie outside the archive.
std::optional<std::span<const uint8_t>> FindStoredData(std::span<const uint8_t> archive, const DirectoryEntry& entry) {
  const uint64_t local = entry.local_offset;
  if (local > archive.size() || archive.size() - local < kLocalHeaderSize ||
      ReadU32(archive, local) != kLocalHeaderSignature) {
    return std::nullopt;
  }
  const uint64_t start = local + kLocalHeaderSize + ReadU16(archive, local + 26) + ReadU16(archive, local + 28);
  if (start > archive.size() || archive.size() - start < entry.compressed_size) return std::nullopt;
  return archive.subspan(start, entry.compressed_size);
}

// Inflates raw DEFLATE data into `out`, which already has the declared size. Fails on malformed or truncated data and
// on data that ends early or would produce even one byte more than declared.
bool InflateExactly(std::span<const uint8_t> compressed, std::vector<uint8_t>& out) {
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
  stream.next_in = compressed.data();
  stream.avail_in = static_cast<uInt>(compressed.size());  // a 32-bit size from the directory
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());

  // Once the buffer is full the stream must end without another byte; a one-byte probe catches any excess.
  uint8_t probe = 0;
  bool probing = out.empty();
  if (probing) {
    stream.next_out = &probe;
    stream.avail_out = 1;
  }
  bool ok = false;
  for (;;) {
    const int status = inflate(&stream, Z_NO_FLUSH);
    if (status == Z_STREAM_END) {
      ok = !probing || stream.avail_out == 1;
      break;
    }
    if (status != Z_OK) break;  // malformed data, or no progress possible on truncated input
    if (stream.avail_out == 0) {
      if (probing) break;
      probing = true;
      stream.next_out = &probe;
      stream.avail_out = 1;
    }
  }
  inflateEnd(&stream);
  return ok && stream.total_out == out.size();
}

// True when the stored data of two files would share bytes: each file's local header and data must end before the
// next file's local header begins. The names in the local headers are not counted, so this errs on the side of
// letting an archive through; what it catches is the same bytes serving several entries.
bool StoredDataOverlaps(std::vector<DirectoryEntry> entries) {
  std::ranges::sort(entries, {}, &DirectoryEntry::local_offset);
  for (size_t i = 1; i < entries.size(); ++i) {
    const DirectoryEntry& before = entries[i - 1];
    if (uint64_t{before.local_offset} + kLocalHeaderSize + before.compressed_size > entries[i].local_offset) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::expected<std::vector<DirectoryEntry>, std::string> ReadDirectory(std::span<const uint8_t> archive,
                                                                      uint64_t maxEntries, PathSeparators separators) {
  const auto fail = [](std::string message) { return std::unexpected(std::move(message)); };

  if (archive.size() < kEndRecordSize) return fail("Not a zip archive");
  const std::optional<uint64_t> end_record = FindEndRecord(archive);
  if (!end_record) return fail("Not a zip archive");

  const uint64_t end = *end_record;
  const uint16_t this_disk = ReadU16(archive, end + 4);
  const uint16_t directory_disk = ReadU16(archive, end + 6);
  const uint16_t entries_on_disk = ReadU16(archive, end + 8);
  const uint16_t total_entries = ReadU16(archive, end + 10);
  const uint32_t directory_size = ReadU32(archive, end + 12);
  const uint32_t directory_offset = ReadU32(archive, end + 16);
  if (this_disk != 0 || directory_disk != 0 || entries_on_disk != total_entries) {
    return fail("Zip archives split into several parts aren't supported");
  }
  if (total_entries == 0xFFFF || directory_size == 0xFFFFFFFF || directory_offset == 0xFFFFFFFF) {
    return fail("ZIP64 archives aren't supported");
  }
  if (total_entries > maxEntries) return fail(fmt::format("The archive holds more than {} files", maxEntries));
  if (uint64_t{directory_offset} + directory_size > end) return fail(kDamaged);

  std::vector<DirectoryEntry> entries;
  std::unordered_set<std::string> names_seen;
  uint64_t cursor = directory_offset;
  for (uint32_t index = 0; index < total_entries; ++index) {
    if (cursor > archive.size() || archive.size() - cursor < kCentralHeaderSize ||
        ReadU32(archive, cursor) != kCentralHeaderSignature) {
      return fail(kDamaged);
    }
    const CentralHeader header = ReadCentralHeader(archive, cursor);
    if (archive.size() - cursor - kCentralHeaderSize < header.name_length) return fail(kDamaged);

    const auto raw_name = archive.subspan(cursor + kCentralHeaderSize, header.name_length);
    std::string name(raw_name.begin(), raw_name.end());
    // A valid UTF-8 name is kept whatever the flag says; older tools store names in code page 437 without it.
    if (!IsValidUtf8(name)) {
      if (header.flags & kFlagUtf8Name) return fail("The zip archive has a file name that isn't valid UTF-8");
      name = Cp437ToUtf8(name);
    }
    if (separators == PathSeparators::kSlashOrBackslash) std::ranges::replace(name, '\\', '/');
    cursor += kCentralHeaderSize + header.name_length + header.extra_length + header.comment_length;

    if (!IsSafeRelativePath(name)) return fail(fmt::format("The archive's path '{}' leaves its folder", name));
    if (header.flags & kFlagEncrypted) return fail("Encrypted zip archives aren't supported");
    constexpr uint8_t kUnixHost = 3;
    constexpr uint32_t kFileTypeMask = 0xF000;
    constexpr uint32_t kSymbolicLink = 0xA000;
    if (header.host_system == kUnixHost && ((header.external_attributes >> 16) & kFileTypeMask) == kSymbolicLink) {
      return fail(fmt::format("The archive's '{}' is a symbolic link, which isn't supported", name));
    }
    if (name.back() == '/') continue;  // a directory
    if (!names_seen.insert(name).second) return fail(fmt::format("The archive holds '{}' more than once", name));
    if (header.method != kMethodStored && header.method != kMethodDeflated) {
      return fail(fmt::format("The archive's '{}' uses a compression method that isn't supported", name));
    }
    entries.push_back(DirectoryEntry{.name = std::move(name),
                                     .method = header.method,
                                     .crc = header.crc,
                                     .compressed_size = header.compressed_size,
                                     .uncompressed_size = header.uncompressed_size,
                                     .local_offset = header.local_offset});
  }
  if (StoredDataOverlaps(entries)) return fail(kDamaged);
  return entries;
}

std::expected<std::vector<uint8_t>, std::string> ReadEntry(std::span<const uint8_t> archive,
                                                           const DirectoryEntry& entry) {
  const auto stored = FindStoredData(archive, entry);
  if (!stored) return std::unexpected(kDamaged);
  const auto damaged_entry = [&] { return std::unexpected(fmt::format("The archive's '{}' is damaged", entry.name)); };

  std::vector<uint8_t> data;
  if (entry.method == kMethodDeflated) {
    // Deflate cannot expand a byte into more than 1032, so a larger declared size is a lie that must not be
    // allocated: a few bytes of archive would otherwise reserve hundreds of megabytes before failing.
    constexpr uint64_t kMaxDeflateRatio = 1032;
    if (entry.uncompressed_size > kMaxDeflateRatio * (stored->size() + 1)) return damaged_entry();
    data.resize(entry.uncompressed_size);
    if (!InflateExactly(*stored, data)) return damaged_entry();
  } else {
    if (entry.compressed_size != entry.uncompressed_size) return std::unexpected(kDamaged);
    data.assign(stored->begin(), stored->end());
  }
  if (Crc32(data) != entry.crc) return damaged_entry();
  return data;
}

}  // namespace zip
