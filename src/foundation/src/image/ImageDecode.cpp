// Image probing and decoding: the byte and size limits, the choice of format and the error mapping around the codecs.
#include "foundation/image/ImageDecode.h"

#include <limits>

#include "image/detail/ImageCodec.h"

namespace image {
namespace {

bool WithinByteLimit(std::span<const uint8_t> bytes) {
  return !bytes.empty() && bytes.size() <= static_cast<size_t>(std::numeric_limits<int32_t>::max());
}

}  // namespace

std::optional<ImageSize> ReadImageSize(std::span<const uint8_t> bytes) {
  if (!WithinByteLimit(bytes)) return std::nullopt;
  return detail::FindImageCodec(bytes).read_size(bytes);
}

std::expected<ImageBitmap, DecodeError> DecodeRgba8(std::span<const uint8_t> bytes) {
  if (!WithinByteLimit(bytes)) return std::unexpected(DecodeError::kUndecodable);
  const detail::ImageCodec& codec = detail::FindImageCodec(bytes);
  const auto size = codec.read_size(bytes);
  if (!size) return std::unexpected(DecodeError::kUndecodable);
  if (size->width > kMaxDecodeSide || size->height > kMaxDecodeSide) return std::unexpected(DecodeError::kTooLarge);

  auto bitmap = codec.decode(bytes);
  // A decoder that disagrees with its own header is treated like any other decoding failure.
  if (!bitmap || bitmap->width != size->width || bitmap->height != size->height ||
      bitmap->pixels.size() != static_cast<size_t>(size->width) * static_cast<size_t>(size->height) * 4) {
    return std::unexpected(DecodeError::kDecodeFailed);
  }
  return std::move(*bitmap);
}

}  // namespace image
