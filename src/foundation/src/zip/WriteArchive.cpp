// Building a zip archive in memory: local headers with the data, then the central directory and the end record.
#include "foundation/zip/WriteArchive.h"

#include <fmt/format.h>

#include <unordered_set>

#include "bytes/detail/LittleEndian.h"
#include "foundation/text/Utf8.h"
#include "foundation/zip/Crc32.h"
#include "zip/detail/ZipNames.h"
#include "zip/detail/ZipRecords.h"

namespace zip {
namespace {

using bytes::AppendLe16;
using bytes::AppendLe32;
using namespace detail::records;

constexpr uint16_t kVersion = 20;        // 2.0: stored entries, host system 0
constexpr uint16_t kDosTime = 0;         // 00:00:00
constexpr uint16_t kDosDate = 0x0021;    // 1 January 1980
constexpr uint64_t kReach = 0xFFFFFFFF;  // sizes and offsets must stay below this without ZIP64

void PutBytes(std::vector<uint8_t>& out, std::string_view bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// The fields that local and central headers share, from "version needed" to the extra field's length.
void PutCommonFields(std::vector<uint8_t>& out, uint32_t crc, uint32_t size, uint16_t name_length) {
  AppendLe16(out, kVersion);
  AppendLe16(out, kFlagUtf8Name);
  AppendLe16(out, kMethodStored);
  AppendLe16(out, kDosTime);
  AppendLe16(out, kDosDate);
  AppendLe32(out, crc);
  AppendLe32(out, size);  // compressed
  AppendLe32(out, size);  // uncompressed
  AppendLe16(out, name_length);
  AppendLe16(out, 0);  // extra field length
}

bool IsValidName(std::string_view name) {
  return !name.empty() && name.back() != '/' && name.size() < 0x10000 && IsSafeRelativePath(name) && IsValidUtf8(name);
}

}  // namespace

std::expected<std::vector<uint8_t>, std::string> WriteArchive(std::span<const Entry> entries) {
  constexpr std::string_view kTooLarge = "The archive would be too large for a zip archive without ZIP64";
  if (entries.size() >= 0xFFFF) return std::unexpected("Too many files for a zip archive");

  std::vector<uint8_t> body;
  std::vector<uint8_t> directory;
  std::unordered_set<std::string_view> names_seen;
  for (const Entry& entry : entries) {
    if (!IsValidName(entry.name)) {
      return std::unexpected(fmt::format("'{}' isn't a valid path in a zip archive", entry.name));
    }
    if (!names_seen.insert(entry.name).second) {
      return std::unexpected(fmt::format("The archive would hold '{}' more than once", entry.name));
    }
    const uint64_t offset = body.size();
    if (entry.data.size() > kReach - 1 || offset + kLocalHeaderSize + entry.name.size() + entry.data.size() >= kReach) {
      return std::unexpected(std::string(kTooLarge));
    }

    const uint32_t crc = Crc32(entry.data);
    const auto size = static_cast<uint32_t>(entry.data.size());
    const auto name_length = static_cast<uint16_t>(entry.name.size());

    AppendLe32(body, kLocalHeaderSignature);
    PutCommonFields(body, crc, size, name_length);
    PutBytes(body, entry.name);

    AppendLe32(directory, kCentralHeaderSignature);
    AppendLe16(directory, kVersion);  // made by
    PutCommonFields(directory, crc, size, name_length);
    AppendLe16(directory, 0);  // comment length
    AppendLe16(directory, 0);  // disk number start
    AppendLe16(directory, 0);  // internal attributes
    AppendLe32(directory, 0);  // external attributes
    AppendLe32(directory, static_cast<uint32_t>(offset));
    PutBytes(directory, entry.name);

    body.insert(body.end(), entry.data.begin(), entry.data.end());
  }
  if (body.size() + directory.size() >= kReach) return std::unexpected(std::string(kTooLarge));

  const auto directory_offset = static_cast<uint32_t>(body.size());
  const auto directory_size = static_cast<uint32_t>(directory.size());
  const auto count = static_cast<uint16_t>(entries.size());
  body.reserve(body.size() + directory.size() + kEndRecordSize);
  body.insert(body.end(), directory.begin(), directory.end());
  AppendLe32(body, kEndRecordSignature);
  AppendLe16(body, 0);  // this disk
  AppendLe16(body, 0);  // disk where the central directory starts
  AppendLe16(body, count);
  AppendLe16(body, count);
  AppendLe32(body, directory_size);
  AppendLe32(body, directory_offset);
  AppendLe16(body, 0);  // comment length
  return body;
}

}  // namespace zip
