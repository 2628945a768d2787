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
[[nodiscard]] std::expected<std::vector<uint8_t>, std::string> EncodePng(const drawing::ImageBitmap& bitmap);

namespace detail {

// Whether the PNG writer, which sizes its buffers in signed 32-bit arithmetic, can take an image of this size
// without overflowing them: the filtered rows, (width * 4 + 1) * height bytes, stay within 512 MiB, so even
// incompressible output stays well below 2^30 bytes. Larger images fail as an encoding failure.
[[nodiscard]] bool PngWriterAccepts(int32_t width, int32_t height);

}  // namespace detail

}  // namespace image
