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

using namespace detail::records;

constexpr char kDamaged[] = "The zip archive is damaged";

uint16_t ReadU16(std::span<const uint8_t> bytes, uint64_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

uint32_t ReadU32(std::span<const uint8_t> bytes, uint64_t at) {
  return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
         uint32_t{bytes[at + 3]} << 24;
}

uint64_t ReadU64(std::span<const uint8_t> bytes, uint64_t at) {
  return uint64_t{ReadU32(bytes, at)} | uint64_t{ReadU32(bytes, at + 4)} << 32;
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

// Where the central directory lies and how many headers it holds, as the end record (or its ZIP64 record) declares.
struct DirectoryExtent {
  uint64_t entries;
  uint64_t size;
  uint64_t offset;
  uint64_t limit;  // the directory must end at or before this offset
};

// The extent from the end record at `end`, or from the ZIP64 end record when a locator sits right before it. Such a
// record holds the real values of the end record's saturated fields (and repeats the others).
std::expected<DirectoryExtent, std::string> ReadDirectoryExtent(std::span<const uint8_t> archive, uint64_t end) {
  const auto fail = [](std::string message) { return std::unexpected(std::move(message)); };
  constexpr char kSplit[] = "Zip archives split into several parts aren't supported";
  const uint16_t this_disk = ReadU16(archive, end + 4);
  const uint16_t directory_disk = ReadU16(archive, end + 6);
  const uint16_t entries_on_disk = ReadU16(archive, end + 8);
  const uint16_t total_entries = ReadU16(archive, end + 10);
  if (end < kZip64LocatorSize || ReadU32(archive, end - kZip64LocatorSize) != kZip64LocatorSignature) {
    if (this_disk != 0 || directory_disk != 0 || entries_on_disk != total_entries) return fail(kSplit);
    return DirectoryExtent{.entries = total_entries,
                           .size = ReadU32(archive, end + 12),
                           .offset = ReadU32(archive, end + 16),
                           .limit = end};
  }

  const uint64_t locator = end - kZip64LocatorSize;
  const uint64_t record = ReadU64(archive, locator + 8);
  if (ReadU32(archive, locator + 4) != 0 || ReadU32(archive, locator + 16) > 1) return fail(kSplit);
  if (record > locator || locator - record < kZip64EndRecordSize ||
      ReadU32(archive, record) != kZip64EndRecordSignature) {
    return fail(kDamaged);
  }
  const uint64_t entries = ReadU64(archive, record + 32);
  if (ReadU32(archive, record + 16) != 0 || ReadU32(archive, record + 20) != 0 ||
      ReadU64(archive, record + 24) != entries) {
    return fail(kSplit);
  }
  return DirectoryExtent{.entries = entries,
                         .size = ReadU64(archive, record + 40),
                         .offset = ReadU64(archive, record + 48),
                         .limit = record};
}

// The fields of a central directory header that the reader uses; `at` has at least 46 bytes behind it.
struct CentralHeader {
  uint8_t host_system;
  uint16_t flags;
  uint16_t method;
  uint32_t crc;
  uint64_t compressed_size;
  uint64_t uncompressed_size;
  uint16_t name_length;
  uint16_t extra_length;
  uint16_t comment_length;
  uint32_t external_attributes;
  uint64_t local_offset;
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

// Replaces the header's saturated sizes and offset with their values in the ZIP64 extra field; false when the extra
// field lacks one of them.
bool ReadZip64Values(std::span<const uint8_t> extra, CentralHeader& header) {
  uint64_t* const fields[] = {&header.uncompressed_size, &header.compressed_size, &header.local_offset};
  if (std::ranges::none_of(fields, [](const uint64_t* field) { return *field == kSaturated32; })) return true;
  for (uint64_t at = 0; extra.size() - at >= 4;) {
    const uint16_t id = ReadU16(extra, at);
    const uint16_t size = ReadU16(extra, at + 2);
    at += 4;
    if (size > extra.size() - at) return false;
    if (id == kZip64ExtraId) {
      const auto block = extra.subspan(at, size);
      uint64_t used = 0;
      for (uint64_t* field : fields) {
        if (*field != kSaturated32) continue;
        if (block.size() - used < 8) return false;
        *field = ReadU64(block, used);
        used += 8;
      }
      return true;
    }
    at += size;
  }
  return false;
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

enum class Inflation : uint8_t { kExact, kOtherSize, kInvalid };

// Inflates raw DEFLATE data into `out`, which already has the declared size. The data must be well formed, complete
// and produce exactly that many bytes: ending early or producing even one byte more is another size.
Inflation InflateExactly(std::span<const uint8_t> compressed, std::vector<uint8_t>& out) {
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return Inflation::kInvalid;
  stream.next_in = compressed.data();
  stream.avail_in = static_cast<uInt>(compressed.size());  // the caller keeps both sizes below 4 GiB
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());

  // Once the buffer is full the stream must end without another byte; a one-byte probe catches any excess.
  uint8_t probe = 0;
  bool probing = out.empty();
  if (probing) {
    stream.next_out = &probe;
    stream.avail_out = 1;
  }
  Inflation result = Inflation::kInvalid;
  for (;;) {
    const int status = inflate(&stream, Z_NO_FLUSH);
    if (status == Z_STREAM_END) {
      const bool exact = (!probing || stream.avail_out == 1) && stream.total_out == out.size();
      result = exact ? Inflation::kExact : Inflation::kOtherSize;
      break;
    }
    if (status != Z_OK) break;  // malformed data, or no progress possible on truncated input
    if (stream.avail_out == 0) {
      if (probing) {
        result = Inflation::kOtherSize;
        break;
      }
      probing = true;
      stream.next_out = &probe;
      stream.avail_out = 1;
    }
  }
  inflateEnd(&stream);
  return result;
}

// True when the stored data of two files would share bytes: each file's local header and data must end before the
// next file's local header begins. The names in the local headers are not counted, so this errs on the side of
// letting an archive through; what it catches is the same bytes serving several entries.
bool StoredDataOverlaps(std::vector<DirectoryEntry> entries) {
  std::ranges::sort(entries, {}, &DirectoryEntry::local_offset);
  for (size_t i = 1; i < entries.size(); ++i) {
    const DirectoryEntry& before = entries[i - 1];
    const uint64_t gap = entries[i].local_offset - before.local_offset;  // ZIP64 values may be anything: no sums
    if (gap < kLocalHeaderSize || gap - kLocalHeaderSize < before.compressed_size) return true;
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

  const auto extent = ReadDirectoryExtent(archive, *end_record);
  if (!extent) return std::unexpected(extent.error());
  if (extent->entries > maxEntries) return fail(fmt::format("The archive holds more than {} files", maxEntries));
  if (extent->offset > extent->limit || extent->limit - extent->offset < extent->size) return fail(kDamaged);

  std::vector<DirectoryEntry> entries;
  std::unordered_set<std::string> names_seen;
  uint64_t cursor = extent->offset;
  for (uint64_t index = 0; index < extent->entries; ++index) {
    if (cursor > archive.size() || archive.size() - cursor < kCentralHeaderSize ||
        ReadU32(archive, cursor) != kCentralHeaderSignature) {
      return fail(kDamaged);
    }
    CentralHeader header = ReadCentralHeader(archive, cursor);
    if (archive.size() - cursor - kCentralHeaderSize < uint64_t{header.name_length} + header.extra_length) {
      return fail(kDamaged);
    }
    if (!ReadZip64Values(archive.subspan(cursor + kCentralHeaderSize + header.name_length, header.extra_length),
                         header)) {
      return fail(kDamaged);
    }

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
  const auto damaged = [&](std::string_view reason) {
    return std::unexpected(fmt::format("The archive's '{}' is damaged: {}", entry.name, reason));
  };
  const auto other_size = [&] {
    return damaged(fmt::format("size mismatch (it declares {} bytes)", entry.uncompressed_size));
  };
  const auto stored = FindStoredData(archive, entry);
  if (!stored) return damaged("its data lies outside the archive");
  // zlib counts in 32 bits; the callers' own limits lie far below.
  constexpr uint64_t kMaxEntrySize = 0xFFFFFFFF;
  if (entry.uncompressed_size > kMaxEntrySize || stored->size() > kMaxEntrySize) {
    return std::unexpected(fmt::format("The archive's '{}' declares {} bytes, more than can be read", entry.name,
                                       entry.uncompressed_size));
  }

  std::vector<uint8_t> data;
  if (entry.method == kMethodDeflated) {
    // Deflate cannot expand a byte into more than 1032, so a larger declared size is a lie that must not be
    // allocated: a few bytes of archive would otherwise reserve hundreds of megabytes before failing.
    constexpr uint64_t kMaxDeflateRatio = 1032;
    if (entry.uncompressed_size > kMaxDeflateRatio * (stored->size() + 1)) return other_size();
    data.resize(entry.uncompressed_size);
    switch (InflateExactly(*stored, data)) {
      case Inflation::kExact:
        break;
      case Inflation::kOtherSize:
        return other_size();
      case Inflation::kInvalid:
        return damaged("its compressed data is invalid");
    }
  } else {
    if (entry.compressed_size != entry.uncompressed_size) return other_size();
    data.assign(stored->begin(), stored->end());
  }
  if (Crc32(data) != entry.crc) return damaged("CRC mismatch");
  return data;
}

}  // namespace zip
