// Bounds-checked little-endian reads of the model data, and the text forms of tags, byte strings and GUIDs.
#include "records/detail/ByteReads.h"

#include <bit>
#include <stdexcept>

namespace openskp {
namespace {

// Reads tags and little-endian integers from a byte span after checking the range, and writes
// bytes as uppercase hex. A read past the end throws instead of returning a partial value.
void RequireBytes(ByteSpan bytes, uint64_t offset, uint64_t count) {
  // Testing the offset first keeps the subtraction from wrapping, and no sum of offset and count
  // is formed that could overflow.
  if (offset > bytes.size() || bytes.size() - offset < count) throw_read_exceeds_buffer();
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHex(std::string& text, uint8_t byte) {
  text.push_back(kHexDigits[byte >> 4]);
  text.push_back(kHexDigits[byte & 0xF]);
}

}  // namespace

void throw_read_exceeds_buffer() {
  throw std::out_of_range("binary read exceeds buffer");
}

uint64_t read_uint_le(ByteSpan bytes, uint64_t offset, size_t n) {
  RequireBytes(bytes, offset, n);
  if (n > 8) throw std::overflow_error("varint exceeds 64 bits");
  uint64_t value = 0;
  // Starts at the last byte, the most significant one: bytes 34 12 give 0x12, then 0x1234. A count
  // of zero gives 0.
  for (size_t i = n; i-- > 0;) value = value << 8 | bytes[offset + i];
  return value;
}

RecordTag::RecordTag(uint8_t first, uint8_t second)
    : text_{kHexDigits[first >> 4], kHexDigits[first & 0xF], kHexDigits[second >> 4], kHexDigits[second & 0xF]} {}

RecordTag read_tag(ByteSpan bytes, uint64_t offset) {
  RequireBytes(bytes, offset, 2);
  return {bytes[offset], bytes[offset + 1]};
}

std::string bytes_to_hex(ByteSpan bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const uint8_t byte : bytes) AppendHex(text, byte);
  return text;
}

std::string guid_to_string(ByteSpan bytes) {
  if (bytes.size() != 16) throw std::invalid_argument("GUID must contain exactly 16 bytes");
  // The first three GUID fields are stored little-endian, so their bytes are reversed; the last
  // eight keep their order.
  constexpr std::array<size_t, 16> kOrder = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  std::string text;
  text.reserve(32);
  for (const size_t index : kOrder) AppendHex(text, bytes[index]);
  return text;
}

}  // namespace openskp
