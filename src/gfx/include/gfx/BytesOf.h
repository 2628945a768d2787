// The bytes of one value, for buffer contents and uniform blocks given as structs or arrays.
#pragma once

#include <cstddef>
#include <span>

namespace gfx {

template <typename T>
[[nodiscard]] std::span<const std::byte> BytesOf(const T& value) {
  return std::as_bytes(std::span(&value, 1));
}

}  // namespace gfx
