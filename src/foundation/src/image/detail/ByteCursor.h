// Reading fixed-width header fields from encoded bytes, in order and without reaching past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace image::detail {

// A read past the end yields 0 and leaves the cursor failed, so a header parser reads its fields and checks `ok` once.
class ByteCursor {
 public:
  explicit ByteCursor(std::span<const uint8_t> bytes, size_t offset = 0) : bytes_(bytes), offset_(offset) {
    if (offset_ > bytes_.size()) Fail();
  }

  uint32_t U8() { return Read(1, false); }
  uint32_t U16Le() { return Read(2, false); }
  uint32_t U32Le() { return Read(4, false); }
  uint32_t U16Be() { return Read(2, true); }
  uint32_t U32Be() { return Read(4, true); }

  void Skip(uint64_t count) {
    if (count > Remaining()) {
      Fail();
      return;
    }
    offset_ += static_cast<size_t>(count);
  }

  [[nodiscard]] bool ok() const { return !failed_; }
  [[nodiscard]] size_t Offset() const { return offset_; }
  [[nodiscard]] uint64_t Remaining() const { return bytes_.size() - offset_; }

 private:
  uint32_t Read(size_t width, bool big_endian) {
    if (width > Remaining()) {
      Fail();
      return 0;
    }
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i) {
      const uint32_t byte = bytes_[offset_ + i];
      value |= big_endian ? byte << (8 * (width - 1 - i)) : byte << (8 * i);
    }
    offset_ += width;
    return value;
  }

  void Fail() {
    failed_ = true;
    offset_ = bytes_.size();
  }

  std::span<const uint8_t> bytes_;
  size_t offset_ = 0;
  bool failed_ = false;
};

}  // namespace image::detail
