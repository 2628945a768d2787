// Where a point lies on a segment, and the contacts of two segments recorded as the parameters to split them at.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/detail/PlanarPolygon.h"
#include "foundation/cgmath/BBox3.h"
#include "foundation/cgmath/Point.h"

namespace model::detail {

// The parameter of `point` on the segment from a (0) to b (1), clamped to [0, 1], when the point lies within
// kPlanarTolerance of the segment; nothing for a segment no longer than kPlanarTolerance.
[[nodiscard]] std::optional<double> PointOnSegment(const cgmath::Point3<double>& point, const cgmath::Point3<double>& a,
                                                   const cgmath::Point3<double>& b);

// A segment with the parameters (0 at start, 1 at end) at which it must be split. The list is unsorted and may
// repeat a parameter; its owner decides how to apply it.
struct SplitSegment {
  cgmath::Point3<double> start;
  cgmath::Point3<double> end;
  std::vector<double> splits;

  // Records where this segment and `other` touch or cross, in this order: this segment's ends that lie on `other`
  // into other.splits, `other`'s ends that lie on this one into splits, then a proper crossing of the two (not
  // parallel, closest points within kPlanarTolerance, both parameters in [0, 1]) into both lists. A collinear
  // overlap shows only through the end points; a T-junction records its parameter on the crossed segment twice.
  void AddIntersections(SplitSegment& other);
};

// The box spanned by the segment's two ends.
[[nodiscard]] cgmath::BBox3<double> SegmentBox(const SplitSegment& segment);

// The pairs (i, j), i < j, of segments whose boxes come near enough for the segments to touch, ascending by i and
// then j: the order of a scan over every pair, with the pairs that cannot touch left out.
[[nodiscard]] std::vector<std::pair<size_t, size_t>> NearSegmentPairs(std::vector<cgmath::BBox3<double>> boxes);

// Every side of every loop of the polygons that is longer than kPlanarTolerance, with the parameters at which
// another side touches or crosses it. The parameters are recorded as if every pair of sides were tested in order
// (i before j, both ascending), though only sides whose boxes come near each other are.
[[nodiscard]] std::vector<SplitSegment> SplitPolygonSides(std::span<const PolygonSet> polygons);

// The distance from a point to the nearest point of the segment.
[[nodiscard]] double DistanceToSegment(const cgmath::Point3<double>& point, const SplitSegment& segment);

}  // namespace model::detail
