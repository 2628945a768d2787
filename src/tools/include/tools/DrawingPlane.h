// The plane a shape tool draws on at an input point, and two axes in it that follow the context's axes.
#pragma once

#include <cstdint>
#include <utility>

#include "foundation/cgmath/Point.h"
#include "model/InstancePath.h"
#include "viewport/InputPoint.h"

namespace tools {

// The unit normal: across the locked context axis (1 red, 2 green, 3 blue), else the faces at the point when they
// agree, else the face under it, else the context's ground plane.
cgmath::Vector3<double> ResolveDrawingPlane(const viewport::InputPoint& point, const model::InstancePath& path,
                                            int32_t axis_lock);
// Two unit axes of that plane, the first as close to the context's red axis as the plane allows.
std::pair<cgmath::Vector3<double>, cgmath::Vector3<double>> DrawingPlaneAxes(const viewport::InputPoint& point,
                                                                             const model::InstancePath& path,
                                                                             int32_t axis_lock);

}  // namespace tools
