// How far a point is from the segments of a boundary other than those it lies on, read through a box tree so that
// only the segments near the point are measured.
#pragma once

#include <span>
#include <vector>

#include "derived/detail/SplitSegment.h"
#include "foundation/geometry/BoxTree.h"

namespace model::detail {

class SegmentClearance {
 public:
  // Keeps a view of `segments`, which must outlive this object.
  explicit SegmentClearance(std::span<const SplitSegment> segments);

  // `limit` lowered to a quarter of the distance from `point` to each segment farther than kPlanarTolerance: the
  // step a probe may take off a boundary piece without reaching another boundary.
  [[nodiscard]] double QuarterClearance(const cgmath::Point3<double>& point, double limit) const;

 private:
  std::span<const SplitSegment> segments_;
  geometry::BoxTree tree_;       // over the boxes of boxed_, in that order
  std::vector<size_t> boxed_;    // the indices of the segments in the tree
  std::vector<size_t> unboxed_;  // the indices of the segments with a NaN coordinate
};

}  // namespace model::detail
