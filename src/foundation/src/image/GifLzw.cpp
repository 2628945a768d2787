// LZW for GIF image data: a 5003-slot open-addressing string table, codes growing from 9 to 12 bits.
#include "image/detail/GifLzw.h"

#include <array>

namespace image::detail {
namespace {

constexpr uint32_t kClearCode = 256;
constexpr uint32_t kEndCode = 257;
constexpr uint32_t kFirstFreeCode = 258;
constexpr uint32_t kLastCode = 4095;
constexpr uint32_t kFirstCodeSize = 9;
constexpr uint32_t kMaxCodeSize = 12;
constexpr size_t kSlotCount = 5003;

class CodeWriter {
 public:
  explicit CodeWriter(std::vector<uint8_t>& out) : out_(out) {}

  void Write(uint32_t code, uint32_t size) {
    bits_ |= code << bit_count_;
    bit_count_ += size;
    while (bit_count_ >= 8) {
      out_.push_back(static_cast<uint8_t>(bits_));
      bits_ >>= 8;
      bit_count_ -= 8;
    }
  }

  // Pads the last partial byte with zero bits.
  void Flush() {
    if (bit_count_ > 0) out_.push_back(static_cast<uint8_t>(bits_));
    bits_ = 0;
    bit_count_ = 0;
  }

 private:
  std::vector<uint8_t>& out_;
  uint32_t bits_ = 0;
  uint32_t bit_count_ = 0;
};

// Maps (prefix code, next index) to the code of that string; probing moves to the next slot, wrapping.
class StringTable {
 public:
  StringTable() { Clear(); }

  void Clear() { slots_.fill(Slot{}); }

  // The slot holding `key`, or the empty slot where it belongs.
  size_t Find(int32_t key) const {
    size_t slot = static_cast<size_t>(key) % kSlotCount;
    while (slots_[slot].key != kEmpty && slots_[slot].key != key) slot = (slot + 1) % kSlotCount;
    return slot;
  }
  bool Holds(size_t slot) const { return slots_[slot].key != kEmpty; }
  uint32_t CodeAt(size_t slot) const { return slots_[slot].code; }
  void Put(size_t slot, int32_t key, uint32_t code) { slots_[slot] = {key, code}; }

 private:
  static constexpr int32_t kEmpty = -1;
  struct Slot {
    int32_t key = kEmpty;
    uint32_t code = 0;
  };
  std::array<Slot, kSlotCount> slots_;
};

}  // namespace

std::vector<uint8_t> CompressGifIndices(std::span<const uint8_t> indices) {
  std::vector<uint8_t> out;
  out.reserve(indices.size() / 2 + 16);
  CodeWriter writer(out);
  StringTable table;
  uint32_t code_size = kFirstCodeSize;
  uint32_t next_code = kFirstFreeCode;

  writer.Write(kClearCode, code_size);
  if (!indices.empty()) {
    uint32_t prefix = indices[0];
    for (size_t i = 1; i < indices.size(); ++i) {
      const uint8_t index = indices[i];
      const auto key = static_cast<int32_t>(prefix * 256 + index);
      const size_t slot = table.Find(key);
      if (table.Holds(slot)) {
        prefix = table.CodeAt(slot);
        continue;
      }
      writer.Write(prefix, code_size);
      if (next_code > kLastCode) {
        writer.Write(kClearCode, code_size);
        table.Clear();
        next_code = kFirstFreeCode;
        code_size = kFirstCodeSize;
      } else {
        table.Put(slot, key, next_code);
        if (next_code == (1u << code_size) && code_size < kMaxCodeSize) ++code_size;
        ++next_code;
      }
      prefix = index;
    }
    writer.Write(prefix, code_size);
    // A decoder adds one more table entry on reading that last code and widens its codes when the entry fills the
    // current width, so the end code must be written at the width it will read.
    if (next_code == (1u << code_size) && code_size < kMaxCodeSize) ++code_size;
  }
  writer.Write(kEndCode, code_size);
  writer.Flush();
  return out;
}

}  // namespace image::detail
