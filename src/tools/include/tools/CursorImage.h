// Cursor images composed from SVG layers: a light body over a dark outline and a dark shade of the translucent
// parts, so the cursor reads on any background.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "foundation/image/Svg.h"

namespace tools {

inline constexpr int32_t kCursorSide = 32;

struct CursorLayer {
  const image::SvgDocument* document = nullptr;  // not owned
  double scale = 1.0;                            // cursor pixels per document unit
  double translate_x = 0.0;                      // cursor pixels
  double translate_y = 0.0;
  double stroke_width = 0.0;  // cursor pixels, replacing the document's widths when the flag is set
  bool replace_stroke_width = false;
};

// kCursorSide x kCursorSide coverages in 0..1: every layer drawn opaque, without the skipped class of shapes and
// with every shape grown by `dilation` pixels on each side, keeping the largest coverage of any layer.
[[nodiscard]] std::vector<float> RasterizeCoverage(std::span<const CursorLayer> layers, image::SvgShapeClass skipped,
                                                   double dilation);

// kCursorSide x kCursorSide straight-alpha RGBA pixels; a fully transparent pixel is stored as zeros.
[[nodiscard]] std::vector<uint8_t> ComposeCursorImage(std::span<const CursorLayer> layers);

}  // namespace tools
