// Descriptions of buffers, images, views and samplers.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "gfx/Formats.h"
#include "gfx/Handles.h"

namespace gfx {

enum class BufferUsage { kVertex, kIndex };

// Buffers are immutable: their content is given at creation.
struct BufferDesc {
  BufferUsage usage = BufferUsage::kVertex;
  std::span<const std::byte> data;
  // The content as pieces laid one after another, in place of `data`: arrays that share a buffer go in without
  // being joined into one first.
  std::span<const std::span<const std::byte>> pieces;
  std::string label;
};

enum class ImageUsage { kImmutable, kColorAttachment, kResolveAttachment, kDepthStencilAttachment };

struct ImageDesc {
  ImageUsage usage = ImageUsage::kImmutable;
  int width = 0;
  int height = 0;
  int mip_levels = 1;
  PixelFormat format = PixelFormat::kRgba8;
  int sample_count = 1;
  // Immutable images: one tightly packed range per mip level, level 0 first.
  std::vector<std::span<const std::byte>> levels;
  std::string label;
};

enum class ViewKind { kTexture, kColorAttachment, kResolveAttachment, kDepthStencilAttachment };

// A texture view spans every mip level; attachment views target one level.
struct ViewDesc {
  ViewKind kind = ViewKind::kTexture;
  Image image;
  int mip_level = 0;
  std::string label;
};

enum class Filter { kNearest, kLinear };
enum class MipmapFilter { kNone, kNearest, kLinear };
enum class Wrap { kRepeat, kClampToEdge, kMirroredRepeat };

struct SamplerDesc {
  Filter min_filter = Filter::kNearest;
  Filter mag_filter = Filter::kNearest;
  MipmapFilter mipmap_filter = MipmapFilter::kNone;
  Wrap wrap_u = Wrap::kRepeat;
  Wrap wrap_v = Wrap::kRepeat;
  int max_anisotropy = 1;
  // kNever: an ordinary sampler; anything else makes a comparison sampler for depth images.
  CompareFunc compare = CompareFunc::kNever;
  std::string label;
};

}  // namespace gfx
