// SVG text arrives from plugins as command icons: parsing, measuring and drawing must hold for any bytes.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "foundation/image/Svg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the raster options, so every option meets every document.
  const uint8_t choice = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  auto document = image::ParseSvg(text);
  if (!document) {
    if (document.error().empty()) __builtin_trap();
    return 0;
  }
  const image::SvgSize svg_size = image::GetSvgSize(*document);
  if (!(svg_size.width > 0.0f) || !(svg_size.height > 0.0f)) __builtin_trap();
  const image::SvgRect bounds = image::GetSvgVisibleBounds(*document);
  if (bounds.width < 0.0 || bounds.height < 0.0) __builtin_trap();

  constexpr int32_t kSide = 16;
  image::SvgRasterOptions options;
  options.scale = kSide / std::max(svg_size.width, svg_size.height);
  options.excluded_shapes = static_cast<image::SvgShapeClass>(choice % 3);
  options.use_stroke_width = (choice & 4) != 0;
  options.stroke_width = 1.5;
  options.outline_width = (choice & 8) != 0 ? 1.25 : 0.0;
  options.opaque = (choice & 16) != 0;
  const image::ImageBitmap bitmap = image::RasterizeSvg(*document, kSide, kSide, options);
  if (bitmap.width != kSide || bitmap.height != kSide || bitmap.pixels.size() != kSide * kSide * 4) __builtin_trap();
  return 0;
}
