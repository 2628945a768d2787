// Bounds-checked little-endian reads of the model data, and the text forms of tags, byte strings and GUIDs.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace openskp {

using ByteSpan = std::span<const uint8_t>;

// Throws std::out_of_range "binary read exceeds buffer".
[[noreturn]] void throw_read_exceeds_buffer();

// The fixed-size reads, inline as the readers make one at nearly every field. Each throws std::out_of_range "binary
// read exceeds buffer" when the bytes don't all lie inside the buffer.
template <typename Word>
Word read_word_le(ByteSpan bytes, uint64_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < sizeof(Word)) throw_read_exceeds_buffer();
  Word value = 0;
  for (size_t i = sizeof(Word); i-- > 0;) value = static_cast<Word>(value << 8 | bytes[offset + i]);
  return value;
}
inline uint16_t read_u16(ByteSpan bytes, uint64_t offset) {
  return read_word_le<uint16_t>(bytes, offset);
}
inline uint32_t read_u32(ByteSpan bytes, uint64_t offset) {
  return read_word_le<uint32_t>(bytes, offset);
}
inline double read_f64(ByteSpan bytes, uint64_t offset) {
  return std::bit_cast<double>(read_word_le<uint64_t>(bytes, offset));
}
// The n bytes at offset, zero-extended; n above 8 throws std::overflow_error "varint exceeds 64 bits" once the bytes
// are known to lie in the buffer.
uint64_t read_uint_le(ByteSpan bytes, uint64_t offset, size_t n);

// A record's tag in its text form: the two tag bytes as four upper-case hexadecimal digits in file order (F4 01 is
// "F401"). Held in place, as the scanners compare tags at every record; a tag made by default has empty text.
class RecordTag {
 public:
  RecordTag() = default;
  // A tag named by its text, such as "F401".
  constexpr RecordTag(const char (&text)[5]) : text_{text[0], text[1], text[2], text[3]} {}  // NOLINT: as text
  RecordTag(uint8_t first, uint8_t second);

  std::string_view text() const { return {text_.data(), text_[0] == 0 ? 0 : text_.size()}; }
  std::string str() const { return std::string(text()); }
  // Compared as one word: the scanners compare tags at every record, and a call to memcmp each time weighed.
  friend bool operator==(const RecordTag& a, const RecordTag& b) {
    return std::bit_cast<uint32_t>(a.text_) == std::bit_cast<uint32_t>(b.text_);
  }
  friend auto operator<=>(const RecordTag&, const RecordTag&) = default;

 private:
  std::array<char, 4> text_{};
};

// The tag of the two bytes at offset.
RecordTag read_tag(ByteSpan bytes, uint64_t offset);
std::string bytes_to_hex(ByteSpan bytes);
// 16 bytes as 32 hexadecimal digits, the first three fields byte-swapped; other sizes throw std::invalid_argument.
std::string guid_to_string(ByteSpan bytes);

}  // namespace openskp
