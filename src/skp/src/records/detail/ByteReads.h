// Bounds-checked little-endian reads of the model data, and the text forms of tags, byte strings and GUIDs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace openskp {

using ByteSpan = std::span<const uint8_t>;

// Each throws std::out_of_range "binary read exceeds buffer" when the bytes don't all lie inside the buffer.
uint16_t read_u16(ByteSpan bytes, uint64_t offset);
uint32_t read_u32(ByteSpan bytes, uint64_t offset);
double read_f64(ByteSpan bytes, uint64_t offset);
// The n bytes at offset, zero-extended; n above 8 throws std::overflow_error "varint exceeds 64 bits" once the bytes
// are known to lie in the buffer.
uint64_t read_uint_le(ByteSpan bytes, uint64_t offset, size_t n);

// The two tag bytes at offset as four upper-case hexadecimal digits in file order: F4 01 gives "F401".
std::string read_tag(ByteSpan bytes, uint64_t offset);
std::string bytes_to_hex(ByteSpan bytes);
// 16 bytes as 32 hexadecimal digits, the first three fields byte-swapped; other sizes throw std::invalid_argument.
std::string guid_to_string(ByteSpan bytes);

}  // namespace openskp
