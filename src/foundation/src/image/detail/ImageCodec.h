// The formats the decoder knows, each a header probe and a pixel decoder, and the choice of one by signature.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "foundation/image/ImageBitmap.h"
#include "foundation/image/ImageDecode.h"

namespace image::detail {

struct ImageCodec {
  // The size the header declares; nothing when it is not a header this format's decoder accepts. Reads no pixels.
  std::optional<ImageSize> (*read_size)(std::span<const uint8_t> bytes);
  // 8-bit RGBA, rows top to bottom; nothing when the pixels cannot be decoded. Expects bytes whose header `read_size`
  // accepted with both sides within kMaxDecodeSide, and at most INT32_MAX of them.
  std::optional<ImageBitmap> (*decode)(std::span<const uint8_t> bytes);
};

extern const ImageCodec kPngCodec;
extern const ImageCodec kJpegCodec;
extern const ImageCodec kBmpCodec;
extern const ImageCodec kGifCodec;
extern const ImageCodec kPsdCodec;
extern const ImageCodec kPicCodec;
extern const ImageCodec kPnmCodec;
extern const ImageCodec kHdrCodec;
extern const ImageCodec kTgaCodec;

// The codec whose signature starts the bytes; the TGA codec, which has none, when no other matches.
[[nodiscard]] const ImageCodec& FindImageCodec(std::span<const uint8_t> bytes);

}  // namespace image::detail
