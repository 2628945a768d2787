// What a parsed SVG document holds: its normalised text, the drawn shapes with their effective painting
// properties, and the librsvg handle that measures and draws it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/image/Svg.h"
#include "image/detail/SvgStyle.h"

using RsvgHandle = struct _RsvgHandle;

namespace image::detail {

struct SvgShape {
  std::string id;           // for measuring the shape on its own
  std::string style_class;  // unique class token the raster style sheet selects the shape by
  SvgPaint fill;            // currentColor resolved
  SvgPaint stroke;
  double fill_opacity = 1.0;
  double stroke_opacity = 1.0;
  double opacity = 1.0;  // its own times its ancestors'
  double stroke_width = 1.0;
  bool visible = true;
};

struct RsvgHandleRelease {
  void operator()(RsvgHandle* handle) const;
};
using RsvgHandlePtr = std::unique_ptr<RsvgHandle, RsvgHandleRelease>;

struct SvgDocumentData {
  std::string text;  // what librsvg reads: style sheets, text, images and references removed, shapes tagged
  std::vector<SvgShape> shapes;
  RsvgHandlePtr handle;
  SvgSize size;
  // Document units per user unit of the root (the view box's scale), which turns stroke widths into document units.
  double user_scale = 1.0;
};

[[nodiscard]] SvgShapeClass ClassifyShape(const SvgShape& shape);

// librsvg's handle of a normalised text at 96 dots per inch, or null when it refuses the text.
[[nodiscard]] RsvgHandlePtr LoadRsvgHandle(const std::string& text);

}  // namespace image::detail
