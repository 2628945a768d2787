// Encoding an RGBA image as a baseline JPEG file in memory; alpha is dropped.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "foundation/image/ImageBitmap.h"

namespace image {

// `quality` is clamped to 1..100. The JPEG file's bytes, or "the image has no pixels, or not as many as its size
// needs" for an empty or inconsistent image, or "could not encode the image as JPEG" when the writer fails.
[[nodiscard]] std::expected<std::vector<uint8_t>, std::string> EncodeJpeg(const ImageBitmap& bitmap, int32_t quality);

}  // namespace image
