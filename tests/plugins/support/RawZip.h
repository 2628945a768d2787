// Writes zip archives byte by byte with whatever headers a test asks for (names that leave the folder, links,
// declared sizes that lie), which no well-behaved writer would make.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/zip/Crc32.h"

namespace plugins::testing {

struct RawZipEntry {
  std::string name;
  std::string data;  // as stored
  uint16_t method = 0;
  // The unpacked size the headers declare; -1 for the stored size.
  int64_t declared_size = -1;
  uint32_t unix_mode = 0100644;
  // The bytes the CRC is taken of, when they are not the stored ones (a deflated entry).
  std::optional<std::string> unpacked;
};

// A deflate stream of one stored block holding `bytes`: inflates to exactly them.
inline std::string StoredDeflateBlock(std::string_view bytes) {
  const auto length = static_cast<uint16_t>(bytes.size());
  std::string block = {'\x01', static_cast<char>(length & 0xFF), static_cast<char>(length >> 8),
                       static_cast<char>(~length & 0xFF), static_cast<char>((~length >> 8) & 0xFF)};
  return block + std::string(bytes);
}

inline std::vector<uint8_t> WriteRawZip(const std::vector<RawZipEntry>& entries) {
  std::vector<uint8_t> out;
  const auto u16 = [](std::vector<uint8_t>& to, uint32_t v) {
    to.push_back(static_cast<uint8_t>(v));
    to.push_back(static_cast<uint8_t>(v >> 8));
  };
  const auto u32 = [&](std::vector<uint8_t>& to, uint32_t v) {
    u16(to, v & 0xFFFF);
    u16(to, v >> 16);
  };
  std::vector<uint8_t> central;
  for (const RawZipEntry& entry : entries) {
    const auto offset = static_cast<uint32_t>(out.size());
    const auto stored = static_cast<uint32_t>(entry.data.size());
    const auto declared = entry.declared_size < 0 ? stored : static_cast<uint32_t>(entry.declared_size);
    const std::vector<uint8_t> bytes(entry.data.begin(), entry.data.end());
    const std::string& unpacked = entry.unpacked.value_or(entry.data);
    const uint32_t crc = zip::Crc32(std::vector<uint8_t>(unpacked.begin(), unpacked.end()));
    const auto name_length = static_cast<uint32_t>(entry.name.size());
    u32(out, 0x04034b50);
    for (uint32_t v : {20u, 0x0800u, uint32_t{entry.method}, 0u, 0u}) u16(out, v);
    u32(out, crc);
    u32(out, stored);
    u32(out, declared);
    u16(out, name_length);
    u16(out, 0);
    out.insert(out.end(), entry.name.begin(), entry.name.end());
    out.insert(out.end(), bytes.begin(), bytes.end());

    u32(central, 0x02014b50);
    for (uint32_t v : {(3u << 8) | 20u, 20u, 0x0800u, uint32_t{entry.method}, 0u, 0u}) u16(central, v);
    u32(central, crc);
    u32(central, stored);
    u32(central, declared);
    for (uint32_t v : {name_length, 0u, 0u, 0u, 0u}) u16(central, v);
    u32(central, entry.unix_mode << 16);
    u32(central, offset);
    central.insert(central.end(), entry.name.begin(), entry.name.end());
  }
  const auto directory_offset = static_cast<uint32_t>(out.size());
  out.insert(out.end(), central.begin(), central.end());
  u32(out, 0x06054b50);
  for (uint32_t v : {0u, 0u, static_cast<uint32_t>(entries.size()), static_cast<uint32_t>(entries.size())}) u16(out, v);
  u32(out, static_cast<uint32_t>(central.size()));
  u32(out, directory_offset);
  u16(out, 0);
  return out;
}

}  // namespace plugins::testing
