// One uploaded texture or material map with its mip chain, and the caches that upload each source image once.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>

#include "gfx/Handles.h"
#include "model/ImageTexture.h"
#include "model/MaterialMap.h"

namespace render::detail {

// Shared by every material that uses it; the last reference destroys the view and the image.
struct GpuImage {
  gfx::Image image;
  // Users treat an image without a view as absent.
  gfx::View view;
  bool has_transparent_pixels = false;  // some alpha below 255
  bool has_cutout = false;              // some red or alpha below 255: opacity maps read red times alpha

  GpuImage() = default;
  GpuImage(const GpuImage&) = delete;
  GpuImage& operator=(const GpuImage&) = delete;
  ~GpuImage();
};

// A new image on every call; it stays absent when the bytes are empty or do not decode. `byte_wise` averages mip
// levels byte by byte (material maps) instead of in linear light (colour textures).
[[nodiscard]] std::shared_ptr<GpuImage> CreateGpuImage(std::span<const uint8_t> encoded, bool byte_wise);

// GPU images keyed by the address of the model's source image object. An entry keeps its source alive, so the
// address cannot be reused by another object while the entry exists.
class GpuImageCache {
 public:
  explicit GpuImageCache(bool byte_wise) : byte_wise_(byte_wise) {}

  // Null for a null source; otherwise the entry's image, made on the first request.
  [[nodiscard]] std::shared_ptr<GpuImage> Acquire(const std::shared_ptr<const model::ImageTexture>& source);
  [[nodiscard]] std::shared_ptr<GpuImage> Acquire(const std::shared_ptr<const model::MaterialMap>& source);

  // Erases every entry whose image nobody else references.
  void Purge();
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
    std::shared_ptr<const void> source;
    std::shared_ptr<GpuImage> image;
  };

  std::shared_ptr<GpuImage> AcquireBytes(std::shared_ptr<const void> source, std::span<const uint8_t> encoded);

  bool byte_wise_;
  std::unordered_map<const void*, Entry> entries_;
};

}  // namespace render::detail
