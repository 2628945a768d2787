// Shells of edge-connected faces and the parity tests that tell whether a point lies inside a closed set of faces.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "foundation/geometry/BoxTree.h"
#include "model/Face.h"
#include "model/FaceInteriorPoint.h"

namespace model::detail {

// A face as geometry. The normal only sets up the frame of the tests; the first point of the first loop fixes the
// plane's position.
struct FacePolygon {
  // Outer loop first, then the holes; each loop closes implicitly.
  std::vector<std::vector<cgmath::Point3<double>>> loops;
  // Unit length.
  cgmath::Vector3<double> normal;

  // The point's projection onto the face's plane lies inside the face by the even-odd rule over all loops (in a
  // hole is outside). Its distance from the plane plays no part. False without loops.
  [[nodiscard]] bool Contains(const cgmath::Point3<double>& point) const;
  // The ray from `origin` along `direction` meets the face's plane strictly ahead of the origin, at a point the face
  // contains. A ray within 1e-12 of parallel to the plane (|direction · normal|) misses.
  [[nodiscard]] bool HitByRay(const cgmath::Point3<double>& origin, const cgmath::Vector3<double>& direction) const;
};

// The unit direction of containment rays, chosen so that it runs along no axis, diagonal or simple plane.
[[nodiscard]] inline cgmath::Vector3<double> ProbeDirection() {
  return {0.5774390322975107, 0.6182488582419736, 0.5332283875243425};
}

// One shell number per face, in input order: faces that share an edge, directly or through other faces, share a
// number. Numbers count from 0 in the order in which each shell's first face appears. Faces that only share a
// vertex stay apart. Expects live faces of one model.
[[nodiscard]] std::vector<uint32_t> GroupFacesByEdges(std::span<const Face> faces);

// ProbeDirection, then six further unit directions in general position. A containment ray that is ambiguous along
// one direction is cast again along the next, always in this order, so that answers stay deterministic.
[[nodiscard]] const std::array<cgmath::Vector3<double>, 7>& ContainmentRayDirections();

// Boxes for a tree that PointInsideFaces searches: each face's outer loop grown by `margin` on every side.
[[nodiscard]] std::vector<cgmath::BBox3<double>> FaceBoxes(std::span<const FacePolygon> faces, double margin);

// Whether the point lies inside the faces, by the parity of the faces a ray from it crosses. A direction is given up
// when it runs within 1e-9 of parallel to the plane of a face that holds the point, or when it crosses a face's
// plane within 1e-9 of that face's boundary: either could count one crossing twice or not at all. The first
// direction of ContainmentRayDirections that is not given up answers; none when all are. With `tree` (over
// FaceBoxes of the faces, margin at least 1e-9), only faces whose boxes a ray reaches are examined.
[[nodiscard]] std::optional<bool> PointInsideFaces(std::span<const FacePolygon> faces,
                                                   const cgmath::Point3<double>& point,
                                                   const geometry::BoxTree* tree = nullptr);

}  // namespace model::detail
