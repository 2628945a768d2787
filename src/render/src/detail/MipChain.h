// The mip levels of an uploaded texture, built on the processor: each level halves the one before.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "foundation/image/ImageBitmap.h"

namespace render::detail {

// The sRGB transfer functions in single precision, built once on first use.
struct SrgbTables {
  std::array<float, 256> to_linear{};   // by sRGB byte
  std::array<uint8_t, 4096> to_srgb{};  // by linear value times 4095
};
const SrgbTables& GetSrgbTables();

// 1 for a longest side below 2, else floor(log2 of the longest side) + 1, at most 16.
int32_t MipLevelCount(int32_t width, int32_t height);

// Levels 1 to `level_count` - 1 of `base`, whose pixels must hold width * height RGBA bytes. Each level is
// max(1, w / 2) by max(1, h / 2) and averages a 2 x 2 block of the level before, an odd last row or column dropped.
// Colour maps average byte by byte; colour textures (`byte_wise` false) average red, green and blue in linear light.
std::vector<image::ImageBitmap> BuildMipChain(const image::ImageBitmap& base, int32_t level_count, bool byte_wise);

}  // namespace render::detail
