// Encoding an RGBA image as an 8-bit RGBA, non-interlaced PNG file in memory.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "foundation/image/ImageBitmap.h"

namespace image {

// The PNG file's bytes, or "the image has no pixels, or not as many as its size needs" for an empty or
// inconsistent image, or "could not encode the image as PNG" when the writer fails.
[[nodiscard]] std::expected<std::vector<uint8_t>, std::string> EncodePng(const ImageBitmap& bitmap);

}  // namespace image
