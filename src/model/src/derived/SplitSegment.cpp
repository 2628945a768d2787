// Where a point lies on a segment, and the contacts of two segments recorded as the parameters to split them at.
#include "derived/detail/SplitSegment.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/detail/PlanarPolygon.h"
#include "foundation/geometry/BoxTree.h"

namespace model::detail {

std::optional<double> PointOnSegment(const cgmath::Point3<double>& point, const cgmath::Point3<double>& a,
                                     const cgmath::Point3<double>& b) {
  const cgmath::Vector3<double> along = b - a;
  const double length = cgmath::Length(along);
  if (!(length > kPlanarTolerance)) return std::nullopt;
  const double t = cgmath::Dot(point - a, along) / cgmath::LengthSquared(along);
  // The tolerance as a parameter, so that an end point's neighbourhood counts at both ends.
  const double slack = kPlanarTolerance / length;
  if (t < -slack || t > 1.0 + slack) return std::nullopt;
  if (!(cgmath::Distance(point, a + along * t) <= kPlanarTolerance)) return std::nullopt;
  return std::clamp(t, 0.0, 1.0);
}

void SplitSegment::AddIntersections(SplitSegment& other) {
  for (const cgmath::Point3<double>& own_end : {start, end}) {
    if (const auto t = PointOnSegment(own_end, other.start, other.end)) other.splits.push_back(*t);
  }
  for (const cgmath::Point3<double>& other_end : {other.start, other.end}) {
    if (const auto s = PointOnSegment(other_end, start, end)) splits.push_back(*s);
  }

  const cgmath::Vector3<double> along = end - start;
  const cgmath::Vector3<double> other_along = other.end - other.start;
  const cgmath::Vector3<double> normal = cgmath::Cross(along, other_along);
  const double normal_length = cgmath::Length(normal);
  // Parallel segments, collinear ones included, meet only where the end point tests above found them.
  if (!(normal_length > kPlanarTolerance * std::max(cgmath::Length(along), cgmath::Length(other_along)))) return;

  // The parameters of the closest points of the two carrier lines.
  const cgmath::Vector3<double> offset = other.start - start;
  const double normal_squared = cgmath::LengthSquared(normal);
  const double s = cgmath::Dot(cgmath::Cross(offset, other_along), normal) / normal_squared;
  const double t = cgmath::Dot(cgmath::Cross(offset, along), normal) / normal_squared;
  if (!(s >= 0.0 && s <= 1.0 && t >= 0.0 && t <= 1.0)) return;
  // Skew segments pass each other without touching.
  if (!SamePoint(start + along * s, other.start + other_along * t)) return;
  splits.push_back(s);
  other.splits.push_back(t);
}

std::vector<std::pair<size_t, size_t>> NearSegmentPairs(std::vector<cgmath::BBox3<double>> boxes) {
  geometry::BoxTree tree;
  tree.Build(std::move(boxes));
  // Sides that touch lie within twice kPlanarTolerance of each other (an end within the tolerance of a point at
  // most the tolerance beyond the other's end); the search reaches twice that, so no touching pair is missed.
  // Candidates come back ascending.
  std::vector<std::pair<size_t, size_t>> pairs;
  for (size_t i = 0; i < tree.boxes.size(); ++i) {
    for (const size_t j : tree.Query(tree.boxes[i], 2 * kPlanarTolerance)) {
      if (j > i) pairs.emplace_back(i, j);
    }
  }
  return pairs;
}

std::vector<SplitSegment> SplitPolygonSides(std::span<const PolygonSet> polygons) {
  std::vector<SplitSegment> segments;
  for (const PolygonSet& polygon : polygons) {
    for (const std::vector<cgmath::Point3<double>>& loop : polygon) {
      for (size_t k = 0; k < loop.size(); ++k) {
        const cgmath::Point3<double>& next = loop[(k + 1) % loop.size()];
        if (!SamePoint(loop[k], next)) segments.push_back({loop[k], next, {0.0, 1.0}});
      }
    }
  }
  std::vector<cgmath::BBox3<double>> boxes;
  boxes.reserve(segments.size());
  for (const SplitSegment& segment : segments) boxes.push_back(SegmentBox(segment));
  for (const auto& [i, j] : NearSegmentPairs(std::move(boxes))) segments[i].AddIntersections(segments[j]);
  return segments;
}

cgmath::BBox3<double> SegmentBox(const SplitSegment& segment) {
  return cgmath::BBox3<double>::FromCorners(segment.start, segment.end);
}

double DistanceToSegment(const cgmath::Point3<double>& point, const SplitSegment& segment) {
  const cgmath::Vector3<double> along = segment.end - segment.start;
  const double length_squared = cgmath::LengthSquared(along);
  const double t =
      length_squared > 0.0 ? std::clamp(cgmath::Dot(point - segment.start, along) / length_squared, 0.0, 1.0) : 0.0;
  return cgmath::Distance(point, segment.start + along * t);
}

}  // namespace model::detail
