// The plane a flat shape (rectangle, circle, polygon) is drawn on, decided from the point under the pointer, the
// active editing context and the tool's own axis lock; and two axes in it that follow the context's red and green
// directions wherever they can.
#pragma once

#include <cstdint>
#include <utility>

#include "foundation/cgmath/Point.h"
#include "model/InstancePath.h"
#include "viewport/InputPoint.h"

namespace tools {

// The unit normal. `axis_lock` is the tool's own: 0 none, 1 red, 2 green, 3 blue, the plane then lying across that
// axis whatever is under the pointer.
cgmath::Vector3<double> ResolveDrawingPlane(const viewport::InputPoint& point, const model::InstancePath& path,
                                            int32_t axis_lock);
// Unit axes u and v of that plane, v = n x u.
std::pair<cgmath::Vector3<double>, cgmath::Vector3<double>> DrawingPlaneAxes(const viewport::InputPoint& point,
                                                                             const model::InstancePath& path,
                                                                             int32_t axis_lock);

}  // namespace tools
