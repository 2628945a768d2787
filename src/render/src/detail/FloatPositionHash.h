// Hashing single-precision positions by value, for matching points that are exactly equal.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace render::detail {

using FloatPosition = std::array<float, 3>;

struct FloatPositionHash {
  size_t operator()(const FloatPosition& p) const {
    // Adding zero turns -0 into +0, which compares equal and so must hash alike.
    const uint64_t a = std::bit_cast<uint32_t>(p[0] + 0.0f);
    const uint64_t b = std::bit_cast<uint32_t>(p[1] + 0.0f);
    const uint64_t c = std::bit_cast<uint32_t>(p[2] + 0.0f);
    return std::hash<uint64_t>{}((a * 0x9E3779B97F4A7C15ull) ^ (b << 21) ^ (c * 0xC2B2AE3D27D4EB4Full));
  }
};

}  // namespace render::detail
