// The vertices of the convex hull of a point set, as the derived data cache it per drawing context.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "foundation/cgmath/Point.h"

namespace model::detail {

// Directions along which large inputs are first reduced to their extreme points (unnormalised).
inline constexpr std::array<cgmath::Vector3<double>, 13> kHullFixedDirections{{{1, 0, 0},
                                                                               {0, 1, 0},
                                                                               {0, 0, 1},
                                                                               {1, 1, 0},
                                                                               {1, -1, 0},
                                                                               {1, 0, 1},
                                                                               {1, 0, -1},
                                                                               {0, 1, 1},
                                                                               {0, 1, -1},
                                                                               {1, 1, 1},
                                                                               {1, 1, -1},
                                                                               {1, -1, 1},
                                                                               {1, -1, -1}}};

// The distinct input points that are corners of the hull, in ascending lexicographic order (x, then y, then z).
// Never fails: when no hull can be built (all points within 1e-11 times the largest coordinate of each other, or
// a hull that does not verify) every distinct input point is returned. Collinear and coplanar sets give the ends of
// their segment and the corners of their polygon. From 1,024 points on, points strictly inside the hull of the
// extreme points along fixed directions are dropped first.
[[nodiscard]] std::vector<cgmath::Point3<double>> ConvexHullPoints(std::span<const cgmath::Point3<double>> points);

// The points, in input order, that do not lie strictly inside (by more than 1e-9 times the larger of 1 and the
// largest coordinate) the hull of the extreme points along each direction and its opposite; all points when that
// hull is not a solid. Expects at least one point.
[[nodiscard]] std::vector<cgmath::Point3<double>> DropInteriorPoints(
    std::span<const cgmath::Point3<double>> points, std::span<const cgmath::Vector3<double>> directions);

}  // namespace model::detail
