// A label's glyphs as filled triangles, for drawing text as overlay geometry.
#pragma once

#include <string_view>
#include <vector>

#include "foundation/cgmath/Point.h"

namespace drawing {

// Three points per triangle, in pixels from the label's top left corner (x right, y down), laid out as MeasureLabel
// measures: the first baseline sits one ascent below the top, each '\n' starts a line one line pitch lower. Glyphs
// are triangulated once per face and scaled afterwards; a font that cannot be loaded draws in the default face.
std::vector<cgmath::Point2<float>> LabelTriangles(std::string_view label, float font_size,
                                                  std::string_view font_family);

}  // namespace drawing
