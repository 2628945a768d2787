// Coarsening a hand-drawn stroke to a given number of segments while keeping its pinned samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "foundation/cgmath/Point.h"

namespace tools {

// The stroke reduced to about `segments` segments: its ends and `pins` (indices into the stroke) are kept, then the
// sample farthest from the polyline kept so far is added until segments + 1 samples are kept. Samples within 1e-9
// of the previous one taken are left out. Empty for fewer than two samples or no segments; the stroke itself when
// it has no more than `segments` segments.
std::vector<cgmath::Point3<double>> SimplifyStroke(std::span<const cgmath::Point3<double>> stroke,
                                                   std::span<const size_t> pins, uint64_t segments);

}  // namespace tools
