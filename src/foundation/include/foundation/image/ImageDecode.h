// Probing and decoding encoded image files (PNG, JPEG, BMP, GIF, PSD, TGA, HDR, PIC, PNM) to 8-bit RGBA.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>

#include "foundation/image/ImageBitmap.h"

namespace image {

// Longest side, in pixels, that decoding accepts.
inline constexpr int32_t kMaxDecodeSide = 8192;

struct ImageSize {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

enum class DecodeError : int32_t {
  kUndecodable = 0,   // empty, too many bytes, or not a recognised image
  kTooLarge = 1,      // a side is longer than kMaxDecodeSide
  kDecodeFailed = 2,  // the header was understood but the pixels were not
};

// The size the header declares; nothing when the bytes are empty, longer than INT32_MAX or not recognised.
// Only the header is read.
[[nodiscard]] std::optional<ImageSize> ReadImageSize(std::span<const uint8_t> bytes);

// Decodes any supported format to 8-bit RGBA, unflipped. The size limit is checked on the header before any
// pixel memory is allocated.
[[nodiscard]] std::expected<ImageBitmap, DecodeError> DecodeRgba8(std::span<const uint8_t> bytes);

}  // namespace image
