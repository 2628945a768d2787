// Where a ray meets a face given by its world loops, with the section planes that clip it.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "detail/QueryOccurrence.h"
#include "detail/QueryScene.h"
#include "foundation/cgmath/Point.h"
#include "foundation/cgmath/Ray.h"

namespace viewport::detail {

// Even-odd test of the point against the polygon projected along the dropped axis (0 x, 1 y, 2 z). A vertex level
// with the point counts once, and a crossing exactly at the point's coordinate does not flip the state.
[[nodiscard]] bool PointInPolygon(const cgmath::Point3<double>& point, std::span<const cgmath::Point3<double>> polygon,
                                  int dropped_axis);

// Some plane has normal . (x - point) < -1e-9 max(1, |x - point|): the point lies on the cut-away side beyond a
// tolerance that grows with its distance from the plane's point.
[[nodiscard]] bool IsClippedByPlanes(std::span<const ClipPlane> planes, const cgmath::Point3<double>& point);

// The point at ray parameter t >= 0 on the outer loop's plane that lies inside the outer loop, outside every
// further loop and on the kept side of every plane; `t` receives the parameter when given.
[[nodiscard]] std::optional<cgmath::Point3<double>> IntersectRayWithFace(
    const cgmath::Ray<double>& ray, const std::vector<std::vector<cgmath::Point3<double>>>& loops,
    std::span<const ClipPlane> planes, double* t = nullptr);
[[nodiscard]] std::optional<cgmath::Point3<double>> IntersectRayWithFaceHit(const cgmath::Ray<double>& ray,
                                                                            const FaceHitRecord& face,
                                                                            double* t = nullptr);

}  // namespace viewport::detail
