// How far a point is from the segments of a boundary, through a box tree over the segments.
#include "derived/detail/SegmentClearance.h"

#include <cmath>
#include <utility>
#include <vector>

namespace model::detail {
namespace {

bool HasNanCorner(const cgmath::BBox3<double>& box) {
  return std::isnan(box.min.x) || std::isnan(box.min.y) || std::isnan(box.min.z) || std::isnan(box.max.x) ||
         std::isnan(box.max.y) || std::isnan(box.max.z);
}

}  // namespace

SegmentClearance::SegmentClearance(std::span<const SplitSegment> segments) : segments_(segments) {
  std::vector<cgmath::BBox3<double>> boxes;
  for (size_t index = 0; index < segments.size(); ++index) {
    const cgmath::BBox3<double> box = SegmentBox(segments[index]);
    // A segment with one NaN end still measures a distance (to its other end), but a box search would rule its
    // NaN box out, so it is measured from every point.
    if (HasNanCorner(box)) {
      unboxed_.push_back(index);
    } else {
      boxed_.push_back(index);
      boxes.push_back(box);
    }
  }
  tree_.Build(std::move(boxes));
}

double SegmentClearance::QuarterClearance(const cgmath::Point3<double>& point, double limit) const {
  // Only a segment nearer than four times the limit can lower it, and its box is nearer still. A NaN limit is
  // lowered by no segment, so whichever candidates come back leave it as it is.
  double clearance = limit;
  const auto measure = [&](size_t index) {
    const double distance = DistanceToSegment(point, segments_[index]);
    if (distance > kPlanarTolerance && distance / 4 < clearance) clearance = distance / 4;
  };
  for (const size_t item : tree_.FindNear(point, 4 * limit)) measure(boxed_[item]);
  for (const size_t index : unboxed_) measure(index);
  return clearance;
}

}  // namespace model::detail
