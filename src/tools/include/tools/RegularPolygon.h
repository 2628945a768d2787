// The vertices of a closed regular polygon on a plane, shared by the circle and polygon tools.
#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "tools/ShapeFault.h"

namespace tools {

// Vertex k lies at centre + r·cos(2πk/n)·u + r·sin(2πk/n)·v, so vertex 0 lies on u. Degenerate for a radius of at
// most 1e-9 or not finite, a count below 1, or neighbouring vertices (the last and the first included) within 1e-9
// of each other; outside the range for a coordinate outside the model's coordinate range.
std::expected<std::vector<cgmath::Point3<double>>, ShapeFault> MakeRegularPolygon(const cgmath::Point3<double>& centre,
                                                                                  const cgmath::Vector3<double>& u,
                                                                                  const cgmath::Vector3<double>& v,
                                                                                  double radius, int32_t count);

}  // namespace tools
