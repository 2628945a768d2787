// What the interface draws over the 3D view for the tools: labels at screen points and images on screen quads.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "model/Color.h"

namespace image {
struct ImageBitmap;
}  // namespace image

namespace application {

struct ScreenLabel {
  cgmath::Point2<float> anchor;
  std::string text;
  // Each channel is clamped to 0..1 when drawn.
  model::Color color;
};

// Four screen corners, then their four texture coordinates in the same order.
struct ImageQuad {
  cgmath::Point2<float> corners[4];
  cgmath::Point2<float> texture[4];
};

struct OverlayImage {
  std::shared_ptr<const image::ImageBitmap> image;
  std::vector<ImageQuad> quads;
  float opacity = 1.0f;
};

}  // namespace application
