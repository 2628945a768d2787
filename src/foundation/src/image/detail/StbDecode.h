// Handing bytes that passed our own header checks to stb_image.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "foundation/image/ImageBitmap.h"

namespace image::detail {

// stb_image's 8-bit RGBA decode, rows top to bottom whatever its process-wide flip switch says. stb_image does not
// defend itself against hostile files: call it only on bytes (at most INT32_MAX of them) whose header, declared size
// and data length the format's own checks accepted.
[[nodiscard]] std::optional<ImageBitmap> DecodeWithStb(std::span<const uint8_t> bytes);

}  // namespace image::detail
