// The values that materials, layers and paint accept: colours, finishes and encoded images.
#pragma once

#include <cstdint>
#include <vector>

#include "model/Color.h"
#include "model/ImageTexture.h"

namespace model::detail {

// The largest encoded image a material keeps, as a texture or as a map.
inline constexpr uint64_t kMaxMaterialImageBytes = 33554432;  // 32 MiB

// 0 to 1 inclusive; NaN is outside, negative zero inside.
bool IsUnitInterval(double value);
// Every channel, alpha included, in 0 to 1.
bool IsNormalizedColor(const Color& color);
// 1 byte to 32 MiB.
bool IsUsableImageSize(const std::vector<uint8_t>& image);
// A usable image and a repeat size that is positive and finite: a zero or non-finite repeat would put the image at
// infinite texture coordinates.
bool IsUsableTexture(const ImageTexture& texture);

}  // namespace model::detail
