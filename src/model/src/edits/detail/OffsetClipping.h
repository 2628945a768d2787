// The two polygon-clipping steps of the boundary offset, on an integer grid of 1e-8 plane units.
#pragma once

#include <vector>

#include "edits/detail/OffsetCurveSupport.h"

namespace model::detail {

using OffsetPolygon = std::vector<OffsetPoint>;

// The union of closed paths, collinear points kept; with `negative_fill` the regions wound clockwise count.
[[nodiscard]] std::vector<OffsetPolygon> UniteOffsetPaths(const std::vector<OffsetPolygon>& paths, bool negative_fill);

// The mitred offset of closed paths by `distance`, the fallback when the vertex-by-vertex offset fails.
[[nodiscard]] std::vector<OffsetPolygon> InflateOffsetPaths(const std::vector<OffsetPolygon>& paths, double distance);

// Positive for a counter-clockwise path.
[[nodiscard]] double OffsetPathArea(const OffsetPolygon& path);

}  // namespace model::detail
