// Building a zip archive in memory: local headers with the data, then the central directory and the end record.
#include "zip/WriteArchive.h"

#include <fmt/format.h>

#include <unordered_set>

#include "text/Utf8.h"
#include "zip/Crc32.h"
#include "zip/ZipNames.h"
#include "zip/ZipRecords.h"

namespace zip {
namespace {

using namespace records;

constexpr uint16_t kVersion = 20;        // 2.0: stored entries, host system 0
constexpr uint16_t kDosTime = 0;         // 00:00:00
constexpr uint16_t kDosDate = 0x0021;    // 1 January 1980
constexpr uint64_t kReach = 0xFFFFFFFF;  // sizes and offsets must stay below this without ZIP64

void PutU16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  PutU16(out, static_cast<uint16_t>(value));
  PutU16(out, static_cast<uint16_t>(value >> 16));
}

void PutBytes(std::vector<uint8_t>& out, std::string_view bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// The fields that local and central headers share, from "version needed" to the extra field's length.
void PutCommonFields(std::vector<uint8_t>& out, uint32_t crc, uint32_t size, uint16_t name_length) {
  PutU16(out, kVersion);
  PutU16(out, kFlagUtf8Name);
  PutU16(out, kMethodStored);
  PutU16(out, kDosTime);
  PutU16(out, kDosDate);
  PutU32(out, crc);
  PutU32(out, size);  // compressed
  PutU32(out, size);  // uncompressed
  PutU16(out, name_length);
  PutU16(out, 0);  // extra field length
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

    PutU32(body, kLocalHeaderSignature);
    PutCommonFields(body, crc, size, name_length);
    PutBytes(body, entry.name);

    PutU32(directory, kCentralHeaderSignature);
    PutU16(directory, kVersion);  // made by
    PutCommonFields(directory, crc, size, name_length);
    PutU16(directory, 0);  // comment length
    PutU16(directory, 0);  // disk number start
    PutU16(directory, 0);  // internal attributes
    PutU32(directory, 0);  // external attributes
    PutU32(directory, static_cast<uint32_t>(offset));
    PutBytes(directory, entry.name);

    body.insert(body.end(), entry.data.begin(), entry.data.end());
  }
  if (body.size() + directory.size() >= kReach) return std::unexpected(std::string(kTooLarge));

  const auto directory_offset = static_cast<uint32_t>(body.size());
  const auto directory_size = static_cast<uint32_t>(directory.size());
  const auto count = static_cast<uint16_t>(entries.size());
  body.reserve(body.size() + directory.size() + kEndRecordSize);
  body.insert(body.end(), directory.begin(), directory.end());
  PutU32(body, kEndRecordSignature);
  PutU16(body, 0);  // this disk
  PutU16(body, 0);  // disk where the central directory starts
  PutU16(body, count);
  PutU16(body, count);
  PutU32(body, directory_size);
  PutU32(body, directory_offset);
  PutU16(body, 0);  // comment length
  return body;
}

}  // namespace zip
