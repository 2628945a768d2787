// Filling the cross-sections of closed solids that a section plane cuts.
#pragma once

#include <expected>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "model/ModelError.h"

namespace model::detail {

// A plane whose removed side clips a fill.
struct FillClipPlane {
  cgmath::Point3<double> point;
  cgmath::Vector3<double> normal;
};

// The triangles (three corners each) that cover the closed chains of `segments` (two points each) in a plane with
// unit `normal`, clipped to the kept side of every clip plane. Segment ends join when they agree after rounding to
// 1e-7; open chains and chains of fewer than three points fill nothing. Chains inside an odd number of others are
// holes of the chain directly around them. Fails with StoppedError() once the run asks.
[[nodiscard]] std::expected<std::vector<cgmath::Point3<double>>, ModelError> SectionFillTriangles(
    const std::vector<cgmath::Point3<double>>& segments, const cgmath::Vector3<double>& normal,
    const std::vector<FillClipPlane>& clip_planes);

}  // namespace model::detail
