// Pixel-level questions and reductions of an RGBA image: transparency test and box-filter downscale.
#pragma once

#include <cstdint>

#include "foundation/image/ImageBitmap.h"

namespace image {

// Whether any complete 4-byte pixel has an alpha byte other than 255.
[[nodiscard]] bool HasTransparency(const ImageBitmap& bitmap);

// An image whose longer side is at most `largest_side` (a copy when it already fits), each output pixel the rounded
// average of at most 15 x 15 samples of its source box. Colour is not weighted by alpha.
// A limit below 1 counts as 1. An image to be reduced whose `pixels` do not hold width * height * 4 bytes gives an
// empty image.
[[nodiscard]] ImageBitmap DownscaleToFit(const ImageBitmap& bitmap, int32_t largest_side);

}  // namespace image
