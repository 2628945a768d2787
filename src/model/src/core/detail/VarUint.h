// Unsigned numbers in seven-bit groups, low group first, the top bit of a byte set while more follow: how the
// kernel's compact logs keep mostly small numbers.
#pragma once

#include <cstdint>
#include <vector>

namespace model::detail {

// `Bytes` is a vector of bytes.
template <class Bytes>
void PutVarUint(Bytes& bytes, uint64_t value) {
  while (value >= 0x80) {
    bytes.push_back(static_cast<uint8_t>(value) | 0x80);
    value >>= 7;
  }
  bytes.push_back(static_cast<uint8_t>(value));
}

// Reads one number at `at` and moves `at` past it; the bytes must hold a whole number.
inline uint64_t TakeVarUint(const uint8_t*& at) {
  uint64_t value = 0;
  for (int shift = 0;; shift += 7) {
    const uint8_t byte = *at++;
    value |= static_cast<uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return value;
  }
}

}  // namespace model::detail
