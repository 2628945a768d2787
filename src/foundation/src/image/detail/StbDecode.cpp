// stb_image's decode to RGBA, its buffer copied into an ImageBitmap and released.
#include "image/detail/StbDecode.h"

#include <stb_image.h>

#include <memory>

namespace image::detail {
namespace {

struct StbFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

std::optional<ImageBitmap> DecodeWithStb(std::span<const uint8_t> bytes) {
  // The flip switch is process-wide in stb_image; pin it for this thread so another caller cannot flip our rows.
  stbi_set_flip_vertically_on_load_thread(0);
  int width = 0;
  int height = 0;
  int channels = 0;
  const std::unique_ptr<stbi_uc, StbFree> decoded(
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4));
  if (!decoded || width <= 0 || height <= 0) return std::nullopt;

  ImageBitmap bitmap;
  bitmap.width = width;
  bitmap.height = height;
  const size_t byte_count = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  bitmap.pixels.assign(decoded.get(), decoded.get() + byte_count);
  return bitmap;
}

}  // namespace image::detail
