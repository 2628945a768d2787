// The system's RGBA image: 8 bits per channel, rows top to bottom, no padding.
#pragma once

#include <cstdint>
#include <vector>

namespace image {

struct ImageBitmap {
  int32_t width = 0;
  int32_t height = 0;
  // width * height * 4 bytes, each pixel R, G, B, A.
  std::vector<uint8_t> pixels;

  friend bool operator==(const ImageBitmap&, const ImageBitmap&) = default;
};

}  // namespace image
