// Keeping the part of a polygon or a segment that lies on the side of a plane toward which its normal points.
#include "foundation/geometry/PlaneClip.h"

namespace geometry {
namespace {

// Where the side from a to b, with signed distances da and db of opposite signs, meets the plane.
cgmath::Point3<double> Crossing(const cgmath::Point3<double>& a, const cgmath::Point3<double>& b, double da,
                                double db) {
  return a + (b - a) * (da / (da - db));
}

}  // namespace

std::vector<cgmath::Point3<double>> ClipPolygonToPlane(std::span<const cgmath::Point3<double>> polygon,
                                                       const cgmath::Plane3<double>& plane) {
  std::vector<cgmath::Point3<double>> kept;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const cgmath::Point3<double>& a = polygon[i];
    const cgmath::Point3<double>& b = polygon[(i + 1) % polygon.size()];
    const double da = SignedDistance(plane, a);
    const double db = SignedDistance(plane, b);
    if (da >= 0) kept.push_back(a);
    if ((da < 0) != (db < 0)) kept.push_back(Crossing(a, b, da, db));
  }
  return kept;
}

std::optional<ClippedSegment> ClipSegmentToPlane(const cgmath::Point3<double>& start, const cgmath::Point3<double>& end,
                                                 const cgmath::Plane3<double>& plane) {
  const double ds = SignedDistance(plane, start);
  const double de = SignedDistance(plane, end);
  if (ds < 0 && de < 0) return std::nullopt;
  if (ds < 0) return ClippedSegment{Crossing(start, end, ds, de), end};
  if (de < 0) return ClippedSegment{start, Crossing(start, end, ds, de)};
  return ClippedSegment{start, end};
}

}  // namespace geometry
