// A point strictly inside a planar face given as loops of positions, for tests that ask which region a face fills.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "foundation/cgmath/Point.h"

namespace model {

// The middle of the widest span of a scan line across the face at 0.5137 of its height in the face's frame; the
// outer loop comes first, then the holes, each closing implicitly. Nothing without loops, with an empty first loop,
// or when the scan line finds no span of positive width.
[[nodiscard]] std::optional<cgmath::Point3<double>> FaceInteriorPoint(
    std::span<const std::vector<cgmath::Point3<double>>> loops, const cgmath::Vector3<double>& normal);

}  // namespace model
