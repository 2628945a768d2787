// Shells of edge-connected faces and the parity tests that tell whether a point lies inside a closed set of faces.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "foundation/cgmath/Point.h"
#include "model/Face.h"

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

// The ray from the point along ProbeDirection hits an odd number of the faces; false for no faces.
[[nodiscard]] bool PointInsideFaces(std::span<const FacePolygon> faces, const cgmath::Point3<double>& point);

// A point strictly inside the face, from which a containment ray can start: the middle of the widest span of a scan
// line across the face at 0.5137 of its height in the face's frame. Nothing without loops, with an empty first
// loop, or when the scan line finds no span of positive width.
[[nodiscard]] std::optional<cgmath::Point3<double>> FaceInteriorPoint(
    std::span<const std::vector<cgmath::Point3<double>>> loops, const cgmath::Vector3<double>& normal);

}  // namespace model::detail
