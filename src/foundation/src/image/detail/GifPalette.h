// Median-cut palette of one GIF frame over a 5-bit-per-channel colour histogram.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace image::detail {

struct GifPalette {
  // 256 entries of R, G, B; entries after the last box are black.
  std::array<uint8_t, 256 * 3> colours{};
  // Boxes the median cut ended with, one palette entry each.
  int32_t box_count = 0;
  // One palette index per pixel, in pixel order.
  std::vector<uint8_t> indices;
};

// Splits the frame's occupied 15-bit colour cells into at most 256 boxes (alpha is ignored) and maps every pixel to
// its cell's box. `rgba` holds 4 bytes per pixel; a trailing partial pixel is ignored.
[[nodiscard]] GifPalette BuildGifPalette(std::span<const uint8_t> rgba);

}  // namespace image::detail
