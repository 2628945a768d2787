// Reading the big-endian fields of font files, bounded by the span they are read from.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace fonts::detail {

// The unsigned number of `size` bytes (1 to 4) at `at`, or nothing when they don't lie inside `bytes`.
inline std::optional<uint32_t> ReadBe(std::span<const uint8_t> bytes, uint64_t at, uint32_t size) {
  if (at > bytes.size() || bytes.size() - at < size) return std::nullopt;
  uint32_t value = 0;
  for (uint32_t index = 0; index < size; ++index) value = (value << 8) | bytes[at + index];
  return value;
}
inline std::optional<uint32_t> ReadU16(std::span<const uint8_t> bytes, uint64_t at) {
  return ReadBe(bytes, at, 2);
}
inline std::optional<uint32_t> ReadU32(std::span<const uint8_t> bytes, uint64_t at) {
  return ReadBe(bytes, at, 4);
}
inline std::optional<int32_t> ReadS16(std::span<const uint8_t> bytes, uint64_t at) {
  const auto value = ReadU16(bytes, at);
  if (!value) return std::nullopt;
  return static_cast<int16_t>(static_cast<uint16_t>(*value));
}

}  // namespace fonts::detail
