// A point just inside a 2D polygon, beside the middle of its first edge.
#include "derived/detail/InteriorSamplePoint.h"

#include <algorithm>
#include <cmath>

#include "core/detail/Check.h"
#include "core/detail/PlanarPolygon.h"

namespace model::detail {
namespace {

using Point2D = cgmath::Point2<double>;

// To the nearest point of the segment; a segment of no length stands for its first point.
double DistanceToSegment2D(const Point2D& point, const Point2D& a, const Point2D& b) {
  const Point2D ab = b - a;
  const Point2D ap = point - a;
  const double length_squared = ab.x * ab.x + ab.y * ab.y;
  const double t = length_squared > 0.0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / length_squared, 0.0, 1.0) : 0.0;
  return std::hypot(ap.x - ab.x * t, ap.y - ab.y * t);
}

}  // namespace

Point2D InteriorSamplePoint(std::span<const Point2D> points) {
  QUARVEL_CHECK(points.size() >= 2, "src/model/src/extrusion/InteriorSamplePoint",
                "interior sample of a polygon of {} points", uint64_t{points.size()});
  const Point2D& p0 = points[0];
  const Point2D& p1 = points[1];
  const Point2D edge = p1 - p0;
  const double length = std::hypot(edge.x, edge.y);
  const Point2D middle{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2};
  double gap = length;
  for (size_t k = 2; k < points.size(); ++k) gap = std::min(gap, DistanceToSegment2D(middle, points[k - 1], points[k]));
  gap = std::min(gap, DistanceToSegment2D(middle, points.back(), p0));
  const double side = SignedArea2D(points) >= 0.0 ? 1.0 : -1.0;
  const double offset = std::min({1e-7, length / 4, gap / 4});
  const double scale = side * offset / length;
  return {middle.x - edge.y * scale, middle.y + edge.x * scale};
}

}  // namespace model::detail
