// PNG and JPEG through the foundation's encoders, with the size limits of snapshot files.
#include <algorithm>

#include "foundation/image/JpegEncode.h"
#include "foundation/image/PngEncode.h"
#include "render/ImageFiles.h"

namespace render {
namespace {

// Each factor is widened before multiplying, so large sides do not overflow an int. Both encoders
// rule out negative sides first, as the cast would turn them into huge values.
bool ImageFilesSizeMatches(const image::ImageBitmap& image) {
  return image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
}

}  // namespace

std::expected<std::vector<uint8_t>, std::string> EncodePng(const image::ImageBitmap& image) {
  // For the raw size limit below, 16384 by 16384 gives 16384 * 65537 = 1073758208 bytes and is
  // refused, while one row fewer gives 1073692671 and passes.
  if (image.width <= 0 || image.height <= 0 || !ImageFilesSizeMatches(image))
    return std::unexpected("PNG pixels do not match the image size");
  // The raw PNG data, a filter byte before each row, must stay below 1 GiB.
  if (int64_t{image.height} * (4 * int64_t{image.width} + 1) >= int64_t{1} << 30)
    return std::unexpected("image is too large to encode as PNG");
  auto bytes = image::EncodePng(image);
  if (!bytes) return std::unexpected("could not encode snapshot as PNG");
  return std::move(*bytes);
}

std::expected<std::vector<uint8_t>, std::string> EncodeJpeg(const image::ImageBitmap& image, int32_t quality) {
  if (image.width <= 0 || image.height <= 0) return std::unexpected("JPEG pixels do not match the image size");
  // JPEG stores each side in 16 bits. The pixel count has its own limit: 30000 by 20000 fits by
  // its sides but is refused for its 600000000 pixels.
  if (image.width > 65535 || image.height > 65535 || int64_t{image.width} * image.height > 536870911)
    return std::unexpected("image is too large to encode as JPEG");
  if (!ImageFilesSizeMatches(image)) return std::unexpected("JPEG pixels do not match the image size");
  auto bytes = image::EncodeJpeg(image, quality);
  if (!bytes) return std::unexpected("could not encode snapshot as JPEG");
  return std::move(*bytes);
}

// Works in place. Adding alpha / 2 rounds to nearest: 64 at alpha 128 gives (16320 + 64) / 128 =
// 128. A channel above its alpha would pass 255, as 200 at alpha 100 gives 510, so it is capped.
void UnpremultiplyAlpha(std::span<uint8_t> rgba) {
  for (size_t pixel = 0; pixel + 4 <= rgba.size(); pixel += 4) {
    const uint32_t alpha = rgba[pixel + 3];
    // Alpha 0 would divide by zero, and alpha 255 changes nothing.
    if (alpha == 0 || alpha == 255) continue;
    for (size_t channel = pixel; channel < pixel + 3; ++channel)
      rgba[channel] = static_cast<uint8_t>(std::min(255u, (rgba[channel] * 255u + alpha / 2) / alpha));
  }
}

}  // namespace render
