// Creating, checking and destroying a depth image with its sampling and rendering views.
#include "detail/DepthMap.h"

#include <utility>

#include "gfx/Device.h"

namespace render::detail {

// Both views are made over the one image, so what is rendered through depth_view can be sampled
// through texture_view. Nothing is checked here: a failed image or view is returned like a good
// one, and the caller learns of it from IsUsable.
DepthMap MakeDepthMap(int size, std::string label) {
  DepthMap map;
  map.image = gfx::MakeImage({.usage = gfx::ImageUsage::kDepthStencilAttachment,
                              .width = size,
                              .height = size,
                              .format = gfx::PixelFormat::kDepth,
                              .label = std::move(label)});
  map.texture_view = gfx::MakeView({.kind = gfx::ViewKind::kTexture, .image = map.image});
  map.depth_view = gfx::MakeView({.kind = gfx::ViewKind::kDepthStencilAttachment, .image = map.image});
  return map;
}

bool IsUsable(const DepthMap& map) {
  return gfx::IsUsable(map.image) && gfx::IsUsable(map.texture_view) && gfx::IsUsable(map.depth_view);
}

void DestroyDepthMap(DepthMap& map) {
  // The views go before the image they look into.
  gfx::Destroy(map.texture_view);
  gfx::Destroy(map.depth_view);
  gfx::Destroy(map.image);
  // Resetting the record leaves no stale ids behind for a second call.
  map = {};
}

}  // namespace render::detail
