// Uploading a texture or map with its mip chain, detecting cutouts, and caching uploads by source image.
#include "detail/GpuImage.h"

#include <cstddef>
#include <vector>

#include "detail/MipChain.h"
#include "foundation/image/ImageDecode.h"
#include "foundation/image/ImagePixels.h"
#include "gfx/Device.h"
#include "gfx/ResourceDescs.h"

namespace render::detail {

namespace {

// Opacity maps are read as red times alpha, so a red byte below 255 cuts out as much as alpha does.
bool GpuImageHasCutout(const image::ImageBitmap& bitmap) {
  // Pixels are four bytes each, red at i and alpha at i + 3. The bound keeps both reads inside the
  // data, and an empty bitmap has no cutout. Red 254 with alpha 255 already counts as one.
  for (size_t i = 0; i + 3 < bitmap.pixels.size(); i += 4) {
    if (bitmap.pixels[i] < 255 || bitmap.pixels[i + 3] < 255) return true;
  }
  return false;
}

// The span borrows the bitmap's pixels, so the bitmap must outlive it.
std::span<const std::byte> GpuImageLevelBytes(const image::ImageBitmap& level) {
  return std::as_bytes(std::span(level.pixels));
}

}  // namespace

GpuImage::~GpuImage() {
  // Both calls ignore 0 and ids of a device that is gone.
  gfx::Destroy(view);
  gfx::Destroy(image);
}

// The result is never null: empty or undecodable bytes give a record without an image, and the
// cache keeps that too, so a bad source is not decoded again.
std::shared_ptr<GpuImage> CreateGpuImage(std::span<const uint8_t> encoded, bool byte_wise) {
  auto result = std::make_shared<GpuImage>();
  if (encoded.empty()) return result;
  auto decoded = image::DecodeRgba8(encoded);
  if (!decoded) return result;

  // Both flags are set before the upload, so they hold even when making the image fails.
  result->has_transparent_pixels = image::HasTransparency(*decoded);
  result->has_cutout = GpuImageHasCutout(*decoded);

  const int32_t level_count = MipLevelCount(decoded->width, decoded->height);
  const std::vector<image::ImageBitmap> levels = BuildMipChain(*decoded, level_count, byte_wise);
  gfx::ImageDesc desc{.width = decoded->width, .height = decoded->height, .mip_levels = level_count};
  // The decoded bitmap itself is level 0, followed by the built levels. The description only
  // points at their pixels, so decoded and levels must stay alive through MakeImage.
  desc.levels.push_back(GpuImageLevelBytes(*decoded));
  for (const image::ImageBitmap& level : levels) desc.levels.push_back(GpuImageLevelBytes(level));
  result->image = gfx::MakeImage(desc);
  if (!gfx::IsUsable(result->image)) return result;

  result->view = gfx::MakeView({.kind = gfx::ViewKind::kTexture, .image = result->image});
  if (!gfx::IsUsable(result->view)) {
    // The image stays with the record, and its destructor releases it.
    gfx::Destroy(result->view);
    result->view = {};
  }
  return result;
}

std::shared_ptr<GpuImage> GpuImageCache::Acquire(const std::shared_ptr<const model::ImageTexture>& source) {
  if (!source) return nullptr;
  return AcquireBytes(source, source->image);
}

std::shared_ptr<GpuImage> GpuImageCache::Acquire(const std::shared_ptr<const model::MaterialMap>& source) {
  if (!source) return nullptr;
  return AcquireBytes(source, source->image);
}

std::shared_ptr<GpuImage> GpuImageCache::AcquireBytes(std::shared_ptr<const void> source,
                                                      std::span<const uint8_t> encoded) {
  // The key is the source's address. The entry holds a share of the source, so no other object can
  // take that address while the entry exists.
  const void* key = source.get();
  if (auto found = entries_.find(key); found != entries_.end()) return found->second.image;
  std::shared_ptr<GpuImage> image = CreateGpuImage(encoded, byte_wise_);
  entries_.emplace(key, Entry{.source = std::move(source), .image = image});
  return image;
}

void GpuImageCache::Purge() {
  // A count of one means that only the cache still holds the image. Erasing the entry destroys it
  // and lets go of the source.
  std::erase_if(entries_, [](const auto& entry) { return entry.second.image.use_count() == 1; });
}

}  // namespace render::detail
