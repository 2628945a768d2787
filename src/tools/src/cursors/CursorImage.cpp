// Composing a cursor image from SVG layers: a light body over a dark outline and shade.
#include "tools/CursorImage.h"

#include <algorithm>
#include <cmath>

namespace tools {
namespace {

constexpr size_t kCursorPixels = static_cast<size_t>(kCursorSide) * kCursorSide;

// The clamp comes first because a value such as 256 would wrap to 0 in the cast.
uint8_t RoundedByte(double value) {
  return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

}  // namespace

// Each layer's document pointer is dereferenced, so none may be null. Without layers the coverage
// is zero throughout.
std::vector<float> RasterizeCoverage(std::span<const CursorLayer> layers, image::SvgShapeClass skipped,
                                     double dilation) {
  std::vector<float> coverage(kCursorPixels, 0.0f);
  for (const CursorLayer& layer : layers) {
    image::SvgRasterOptions options;
    options.scale = layer.scale;
    options.offset_x = layer.translate_x;
    options.offset_y = layer.translate_y;
    options.excluded_shapes = skipped;
    options.stroke_width = layer.stroke_width;
    options.use_stroke_width = layer.replace_stroke_width;
    options.outline_width = dilation;
    options.opaque = true;
    const image::ImageBitmap bitmap = image::RasterizeSvg(*layer.document, kCursorSide, kCursorSide, options);
    for (size_t i = 0; i < kCursorPixels; ++i) {
      // Takes the alpha byte and keeps the larger coverage, so overlapping layers at 0.6 and 0.5
      // give 0.6 rather than adding up past 1.
      coverage[i] = std::max(coverage[i], bitmap.pixels[i * 4 + 3] / 255.0f);
    }
  }
  return coverage;
}

// Leaving out opaque shapes makes the shade from the translucent ones. Outline and body both leave
// out the translucent shapes and differ only in the 1.25 dilation, which lets the outline show
// around the body.
std::vector<uint8_t> ComposeCursorImage(std::span<const CursorLayer> layers) {
  using image::SvgShapeClass;
  const std::vector<float> shade = RasterizeCoverage(layers, SvgShapeClass::kOpaque, 0.0);
  const std::vector<float> outline = RasterizeCoverage(layers, SvgShapeClass::kTranslucent, 1.25);
  const std::vector<float> body = RasterizeCoverage(layers, SvgShapeClass::kTranslucent, 0.0);
  // The near-white body over the near-black outline over the near-black shade at 40 percent.
  constexpr double kBody[3] = {250.0, 250.0, 247.0};
  constexpr double kDark[3] = {18.0, 22.0, 25.0};
  std::vector<uint8_t> pixels(kCursorPixels * 4, 0);
  for (size_t i = 0; i < kCursorPixels; ++i) {
    const double s = 0.4 * shade[i];
    const double o = outline[i];
    const double y = body[i];
    // Shade alone at full coverage gives 0.4, stored as 102; a full body gives 1 whatever lies
    // under it.
    const double alpha = (s * (1.0 - o) + o) * (1.0 - y) + y;
    // Uncovered pixels stay zero, and the division by alpha below never sees zero.
    if (!(alpha > 0.0)) continue;
    for (size_t channel = 0; channel < 3; ++channel) {
      const double dark = kDark[channel] * o + (1.0 - o) * kDark[channel] * s;
      // The sum is weighted by coverage, and dividing by alpha restores the straight colour: full
      // shade alone has red 18 * 0.4 = 7.2, and 7.2 / 0.4 = 18.
      pixels[i * 4 + channel] = RoundedByte((kBody[channel] * y + (1.0 - y) * dark) / alpha);
    }
    pixels[i * 4 + 3] = RoundedByte(alpha * 255.0);
  }
  return pixels;
}

}  // namespace tools
