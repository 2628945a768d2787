// Splitting a planned face's segments at the known points that lie on them.
#include "topology/detail/PlannedFace.h"

#include <algorithm>

#include "derived/detail/SplitSegment.h"

namespace model::detail {

// Cuts each side of the planned polygons, the closing one included, at the listed points lying on
// it and appends one split face to the output; the tree must be built over the points in their own
// order, because its results index them.
void SplitPlannedFace(std::vector<SplitFace>& out, const geometry::BoxTree& point_tree, std::span<const Point3> points,
                      const PlannedFace& face) {
  SplitFace split;
  split.attributes = face.attributes;
  for (const auto& polygon : face.loops) {
    std::vector<PlannedSegment>& loop = split.loops.emplace_back();
    for (size_t i = 0; i < polygon.size(); ++i) {
      const Point3& a = polygon[i];
      const Point3& b = polygon[(i + 1) % polygon.size()];
      std::vector<double> params{0.0, 1.0};
      for (const size_t candidate : point_tree.Query(cgmath::BBox3<double>::FromCorners(a, b), kPlanarTolerance)) {
        if (const std::optional<double> t = PointOnSegment(points[candidate], a, b)) params.push_back(*t);
      }
      std::ranges::sort(params);
      // Each sorted neighbour pair makes a piece: 0, 0.25, 1 gives two. A point at a corner or
      // listed twice gives a piece without length, which is dropped.
      for (size_t k = 0; k + 1 < params.size(); ++k) {
        const Point3 x = a + (b - a) * params[k];
        const Point3 y = a + (b - a) * params[k + 1];
        if (!SamePoint(x, y)) loop.push_back({x, y});
      }
    }
  }
  out.push_back(std::move(split));
}

}  // namespace model::detail
