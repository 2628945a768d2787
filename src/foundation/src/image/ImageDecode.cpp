// Image probing and decoding through stb_image, with the size limit and error mapping around it.
#include "foundation/image/ImageDecode.h"

#include <stb_image.h>

#include <limits>
#include <memory>

namespace image {
namespace {

struct StbFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

std::optional<ImageSize> ReadHeader(std::span<const uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
  int width = 0;
  int height = 0;
  int channels = 0;
  if (stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels) == 0) {
    return std::nullopt;
  }
  return ImageSize{width, height};
}

}  // namespace

std::optional<ImageSize> ReadImageSize(std::span<const uint8_t> bytes) {
  return ReadHeader(bytes);
}

std::expected<drawing::ImageBitmap, DecodeError> DecodeRgba8(std::span<const uint8_t> bytes) {
  const auto header = ReadHeader(bytes);
  if (!header) return std::unexpected(DecodeError::kUndecodable);
  if (header->width > kMaxDecodeSide || header->height > kMaxDecodeSide) {
    return std::unexpected(DecodeError::kTooLarge);
  }

  // The flip switch is process-wide in stb_image; pin it for this thread so another caller cannot flip our rows.
  stbi_set_flip_vertically_on_load_thread(0);
  int width = 0;
  int height = 0;
  int channels = 0;
  const std::unique_ptr<stbi_uc, StbFree> decoded(
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4));
  // A decoder that disagrees with its own header is treated like any other decoding failure.
  if (!decoded || width <= 0 || height <= 0 || width > kMaxDecodeSide || height > kMaxDecodeSide) {
    return std::unexpected(DecodeError::kDecodeFailed);
  }

  drawing::ImageBitmap bitmap;
  bitmap.width = width;
  bitmap.height = height;
  const size_t byte_count = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  bitmap.pixels.assign(decoded.get(), decoded.get() + byte_count);
  return bitmap;
}

}  // namespace image
