// What building and previewing 3D text share: the checks of the settings, the glyph polygons and the text frame.
#pragma once

#include <expected>
#include <vector>

#include "application/document/DocumentError.h"
#include "application/text3d/Text3dParameters.h"
#include "foundation/cgmath/Point.h"
#include "foundation/fonts/TextOutlines.h"

namespace application::detail {

// A height finite and above zero, a depth finite and zero or more.
bool IsValidHeight(double height);
bool IsValidDepth(double depth);

// The glyph polygons of the text in its font, flattened to 0.0025 of the height; a font that cannot be used gives
// its message with code 5.
std::expected<std::vector<fonts::TextPolygon>, document::DocumentError> LetteringPolygons(
    const Text3dParameters& parameters);

// A point of the text plane in the text frame: (x, y, 0) lying flat, (x, 0, y) upright.
inline cgmath::Point3<double> ToTextFrame(const cgmath::Point2<double>& point, bool upright) {
  return upright ? cgmath::Point3<double>{point.x, 0, point.y} : cgmath::Point3<double>{point.x, point.y, 0};
}
inline cgmath::Point2<double> ToTextPlane(const cgmath::Point3<double>& point, bool upright) {
  return upright ? cgmath::Point2<double>{point.x, point.z} : cgmath::Point2<double>{point.x, point.y};
}
// The way the letters grow: +Z lying flat, +Y upright.
inline cgmath::Vector3<double> ExtrusionDirection(bool upright) {
  return upright ? cgmath::Vector3<double>{0, 1, 0} : cgmath::Vector3<double>{0, 0, 1};
}

}  // namespace application::detail
