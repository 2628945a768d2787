// Keeping the part of a polygon or a segment that lies on the side of a plane toward which its normal points.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "foundation/cgmath/Plane3.h"
#include "foundation/cgmath/Point.h"

namespace geometry {

// normal · (x - point): not below 0 on the kept side, exactly; a point on the plane is kept.
[[nodiscard]] inline double SignedDistance(const cgmath::Plane3<double>& plane, const cgmath::Point3<double>& x) {
  return cgmath::Dot(plane.normal, x - plane.point);
}

// The part of the closed polygon on the kept side: each corner on the kept side, and after each side that crosses
// the plane its crossing point. Two points clip as the closed polygon of one side there and back; an empty result
// means nothing is kept.
[[nodiscard]] std::vector<cgmath::Point3<double>> ClipPolygonToPlane(std::span<const cgmath::Point3<double>> polygon,
                                                                     const cgmath::Plane3<double>& plane);

struct ClippedSegment {
  cgmath::Point3<double> start;
  cgmath::Point3<double> end;
};

// The part of the segment on the kept side, its ends in the same order; nothing when both ends lie on the removed
// side.
[[nodiscard]] std::optional<ClippedSegment> ClipSegmentToPlane(const cgmath::Point3<double>& start,
                                                               const cgmath::Point3<double>& end,
                                                               const cgmath::Plane3<double>& plane);

}  // namespace geometry
