// A fuzz input read byte by byte: once it is used up every read yields zero, so the step under way still runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace fuzzing {

class FuzzInput {
 public:
  explicit FuzzInput(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool AtEnd() const { return position_ >= bytes_.size(); }
  uint8_t Byte() { return AtEnd() ? 0 : bytes_[position_++]; }
  bool Flag() { return (Byte() & 1) != 0; }
  // A number below `limit`.
  size_t Below(size_t limit) { return Byte() % limit; }

 private:
  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
};

}  // namespace fuzzing
