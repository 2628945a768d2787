// Box-filtered mip levels; colour textures are filtered in linear light so that downscaled detail does not darken.
#include "detail/MipChain.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace render::detail {
namespace {

// Builds the smaller levels of an RGBA image by averaging 2 x 2 blocks, each level from the one
// before it. Colour goes through two lookup tables, created once on first use, unless byte-wise
// averaging is asked for. The level count includes the base image, both where it is computed and
// where the chain is built.
constexpr int32_t kMaxMipLevels = 16;

SrgbTables MakeSrgbTables() {
  SrgbTables tables;
  for (size_t i = 0; i < tables.to_linear.size(); ++i) {
    const float c = static_cast<float>(i) / 255.0f;
    tables.to_linear[i] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
  }
  // The index is linear light in steps of 1/4095, the same scale MipLinearAverage uses for its
  // lookup, so the two must change together.
  for (size_t i = 0; i < tables.to_srgb.size(); ++i) {
    const float x = static_cast<float>(i) / 4095.0f;
    const float s = x <= 0.0031308f ? 12.92f * x : 1.055f * std::pow(x, 0.41666666f) - 0.055f;
    tables.to_srgb[i] = static_cast<uint8_t>(std::lround(std::clamp(s, 0.0f, 1.0f) * 255.0f));
  }
  return tables;
}

// Adding 2 rounds to nearest: 0, 0, 1, 1 gives 4 / 4 = 1, where plain division would give 0.
uint8_t MipByteAverage(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  return static_cast<uint8_t>((a + b + c + d + 2) / 4);
}

// Two black and two white texels average to 0.5 in linear light and come back as 188, where a byte
// average gives 128. The clamp keeps rounding error from indexing past the table.
uint8_t MipLinearAverage(const SrgbTables& tables, uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  const float mean = (tables.to_linear[a] + tables.to_linear[b] + tables.to_linear[c] + tables.to_linear[d]) / 4.0f;
  return tables.to_srgb[static_cast<size_t>(std::lround(std::clamp(mean, 0.0f, 1.0f) * 4095.0f))];
}

// Odd sizes round down, so 5 x 3 becomes 2 x 1 and the last column and row are not read. A side of
// length 1 stays 1, and the clamped coordinates then read its texels twice.
image::ImageBitmap HalveMipLevel(const image::ImageBitmap& previous, bool byte_wise) {
  const int32_t w = previous.width;
  const int32_t h = previous.height;
  image::ImageBitmap next{std::max(1, w / 2), std::max(1, h / 2), {}};
  next.pixels.resize(static_cast<size_t>(next.width) * static_cast<size_t>(next.height) * 4);
  const SrgbTables& tables = GetSrgbTables();
  const auto at = [&](int32_t x, int32_t y) { return previous.pixels.data() + (static_cast<size_t>(y) * w + x) * 4; };
  uint8_t* out = next.pixels.data();
  for (int32_t y = 0; y < next.height; ++y) {
    const int32_t y0 = std::min(2 * y, h - 1);
    const int32_t y1 = std::min(2 * y + 1, h - 1);
    for (int32_t x = 0; x < next.width; ++x, out += 4) {
      const int32_t x0 = std::min(2 * x, w - 1);
      const int32_t x1 = std::min(2 * x + 1, w - 1);
      const uint8_t* p[] = {at(x0, y0), at(x1, y0), at(x0, y1), at(x1, y1)};
      for (int32_t channel = 0; channel < 4; ++channel) {
        const uint8_t a = p[0][channel], b = p[1][channel], c = p[2][channel], d = p[3][channel];
        // Alpha is not sRGB encoded, so it takes the plain byte average in both modes.
        out[channel] = byte_wise || channel == 3 ? MipByteAverage(a, b, c, d) : MipLinearAverage(tables, a, b, c, d);
      }
    }
  }
  return next;
}

}  // namespace

const SrgbTables& GetSrgbTables() {
  static const SrgbTables tables = MakeSrgbTables();
  return tables;
}

// A longest side of 5 gives 3 levels (5, 2, 1). The early return also keeps a negative size from
// the unsigned cast.
int32_t MipLevelCount(int32_t width, int32_t height) {
  const int32_t longest = std::max(width, height);
  if (longest < 2) return 1;
  return std::min(kMaxMipLevels, static_cast<int32_t>(std::bit_width(static_cast<uint32_t>(longest))));
}

// Element 0 is level 1, so the result holds level_count - 1 images, or none for a count of 1 or
// less.
std::vector<image::ImageBitmap> BuildMipChain(const image::ImageBitmap& base, int32_t level_count, bool byte_wise) {
  std::vector<image::ImageBitmap> levels;
  for (int32_t level = 1; level < level_count; ++level)
    levels.push_back(HalveMipLevel(levels.empty() ? base : levels.back(), byte_wise));
  return levels;
}

}  // namespace render::detail
