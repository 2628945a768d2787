// A label's glyphs as filled triangles, from the text outlines.
#include "drawing/LabelTriangles.h"

#include "foundation/fonts/LabelText.h"

namespace drawing {

std::vector<cgmath::Point2<float>> LabelTriangles(std::string_view label, float font_size,
                                                  std::string_view font_family) {
  return fonts::BuildTextTriangles(label, font_size, font_family);
}

}  // namespace drawing
