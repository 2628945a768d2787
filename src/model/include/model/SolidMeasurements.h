// Sizes the kernel measures without changing the model: the box of a list of elements, and a box's size along the
// axes of a placement.
#pragma once

#include <optional>
#include <span>

#include "foundation/cgmath/Affine3.h"
#include "foundation/cgmath/BBox3.h"
#include "model/DrawingElement.h"

namespace model {

// The smallest box holding the bounds of every element that has some (each in its own context's coordinates);
// empty when none has.
std::optional<cgmath::BBox3<double>> ElementsBounds(std::span<const DrawingElement> elements);

// The box's extent on each axis, scaled by the length of the image of that axis under `transformation`, so that a
// scaled instance reports its scaled size. Empty for an absent box or one whose extents are not all at least 0
// (an inverted or NaN box).
std::optional<cgmath::Vector3<double>> BoundingBoxDimensions(const std::optional<cgmath::BBox3<double>>& box,
                                                             const cgmath::Affine3<double>& transformation);

}  // namespace model
