// Making a tool's white interface icon and its cursor image with a hotspot, icon or crosshair.
#include "tools/ToolCursor.h"

#include <array>
#include <cmath>
#include <string>

#include "tools/CursorDocuments.h"
#include "tools/CursorImage.h"

namespace tools {
namespace {

image::SvgDocument LoadIcon(std::string_view icon) {
  return LoadCursorDocument("icons/" + std::string(icon));
}

// The icon at twice its 24-unit size, white, so that the interface can tint it; the body keeps its translucency.
std::vector<uint8_t> WhiteIconImage(const image::SvgDocument& icon) {
  image::SvgRasterOptions options;
  options.scale = 2.0;
  std::vector<uint8_t> pixels = image::RasterizeSvg(icon, kCursorIconSide, kCursorIconSide, options).pixels;
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
  }
  return pixels;
}

// Shared by every crosshair cursor and released at exit.
const image::SvgDocument& Crosshair() {
  static const image::SvgDocument crosshair = LoadCursorDocument("cursors/crosshair");
  return crosshair;
}

}  // namespace

ToolImageView ToolCursor::IconImage() const {
  if (icon_image.empty()) return {};
  return {icon_image, kCursorIconSide, kCursorIconSide};
}

ToolImageView ToolCursor::CursorImage() const {
  if (cursor_image.empty()) return {};
  return {cursor_image, kCursorSide, kCursorSide, hotspot.x, hotspot.y};
}

ToolCursor MakeIconCursor(std::string_view icon, double hotspot_x, double hotspot_y) {
  const image::SvgDocument document = LoadIcon(icon);
  const image::SvgRect bounds = image::GetSvgVisibleBounds(document);
  const double tx = std::round((kCursorSide - bounds.width) * 0.5 - bounds.x);
  const double ty = std::round((kCursorSide - bounds.height) * 0.5 - bounds.y);
  const std::array layers = {CursorLayer{&document, 1.0, tx, ty, 2.0, true}};
  return {WhiteIconImage(document),
          ComposeCursorImage(layers),
          {static_cast<int32_t>(std::floor(tx + hotspot_x)), static_cast<int32_t>(std::floor(ty + hotspot_y))}};
}

ToolCursor MakeCrosshairCursor(std::string_view icon) {
  const image::SvgDocument document = LoadIcon(icon);
  const image::SvgRect bounds = image::GetSvgVisibleBounds(document);
  // The icon at 0.625 is centred in the 17-pixel square from pixel 15 to the cursor's lower right corner.
  constexpr double kIconScale = 0.625;
  constexpr double kCornerSide = 17.0;
  constexpr double kCornerStart = 15.0;
  const double tx = std::round((kCornerSide - bounds.width * kIconScale) * 0.5 + kCornerStart - bounds.x * kIconScale);
  const double ty = std::round((kCornerSide - bounds.height * kIconScale) * 0.5 + kCornerStart - bounds.y * kIconScale);
  const std::array layers = {CursorLayer{&Crosshair(), 1.0, 0.0, 0.0, 0.0, false},
                             CursorLayer{&document, kIconScale, tx, ty, 1.7, true}};
  return {WhiteIconImage(document), ComposeCursorImage(layers), {9, 9}};
}

}  // namespace tools
